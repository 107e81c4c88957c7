// Cutting a body in pieces with one face: growing the tool face so it reaches across the body,
// the split itself with the pieces' face names, and where each piece lies.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"

namespace cad::geometry {

/// The face grown over its whole surface, far enough to cross `body` and itself (a plane becomes
/// a square centred on the face; a closed direction stays closed; an unbounded one is limited).
/// A shape that is not a face, or a face the kernel cannot rebuild, comes back unchanged.
TopoDS_Shape enlargeFace(const TopoDS_Shape& face, const TopoDS_Shape& body);

/// The face grown about `distance` millimetres past its edges in its own parameter space (exact
/// on planes, measured at the face's middle on curved surfaces; at most one turn round a closed
/// surface). A shape that is not a face, or a face the kernel cannot rebuild, comes back unchanged.
TopoDS_Shape extendFace(const TopoDS_Shape& face, double distance);

/// The pieces of `body` cut by `tool` (grown first when `extend`: by `distance` mm past its edges
/// when it is greater than 0, else all the way), one solid each, in the kernel's order; at least
/// two. Faces keep their names (a face cut in two gives it to both parts); faces the cut makes are
/// named `baseName` + ".split".
Result<std::vector<NamedShape>> splitBody(const NamedShape& body, const TopoDS_Shape& tool, bool extend,
                                          const std::string& baseName, double distance);

/// The centre of mass of a solid; the origin when it has no volume.
gp_Pnt pieceCentre(const TopoDS_Shape& shape);

/// The index of the piece whose centre is nearest `point` (the first of equal distances); 0 for
/// an empty list.
std::size_t nearestPiece(const std::vector<NamedShape>& pieces, const gp_Pnt& point);

}  // namespace cad::geometry
