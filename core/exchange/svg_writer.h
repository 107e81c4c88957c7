// Cut drawings as SVG 1.1 text at their physical size: one stroked group per layer, y turned to
// run downwards, lines, circles, arcs, polylines and points as line, circle and path elements.
#pragma once

#include <string>
#include <vector>

#include "core/sheetmetal/cut_drawing.h"

namespace cad {

/// The whole SVG file of the curves, which are already in the options' unit (only `unit` is read).
/// Layer names are XML-escaped. Never fails.
std::string writeSvg(const std::vector<DrawingCurve>& curves, const DrawingExportOptions& options);

}  // namespace cad
