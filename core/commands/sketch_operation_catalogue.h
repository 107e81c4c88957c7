// Catalogue entries of the commands that run sketch editing operations (trim, extend, offset,
// mirror, text_to_outlines, move_entities, group, ungroup, explode), place footprints, import
// drawings and round or bevel corners.
#pragma once

#include "core/commands/command_registry.h"

namespace cad {

void registerTrim(CommandRegistry& registry);
void registerExtend(CommandRegistry& registry);
void registerOffset(CommandRegistry& registry);
void registerMirror(CommandRegistry& registry);
void registerTextToOutlines(CommandRegistry& registry);
void registerMoveEntities(CommandRegistry& registry);
void registerGroup(CommandRegistry& registry);
void registerUngroup(CommandRegistry& registry);
void registerExplode(CommandRegistry& registry);
void registerPlaceFootprint(CommandRegistry& registry);
void registerImportDrawing(CommandRegistry& registry);
void registerSketchFillet(CommandRegistry& registry);
void registerSketchChamfer(CommandRegistry& registry);

}  // namespace cad
