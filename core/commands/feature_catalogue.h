// Catalogue entries of the commands that create solid bodies and features and edit features.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerCreateBox(CommandRegistry& registry);
void registerExtrude(CommandRegistry& registry);
void registerEditFeature(CommandRegistry& registry);
void registerFillet(CommandRegistry& registry);
void registerChamfer(CommandRegistry& registry);
void registerShell(CommandRegistry& registry);

}  // namespace cad
