// Catalogue entries of the sketch pattern commands and the copied-entities parameter they share.
#pragma once

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// The required `entities` list of the pattern commands: what to copy.
ParamSpec copiedEntitiesParam();

void registerSketchPatternRectangular(CommandRegistry& registry);
void registerSketchPatternCircular(CommandRegistry& registry);
void registerEditSketchPattern(CommandRegistry& registry);
void registerSketchPatternPath(CommandRegistry& registry);

}  // namespace cad
