// The catalogue entries of the commands that pattern whole bodies and placed instances and edit
// such patterns.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// The target's spec followed by the eleven pattern argument specs; "pattern" is required when
/// `patternRequired`.
std::vector<ParamSpec> patternParamSpecs(ParamSpec target, bool patternRequired);

/// Adds pattern_bodies, pattern_instances and edit_pattern, in that order.
void registerPatternCommands(CommandRegistry& registry);

}  // namespace cad
