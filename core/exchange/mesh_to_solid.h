// Turning a triangle mesh into a kernel shape: one planar face per flat patch of triangles,
// edges shared through the mesh's own connectivity, and a solid when the mesh is closed.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/features/deadline.h"

namespace cad {

/// Three corner points in millimetres; their order gives the side the triangle faces.
using MeshTriangle = std::array<gp_Pnt, 3>;

/// The mesh as a shape. Triangles with a corner that is not a finite number, with a side shorter
/// than 1e-9 mm, or too thin to have a plane are left out; corners within `tolerance` (mm) of one
/// another become one vertex, and triangles sharing two vertices share their edge. Triangles that
/// touch edge to edge and lie on one plane make one face, and edges in line meeting where no
/// other edge does make one edge, as the kernel's merging of faces on one surface would.
///
/// The result is a solid when a connected part of the mesh is closed (the first such part, its
/// faces turned to point out of it), else the open faces and shells of the whole mesh. Fails
/// "There are no usable triangles." or, past the time limit, "Making a solid of the mesh took
/// too long (more than 30 s); reduce the mesh first.".
Result<TopoDS_Shape> meshToSolid(const std::vector<MeshTriangle>& triangles, double tolerance,
                                 std::chrono::nanoseconds limit = geometry::kKernelStepLimit);

}  // namespace cad
