// Catalogue entries of the commands that constrain and dimension sketch geometry, drag sketch
// points, and mark or delete sketch entities.
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_registry.h"

namespace cad {

/// The allowed values of add_constraint's `type`: the thirteen relations, then the seven
/// dimensions from "distance" to "angle".
std::vector<std::string> constraintTypeNames();

void registerAddConstraint(CommandRegistry& registry);
void registerEditConstraint(CommandRegistry& registry);
void registerDeleteConstraint(CommandRegistry& registry);
void registerMoveDimension(CommandRegistry& registry);
void registerMoveSketchPoint(CommandRegistry& registry);
void registerSetConstruction(CommandRegistry& registry);
void registerDeleteSketchEntity(CommandRegistry& registry);

}  // namespace cad
