// Catalogue entries of the commands that create solid bodies and features.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerCreateBox(CommandRegistry& registry);
void registerExtrude(CommandRegistry& registry);

}  // namespace cad
