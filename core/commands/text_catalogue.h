// Catalogue entries of the commands with the longest parameter lists: add_text and its text style
// set, and edit_sketch_entity, which edits any entity kind.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// The fifteen typographic parameters of add_text, from valign to size_unit.
std::vector<ParamSpec> textStyleParams();
/// The 26 parameters of add_text: sketch, text to italic, construction, then the text style set.
std::vector<ParamSpec> addTextParams();

void registerAddText(CommandRegistry& registry);
void registerEditSketchEntity(CommandRegistry& registry);

}  // namespace cad
