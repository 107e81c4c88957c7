// Growing a combine tool by clearances before it is cut from a body: one distance everywhere, or
// one on its sides and another on its ends along an axis, and the axis a tool body has of its own.
#pragma once

#include <optional>

#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include "core/base/result.h"

namespace cad::geometry {

/// The tool grown by `distance` mm everywhere (unchanged when |distance| < 1e-9).
Result<TopoDS_Shape> offsetTool(const TopoDS_Shape& tool, double distance);

/// The tool grown by `radial` mm, except planar faces within about 8° of square to `axis`, which
/// move by `axial` mm; one offset everywhere when the two are equal.
Result<TopoDS_Shape> growTool(const TopoDS_Shape& tool, double radial, double axial, const gp_Dir& axis);

/// The axis direction of the shape's largest cylindrical or conical face (the first of equal
/// areas); none when it has no such face of positive area.
std::optional<gp_Dir> mainAxisDirection(const TopoDS_Shape& shape);

}  // namespace cad::geometry
