// The material a setup's program starts from: its stock as a height grid and the tops of its bodies
// seen from above, in work coordinates, for checking the program's rapids as it is posted.
#pragma once

#include "core/base/result.h"
#include "core/cam/program_material.h"

namespace cad {

class CamSetup;
class Document;

namespace cam {

/// The tops of the triangles (work coordinates, mm) over the cells of `grid`: for each cell the
/// highest triangle over its centre, and every corner in the cell it lies in; minus infinity
/// where there is none. Triangles seen edge-on add only their corners.
std::vector<float> topsOverGrid(const StockGrid& grid, const std::vector<Point3>& corners);

}  // namespace cam

/// The setup's stock (box or cylinder) before any operation and its bodies' tops. Fails with "The
/// part couldn't be meshed to check the program's rapids." when the kernel fails or runs out of
/// time.
Result<cam::MaterialModel> setupMaterial(const Document& document, const CamSetup& setup);

}  // namespace cad
