// Revolving the closed regions of a profile about an axis into solids whose faces are named after
// the feature and the sketch curves they were turned from.
#pragma once

#include <string>

#include <gp_Ax1.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// A magnitude at or above this many degrees is a full turn, revolved by exactly 360.
inline constexpr double kFullTurnDegrees = 359.999999999;

/// Each region of the profile turned by `startAngle` about `axis`, then revolved by `angle`
/// (degrees; the sign gives the sense about the axis direction), one solid per region, kept
/// apart in one compound. Faces are named feature + ".start" and ".end" (not for a full turn) and
/// ".side." + the curve name of the profile edge a face was turned from ("edge" when it has
/// none), each with the region's smallest curve name as origin. Fails on an empty profile, a zero
/// angle, a kernel failure or an invalid result. A region's faces are known to the "profile"
/// memory by the region's bounding curves, so they keep their names when regions come and go.
Result<NamedShape> revolveFaces(const ProfileRegions& profile, const gp_Ax1& axis, double angle,
                                double startAngle, const std::string& featureName,
                                const NameMemorySource& memories = {});

}  // namespace cad::geometry
