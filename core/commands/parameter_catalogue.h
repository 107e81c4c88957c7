// Catalogue entries of the commands that add, change, rename and delete the document's named
// parameters.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerSetParameter(CommandRegistry& registry);
void registerRenameParameter(CommandRegistry& registry);
void registerDeleteParameter(CommandRegistry& registry);

}  // namespace cad
