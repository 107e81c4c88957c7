// Projection of one kernel edge or vertex straight onto a sketch plane, as the sketch geometry a
// projected entity holds: a line, circle, arc, point, or a sampled spline for any other curve.
#pragma once

#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>

#include "core/base/result.h"
#include "core/sketch/entity.h"

namespace cad::geometry {

/// The edge or vertex projected along the plane's normal into sketch coordinates (millimetres):
/// a vertex gives a point, a straight edge a line, a circle parallel to the plane a circle or an
/// arc (degrees, the sweep's sign following the circle's axis against the normal), any other
/// edge a polyline spline of 8 to 48 samples. Fails with the reason for a null shape, a shape of
/// another type, a degenerated edge, an edge seen end-on, or a kernel failure.
Result<sketch::Geometry> projectEdge(const gp_Ax3& plane, const TopoDS_Shape& shape);

}  // namespace cad::geometry
