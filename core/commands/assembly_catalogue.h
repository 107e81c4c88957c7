// Catalogue entries of the assembly commands (components, instances, connections) and the
// parameter sets they share: the placement of an instance and the values of a connection.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// Appends x, y, z (mm), axis and angle (degrees): the move of add_instance and move_instance.
void appendPlacementParams(std::vector<ParamSpec>& params);
/// offset, angle, slide, u, v, tilt and flip: the values both connection commands take.
std::vector<ParamSpec> connectionValueParams();
/// type, first, second (required), the values, then name.
std::vector<ParamSpec> addConnectionParams(const std::vector<ParamSpec>& values);
/// connection (required), type, first, second, then the values.
std::vector<ParamSpec> editConnectionParams(const std::vector<ParamSpec>& values);

void registerMakeComponent(CommandRegistry& registry);
void registerAddInstance(CommandRegistry& registry);
void registerMoveInstance(CommandRegistry& registry);
void registerGroundInstance(CommandRegistry& registry);
void registerEditComponent(CommandRegistry& registry);
void registerAddConnection(CommandRegistry& registry);
void registerEditConnection(CommandRegistry& registry);

}  // namespace cad
