// The scan mesh: a triangle mesh, or a point cloud when it has no triangles, with its bounds,
// placement and basic measures and clean-up steps. Plain data; lengths in millimetres.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace cad::scan {

class Adjacency;
struct RepairSummary;

/// A point or vector as the mesh stores it (x, y, z), single precision.
using Point3f = std::array<float, 3>;
/// A point or vector in double precision (x, y, z).
using Vec3 = std::array<double, 3>;
/// The vertex indices of corners 0, 1 and 2 of a triangle.
using Triangle = std::array<std::uint32_t, 3>;

/// Axis-aligned bounds in double precision, millimetres. Empty while min.x > max.x.
struct Bounds {
    Vec3 min{1e300, 1e300, 1e300};
    Vec3 max{-1e300, -1e300, -1e300};

    /// Widens the bounds to take in `p`.
    void add(const Vec3& p)
    {
        for (int i = 0; i < 3; ++i) {
            if (p[i] < min[i]) min[i] = p[i];
            if (p[i] > max[i]) max[i] = p[i];
        }
    }
    /// Whether no point was added.
    bool empty() const { return min[0] > max[0]; }
    /// Length of the diagonal, millimetres; 0 for empty bounds.
    double diagonal() const;
};

/// A rigid placement p -> R p + t (R row-major). The default is the identity.
struct RigidTransform {
    std::array<double, 9> rotation{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    /// Millimetres.
    Vec3 translation{0.0, 0.0, 0.0};

    /// The transform that undoes this one: rotation R^T, translation -(R^T t).
    RigidTransform inverse() const;
    /// Whether every rotation entry is within 1e-12 of the identity's and the translation is
    /// shorter than 1e-12 mm.
    bool isIdentity() const;
    /// This transform first, `next` after it.
    RigidTransform then(const RigidTransform& next) const;
    /// R p + t.
    Vec3 apply(const Vec3& p) const;
    /// R v (no translation).
    Vec3 rotate(const Vec3& v) const;
};

/// A triangle mesh or, without triangles, a point cloud. Every triangle index is below the
/// vertex count; `normals` is empty or holds one unit vector (or zero) per vertex.
struct Mesh {
    /// Millimetres.
    std::vector<Point3f> vertices;
    std::vector<Triangle> triangles;
    std::vector<Point3f> normals;

    /// Bounds of the vertices; the empty bounds for an empty mesh.
    Bounds bounds() const;
    /// Total triangle area, square millimetres; 0 for a point cloud.
    double area() const;
    /// Centroid of triangle `t`, millimetres.
    Vec3 triangleCentroid(std::size_t t) const;
    /// (B - A) x (C - A) of triangle `t`: not normalised, twice the area long, zero when degenerate.
    Vec3 triangleNormal(std::size_t t) const;
    /// Angle-weighted unit vertex normals from the triangles, (0, 0, 0) for a vertex no triangle
    /// uses. A point cloud keeps its normals.
    void computeNormals();
    /// Drops vertices that no triangle uses, renumbering the rest in order of first use. Normals
    /// follow when there is one per vertex and are emptied otherwise. A point cloud is unchanged.
    void removeUnreferencedVertices();
    /// Merges vertices within `tolerance` millimetres of a kept one (0 merges only identical
    /// positions), drops triangles that lose a corner and then unused vertices; empties normals.
    void weldVertices(double tolerance);
    /// After reading a triangle mesh: welds at max(1e-9 x bounds diagonal, 1e-9) mm and computes
    /// the normals. A point cloud is unchanged.
    void weldAndComputeNormals();
    /// A typical distance between neighbouring points, millimetres; always greater than zero.
    double typicalSpacing() const;
    /// Moves the mesh by `placement`: vertices p -> R p + t, normals n -> R n.
    void transform(const RigidTransform& placement);
    /// The points that stand for the listed triangles in a fit, with a unit normal each: every
    /// triangle's centroid and normal in list order, and below 200 triangles also their distinct
    /// corners in vertex order (with the vertex normal, or the first triangle's normal when the
    /// mesh has no normal per vertex). Both outputs are cleared first.
    void fitPoints(const std::vector<std::uint32_t>& triangleList, std::vector<Vec3>& points,
                   std::vector<Vec3>& pointNormals) const;
    /// The scan's noise, millimetres, greater than zero: the 20th percentile of the RMS of planes
    /// fitted to small patches around about 1500 evenly spread triangles, at least 1e-4 x the
    /// typical spacing; 0.1 x the typical spacing for a point cloud.
    double noiseLevel(const Adjacency& adjacency) const;

    // Repair steps kept on the mesh itself (the rest are free functions in repair.h).

    /// Taubin smoothing: `iterations` passes of lambda = 0.25 + 0.5 x strength (strength held to
    /// 0..1) then mu = -lambda / (1 - 0.1 lambda); border vertices and vertices of overloaded
    /// edges never move; neighbours more than 35 degrees off a vertex's normal don't pull it.
    void smooth(int iterations, double strength);
    /// Turns every triangle over (corners 1 and 2 swapped) and negates every normal.
    void flipNormals();
    /// The size across of a hole loop, millimetres: the greatest distance from the loop vertex
    /// farthest from the loop's centroid to any loop vertex; 0 for an empty loop.
    double loopSpan(const std::vector<std::uint32_t>& loop) const;
    /// Drops the triangles flagged 1 (one byte per triangle), then the vertices no triangle uses,
    /// adding both counts to `summary`. Normals are not recomputed.
    void removeTriangles(const std::vector<std::uint8_t>& flags, RepairSummary& summary);
};

/// `v` divided by its length, or (0, 0, 1) when that length is at most 1e-12.
Vec3 normalized(const Vec3& v);

/// Whether every vertex of the mesh, placed by `placement`, lies within the model's range
/// (units::kMaxModelLength either way on each axis): what scans hold to, like sketches and bodies.
bool placedWithinModelRange(const Mesh& mesh, const RigidTransform& placement = {});

}  // namespace cad::scan
