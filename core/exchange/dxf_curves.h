// The DXF reader's helpers for entities that need more than a point or two: B-splines, ellipses
// and the whole-number reading of flags and counts.
#pragma once

#include <optional>

#include "core/exchange/dxf_reader.h"

namespace cad::dxf {

/// A number as the C library's atof reads it (a leading number, 0 when there is none), without the
/// process locale; beyond the double range it is not finite.
double parseNumber(std::string_view text);

/// A number read as a whole number: the fraction dropped, clamped to the int range, 0 for a
/// number that is not finite.
int toInteger(double value);

/// A SPLINE through its fit points, or its control points sampled at 4 per pole (8 to 200 steps);
/// nothing when the counts disagree, a number is not finite or the kernel refuses the curve.
std::optional<ImportedCurve> splineCurve(const Entity& entity, const Affine2d& transform);

/// An ELLIPSE as a Spline through 48 samples (closed) or 49 (an open elliptic arc).
ImportedCurve ellipseCurve(const Entity& entity, const Affine2d& transform);

}  // namespace cad::dxf
