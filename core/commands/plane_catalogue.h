// Catalogue entries of the commands that add and change construction planes and section planes,
// and the parameter lists the add and edit command of each pair share.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// The parameters of add_plane (edit false) or edit_plane (edit true: a required `plane` first,
/// `references` optional, no `name`).
std::vector<ParamSpec> planeParams(bool edit);
/// The parameters of add_section (edit false) or edit_section (edit true: a required `section`
/// first, `references` optional, no `name`).
std::vector<ParamSpec> sectionParams(bool edit);

void registerAddPlane(CommandRegistry& registry);
void registerEditPlane(CommandRegistry& registry);
void registerAddSection(CommandRegistry& registry);
void registerEditSection(CommandRegistry& registry);

}  // namespace cad
