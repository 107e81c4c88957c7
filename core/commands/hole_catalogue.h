// Catalogue entries of the hole and thread commands, and the hole options hole and edit_hole
// share.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// The fifteen hole options, in the order both hole commands list them after their own.
std::vector<ParamSpec> holeParams();

void registerHole(CommandRegistry& registry);
void registerEditHole(CommandRegistry& registry);
void registerThread(CommandRegistry& registry);
void registerEditThread(CommandRegistry& registry);

}  // namespace cad
