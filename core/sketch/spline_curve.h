// The interpolating kernel curve of a fit-point spline.
#pragma once

#include <Geom2d_BSplineCurve.hxx>

#include "core/sketch/entity.h"

namespace cad::sketch {

/// The 2D B-spline through the spline's points (periodic when closed, tolerance 1e-7 mm), or a null
/// handle when there are too few points or the kernel cannot interpolate them. Never throws.
Handle(Geom2d_BSplineCurve) splineCurve(const Spline& spline);

/// The point tests of checkSpline (count, finiteness, distinct neighbours) without the curve test.
Result<void> checkSplinePoints(const Spline& spline);

}  // namespace cad::sketch
