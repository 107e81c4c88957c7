// Sweeping the closed regions of a profile along a path of joined curves into solids whose faces
// are named after the feature and the sketch curves they were swept from; joining a path's curves
// into one wire.
#pragma once

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include "core/base/result.h"
#include "core/document/named_shape.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// Gaps up to this length (mm) between the ends of a path's curves are closed when they are joined.
inline constexpr double kPathJoinTolerance = 1e-4;

/// The edges of the shapes (in order, each shape's edges in the kernel's order) joined end to end
/// into one wire. Fails with "The path has no curves." or "The path's curves don't join end to
/// end in one chain.".
Result<TopoDS_Wire> pathWire(const std::vector<TopoDS_Shape>& pathShapes);

/// Each region of the profile swept along the path, one solid per region, kept apart in one
/// compound. With `follow` the profile turns with the path, else it keeps its orientation. Faces
/// are named feature + ".start", ".end" and ".side." + the curve name of the profile edge a wall
/// was swept from ("edge" when it has none), each with the region's smallest curve name as origin.
/// A region's faces are known to the "profile" memory by the region's bounding curves.
Result<NamedShape> sweepFaces(const ProfileRegions& profile, const std::vector<TopoDS_Shape>& pathShapes,
                              bool follow, const std::string& featureName,
                              const NameMemorySource& memories = {});

}  // namespace cad::geometry
