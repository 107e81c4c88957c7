// Catalogue entries of the commands that set materials and appearances and place, change and
// calibrate canvases.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerSetMaterial(CommandRegistry& registry);
void registerSetAppearance(CommandRegistry& registry);
void registerInsertCanvas(CommandRegistry& registry);
void registerEditCanvas(CommandRegistry& registry);
void registerCalibrateCanvas(CommandRegistry& registry);

}  // namespace cad
