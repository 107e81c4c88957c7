// A primitive fitted to part of a scan: the plane, cylinder, cone, sphere or freeform record that
// fitting, segmentation and fitted-primitive objects share, with its kind names and its measures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// The kinds of fitted primitive. Freeform marks a region that no primitive describes.
enum class FitKind : std::int32_t { Plane = 0, Cylinder = 1, Cone = 2, Sphere = 3, Freeform = 4 };

/// The kind named exactly (case and blanks count) "plane", "cylinder", "cone", "sphere" or
/// "freeform"; nothing for any other text.
std::optional<FitKind> parseFitKind(std::string_view text);
/// "plane", "cylinder", "cone", "sphere", and "freeform" for every other value.
std::string_view fitKindName(FitKind kind);

/// A fitted primitive (millimetres, radians). The default is a plane through the origin with
/// normal +Z and every measure 0.
struct Fit {
    /// A `FitKind` value.
    std::int32_t kind = static_cast<std::int32_t>(FitKind::Plane);
    /// Plane: centre of the points' bounding rectangle in the plane; cylinder: a point on the axis
    /// halfway along the points; cone: apex; sphere: centre; freeform: a point of the region.
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    /// Unit normal of a plane (towards the side its triangles face), axis direction of a cylinder
    /// or of a cone (from the apex into the points); (0, 0, 1) for a sphere.
    std::array<double, 3> axis{0.0, 0.0, 1.0};
    /// Cylinder and sphere radius, millimetres.
    double radius = 0.0;
    /// Half opening angle of a cone, radians.
    double angle = 0.0;
    /// Root mean square of the fitted points' signed distances, millimetres.
    double rms = 0.0;
    /// Largest absolute distance of a fitted point, millimetres.
    double maxError = 0.0;
    /// Plane: -1.5 r and 1.5 r around the origin; cylinder and cone: axial range of the points
    /// (about the origin, from the apex); sphere: -radius and radius. Millimetres.
    std::array<double, 2> extent{0.0, 0.0};
    /// Plane: the in-plane direction of the points' largest spread.
    std::array<double, 3> frame{0.0, 0.0, 0.0};
    /// Plane: half sizes of the points' bounding rectangle along frame and axis x frame, mm.
    std::array<double, 2> half{0.0, 0.0};

    /// Signed distance of `p` from the surface, millimetres (outside a cylinder, cone or sphere and
    /// along a plane's normal positive); 0 for freeform and unknown kinds.
    double distance(const Vec3& p) const;
    /// Sets rms and maxError from the distances of `points` (both 0 without points).
    void measureError(const std::vector<Vec3>& points);
    /// Sets extent from `points`; for a plane also frame, half and origin (to the centre of the
    /// points' bounding rectangle), for a cylinder also origin (to the middle of the points along
    /// the axis).
    void computeExtent(const std::vector<Vec3>& points);
};

}  // namespace cad::scan
