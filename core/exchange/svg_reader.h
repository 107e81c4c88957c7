// The SVG drawing reader: the visible shapes of an SVG file as cubic Bezier curves and closing
// lines in millimetres, y pointing up.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"

namespace cad {

/// The drawing of the SVG file at `path` (UTF-8), format "SVG": every cubic segment of every path
/// of every displayed shape as a Bezier, y flipped about the page height, and a closing Line where
/// a closed path does not end at its start. Fails with readFileBytes' messages, "<path> isn't an
/// SVG drawing I can read.", drawingTooLargeMessage or "<path> has no visible shapes.".
Result<ImportedDrawing> readSvgDrawing(const std::string& path);

}  // namespace cad
