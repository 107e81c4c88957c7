// Glyph outlines of a sketch text, laid out in the sketch's own coordinates.
#pragma once

#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/document/result.h"
#include "core/sketch/entity.h"

namespace cad::geometry {

/// The letter outlines of the text as kernel edges on the plane z = 0 (x and y in millimetres, sketch
/// coordinates). The font is matched by family name against the installed fonts only; it is never
/// opened as a file. Errors: "The text is empty.", "The text height must be greater than zero.",
/// "The text's scale must be greater than zero.", "The font '<family>' isn't installed.", and the
/// entity checks' messages for other unusable numbers.
Result<std::vector<TopoDS_Shape>> textOutlines(const sketch::Text& text);

}  // namespace cad::geometry
