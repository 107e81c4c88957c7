// Where a plane meets a scan mesh: the polylines of a plane cut through its triangles, and the
// outline the whole mesh casts on a plane, traced on a raster.
#pragma once

#include <array>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// One polyline of a plane cut, in the mesh's own coordinates (millimetres).
struct SectionPolyline {
    /// The points in order; a closed polyline does not repeat its first point at the end.
    std::vector<Vec3> points;
    /// Whether the last point connects back to the first.
    bool closed = false;
};

/// A point in a plane's frame (x along its X direction, y along its Y direction), millimetres.
using PlanePoint = std::array<double, 2>;

/// The polylines in which the plane through `origin` with normal `normal` (any length; both in the
/// mesh's own coordinates) meets the triangles. A vertex on the plane counts as lying on its
/// positive side; each cut edge gives one point, shared by the triangles around it. Polylines come
/// in the order of the lowest triangle they cut; empty when the plane misses the mesh, the normal
/// is zero or the mesh has no triangles.
std::vector<SectionPolyline> sectionByPlane(const Mesh& mesh, const Vec3& origin, const Vec3& normal);

/// The closed loops bounding the mesh's projection (after `placement`) onto the plane through
/// `origin` spanned by the unit directions `xDirection` and `yDirection` (all in world
/// coordinates), in the plane's frame, first point not repeated. Traced on a raster of `cellSize`
/// mm (0 or less: automatic), never finer than 6000 cells along the longer side, after one closing
/// of gaps one or two cells wide. Empty when the projection is a single point or there are no
/// triangles.
std::vector<std::vector<PlanePoint>> outlineOnPlane(const Mesh& mesh, const RigidTransform& placement,
                                                    const Vec3& origin, const Vec3& xDirection,
                                                    const Vec3& yDirection, double cellSize);

/// The area (mm²) of the triangles lying flat in the band of half-width `band` mm about the plane
/// through `origin` with normal `normal` (mesh coordinates): all three corners within the band and
/// the triangle's normal within 15 degrees of the plane's (either way).
double flatAreaNearPlane(const Mesh& mesh, const Vec3& origin, const Vec3& normal, double band);

/// cos 15°: the least |cos| between a triangle's normal and the plane's for the triangle to lie flat.
inline constexpr double kFlatFaceCosine = 0.9659258262890683;

}  // namespace cad::scan
