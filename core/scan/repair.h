// Mesh repair steps of scans: cleaning, hole filling (curved patches and flat caps), smoothing and
// facing, decimation, thinning and refinement. Each step changes a mesh in place, never fails and
// returns what it changed; lengths are millimetres.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// What one repair step changed.
struct RepairSummary {
    std::uint64_t trianglesRemoved = 0;
    std::uint64_t pointsRemoved = 0;
    std::uint64_t trianglesAdded = 0;
    std::uint64_t holesFilled = 0;
    std::uint64_t holesLeftOpen = 0;

    /// The non-zero counts in words, "12 triangles removed, 3 points removed.", or
    /// "Nothing to change." when every count is 0.
    std::string text() const;
};

// --- Smoothing and facing ---

/// The vertex neighbourhood that smoothing walks: vertex v's neighbours are
/// neighbours[offsets[v]] up to but not including neighbours[offsets[v + 1]].
struct PointNeighbours {
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> neighbours;
    /// 1 for a vertex on an edge that is not used by exactly two triangles.
    std::vector<std::uint8_t> fixed;
};

/// Every distinct edge's two ends as each other's neighbours; border and overloaded edges fix
/// their ends.
PointNeighbours pointNeighbours(const Mesh& mesh);

/// One simultaneous smoothing step with weight `weight`: each free vertex with at least two
/// flagged neighbours moves by weight x (their mean - itself). `flags` has one byte per
/// neighbours entry; `scratch` holds the new positions (resized as needed).
void smoothPass(Mesh& mesh, double weight, const PointNeighbours& neighbours,
                const std::vector<std::uint8_t>& flags, std::vector<Vec3>& scratch);

/// The cosine of the largest angle between the normals of two vertices that smoothing averages
/// together (35 degrees).
inline constexpr double kSmoothingCosine = 0.8191520442889918;

/// Winds each edge-connected piece consistently from its lowest-numbered triangle and turns each
/// piece to face out (positive enclosed volume about its area centroid). Returns all zeros.
RepairSummary fixNormals(Mesh& mesh);

// --- Boundary loops and hole filling ---

/// The holes: closed chains of border edges (edges without exactly one triangle across), each
/// walked in the direction its triangles run along it, in the order they close. Chains of fewer
/// than 3 vertices and chains that do not close are dropped.
std::vector<std::vector<std::uint32_t>> boundaryLoops(const Mesh& mesh);

/// Half the length of (b - a) x (c - a).
double triangleArea(const Vec3& a, const Vec3& b, const Vec3& c);

/// Closes holes with faired patches of triangles about the size of the scan's own. With
/// `holeNumbers`, exactly those holes; else every hole up to `maxSpan` across (0 or less: all).
RepairSummary fillHolesCurved(Mesh& mesh, double maxSpan, const std::vector<std::uint64_t>* holeNumbers);

/// About how many triangles closing the chosen holes (numbers of `holes`, the mesh's boundary
/// loops) adds, found before any work from each hole's area across its loop: curved patches split
/// to the scan's spacing (at most 200,000 a hole), or flat caps refined to 1.5 times it.
std::uint64_t estimateFillTriangles(const Mesh& mesh, const std::vector<std::vector<std::uint32_t>>& holes,
                                    const std::vector<std::uint64_t>& chosen, bool flat);

// --- Cleaning ---

/// Removes empty triangles (area at most 1e-8 s^2), repeats of earlier triangles and triangles
/// that would put a third triangle on an edge.
RepairSummary removeDefects(Mesh& mesh);

/// Removes pieces with fewer triangles than `share` (a fraction) of the largest piece; a point
/// cloud has its outliers removed instead.
RepairSummary removeSmallPieces(Mesh& mesh, double share);

/// Removes the points of a cloud with fewer than 4 others within `radius` (0 or less:
/// 2.5 x the typical spacing). A point that a triangle uses is always kept.
RepairSummary removeOutliers(Mesh& mesh, double radius);

// --- Decimation, thinning and refinement ---

/// A vertex's error quadric, the upper triangle of a symmetric 4 x 4 matrix:
/// xx, xy, xz, xw, yy, yz, yw, zz, zw, ww.
using EdgeQuadric = std::array<double, 10>;

/// Cost and target position of collapsing the edge a-b.
struct CollapseTarget {
    double cost = 0.0;
    Vec3 position{0.0, 0.0, 0.0};
};

/// The position that minimises the summed quadric of a and b when it lies within
/// 2 |Pa - Pb| of the edge's midpoint, else the best of Pa, Pb and the midpoint.
CollapseTarget collapseTarget(const std::vector<EdgeQuadric>& quadrics, const std::vector<Vec3>& positions,
                              std::uint32_t a, std::uint32_t b);

/// Edge collapses by least quadric error until at most `target` triangles are left, refusing
/// collapses that fold a triangle over or change the topology. Nothing below 4 or at or above
/// the current count.
RepairSummary decimate(Mesh& mesh, std::uint64_t target);

/// Keeps the first point of a cloud in each cube of side `cube` (0 or less: nothing).
RepairSummary thinPoints(Mesh& mesh, double cube);

/// Splits longest edges at their midpoints, on both their triangles, until no triangle from
/// `firstTriangle` on has an edge longer than `size` (at most 64 passes).
RepairSummary refine(Mesh& mesh, double size, std::uint64_t firstTriangle);

// --- Flat caps ---

/// Plane coordinates (u, v) of the vertices of a cap's outline and openings.
using PositionMap = std::map<std::uint32_t, std::array<double, 2>>;

/// Caps each listed hole with one flat face in its best-fitting plane; other holes in that plane
/// inside the cap stay open as openings. The caps are refined to 1.5 x the typical spacing.
RepairSummary fillHolesFlat(Mesh& mesh, const std::vector<std::uint64_t>& holeNumbers);

/// Triangles, each counter-clockwise, covering `outline` (counter-clockwise) less `openings`
/// (each clockwise) once, without new vertices: a constrained Delaunay triangulation, or ear
/// clipping after bridging the openings into the outline where rings cross or touch.
std::vector<Triangle> triangulatePolygon(const std::vector<std::uint32_t>& outline,
                                         const std::vector<std::vector<std::uint32_t>>& openings,
                                         const PositionMap& positions);

/// The even-odd rule: whether (x, y) lies inside the closed polygon.
bool pointInPolygon(double x, double y, const std::vector<std::array<double, 2>>& polygon);

/// Signed area of the polygon through `positions`, positive counter-clockwise.
double polygonArea(const std::vector<std::uint32_t>& polygon, const PositionMap& positions);

}  // namespace cad::scan
