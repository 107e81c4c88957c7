// Catalogue entries of the box and of edit_feature.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerCreateBox(CommandRegistry& registry);
void registerEditFeature(CommandRegistry& registry);

}  // namespace cad
