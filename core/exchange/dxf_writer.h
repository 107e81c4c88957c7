// Cut drawings as release 12 ASCII DXF text: header with unit and extents, one continuous line
// type, a layer table with each layer's colour, and the entities in the order of the curves.
#pragma once

#include <string>
#include <vector>

#include "core/sheetmetal/cut_drawing.h"

namespace cad {

/// The whole DXF file of the curves, which are already in the options' unit (only `unit` is read).
/// `extraLayers` are declared even when no curve uses them. Control characters in layer names are
/// written as "_". Never fails.
std::string writeDxf(const std::vector<DrawingCurve>& curves, const DrawingExportOptions& options,
                     const std::vector<std::string>& extraLayers);

}  // namespace cad
