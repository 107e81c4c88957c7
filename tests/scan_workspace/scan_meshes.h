// Scans made in memory for the scan forms' tests and benchmarks: a cylinder's side and a box's
// surface with points a chosen distance apart.
#pragma once

#include "core/scan/mesh.h"

namespace cad::ui::test {

/// A cylinder's side about the Z axis from z = 0 to `length`, open at both ends, with points
/// about `spacing` apart on rings (mm).
scan::Mesh cylinderMesh(double radius, double length, double spacing);
/// A closed box's surface from (0, 0, 0) to (`x`, `y`, `z`), each face a grid of cells about
/// `spacing` wide (mm), the triangles wound outwards.
scan::Mesh boxMesh(double x, double y, double z, double spacing);

}  // namespace cad::ui::test
