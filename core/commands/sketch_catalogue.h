// Catalogue entries of the commands that create sketches and draw entities into them.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerCreateSketch(CommandRegistry& registry);
void registerProject(CommandRegistry& registry);
void registerAddLine(CommandRegistry& registry);
void registerAddRectangle(CommandRegistry& registry);
void registerAddCircle(CommandRegistry& registry);
void registerAddPoint(CommandRegistry& registry);
void registerAddArc(CommandRegistry& registry);
void registerAddPolygon(CommandRegistry& registry);
void registerAddSpline(CommandRegistry& registry);
void registerAddSlot(CommandRegistry& registry);

}  // namespace cad
