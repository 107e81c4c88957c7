// Sketch entities as polylines in sketch coordinates whose chords stay within a chosen deflection.
#pragma once

#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt2d.hxx>

#include "core/sketch/entity.h"

namespace cad::sketch {

/// Points in sketch coordinates (millimetres); a closed shape repeats its first point at the end.
using Polyline = std::vector<gp_Pnt2d>;

/// The geometry as polylines whose points lie on the curve and whose chords stay within `deflection`
/// (millimetres, raised to at least 1e-6). The geometry is not validated.
std::vector<Polyline> discretize(const Geometry& geometry, double deflection);

/// Appends n + 1 points of the arc, both ends included and in the sweep's direction (angles in
/// degrees), with 4 <= n <= 720 chords each within `deflection` of the arc where the cap allows.
void appendArcPoints(Polyline& polyline, const gp_Pnt2d& center, double radius, double startAngle,
                     double sweepAngle, double deflection);

/// One polyline per kernel edge (x and y of its points, for edges on the plane z = 0), sampled within
/// `deflection` (raised to at least 1e-6); pieces that are not edges, and samples of fewer than 2
/// points, are left out.
std::vector<Polyline> edgePolylines(const std::vector<TopoDS_Shape>& edges, double deflection);

}  // namespace cad::sketch
