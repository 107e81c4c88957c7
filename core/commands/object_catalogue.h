// Catalogue entries of the commands that act on whole objects and on the history: deleting,
// renaming, showing and hiding objects, rolling back, suppressing, moving steps, the unit, and
// importing models.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerDeleteObject(CommandRegistry& registry);
void registerRollBack(CommandRegistry& registry);
void registerSuppressFeature(CommandRegistry& registry);
void registerMoveStep(CommandRegistry& registry);
void registerImportModel(CommandRegistry& registry);
void registerSetVisibility(CommandRegistry& registry);
void registerRenameObject(CommandRegistry& registry);
void registerSetUnits(CommandRegistry& registry);

}  // namespace cad
