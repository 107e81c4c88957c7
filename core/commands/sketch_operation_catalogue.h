// Catalogue entries of the commands that run sketch editing operations (trim, extend, explode,
// move_entities, ...).
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerTrim(CommandRegistry& registry);
void registerExtend(CommandRegistry& registry);
void registerMoveEntities(CommandRegistry& registry);
void registerExplode(CommandRegistry& registry);

}  // namespace cad
