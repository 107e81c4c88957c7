// Turning a point cloud into a triangle mesh: a hash grid over the points, their spacing and
// normals, and the zero surface of a smoothed signed distance on a lattice around the points.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/scan/cell_key.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// Fibonacci hashing of a cell's spatial hash.
struct FibonacciCellHash {
    std::size_t operator()(const CellKey& key) const
    {
        return static_cast<std::size_t>(cellHash(key) * 0x9E3779B97F4A7C15ull);
    }
};

/// A uniform hash grid over the points of one mesh. Cells are keyed by full 64-bit index triples,
/// saturated at the ends of the range (NaN at the lowest), so far-off clouds never mix cells.
class PointGrid {
public:
    /// Indexes `points` (not owned; must outlive the grid) in cells of `cellSize` mm.
    PointGrid(const std::vector<Point3f>& points, double cellSize);

    /// Every point within `radius` (at most the cell size) of `p` except `leaveOut`, as
    /// (squared distance, index), unsorted.
    std::vector<std::pair<double, std::uint32_t>> withinRadius(const Vec3& p, double radius,
                                                               std::uint32_t leaveOut) const;
    /// Up to `k` points within the cell size of `p` except `leaveOut`, nearest first (ties by
    /// index).
    std::vector<std::uint32_t> nearest(const Vec3& p, std::size_t k, std::uint32_t leaveOut) const;

    /// Calls visit(index, squared distance) for each point within `radius` of `p`, looking in the
    /// 27 cells around p's cell (x outermost, then y, then z; each cell in increasing index).
    template <class Visit>
    void forEachWithin(const Vec3& p, double radius, Visit&& visit) const
    {
        const CellKey centre = keyOf(p);
        const double r2 = radius * radius;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = cells.find(offsetKey(centre, dx, dy, dz));
                    if (found == cells.end()) continue;
                    for (const std::uint32_t i : found->second) {
                        const Point3f& q = (*points)[i];
                        const double x = q[0] - p[0];
                        const double y = q[1] - p[1];
                        const double z = q[2] - p[2];
                        const double d2 = x * x + y * y + z * z;
                        if (d2 <= r2) visit(i, d2);
                    }
                }
            }
        }
    }

    /// The cell holding `p`.
    CellKey keyOf(const Vec3& p) const
    {
        return {cellIndex(p[0], cellSize), cellIndex(p[1], cellSize), cellIndex(p[2], cellSize)};
    }
    /// The cell `d` steps away on each axis, held at the ends of the index range.
    static CellKey offsetKey(const CellKey& key, int dx, int dy, int dz);

    const std::vector<Point3f>* points;
    double cellSize;
    std::unordered_map<CellKey, std::vector<std::uint32_t>, FibonacciCellHash> cells;
};

/// The typical distance from a point to its nearest neighbour, mm (the median over about 2000
/// sampled points); 1 below 3 points.
double pointSpacing(const Mesh& mesh);

/// Gives every point a unit normal from a plane fitted to its `k` nearest neighbours, turned
/// consistently from the highest point of each region outwards. Nothing when the mesh has at
/// most 2 points or already has one normal per point.
void estimateNormals(Mesh& mesh, std::size_t k);

/// A closed, outward triangle mesh over the cloud's points, its lattice spacing `size` mm
/// (0 or less: 1.5 x the point spacing). Fails "Too few points to make a mesh from.",
/// "That detail is too fine for a cloud this size; choose a larger size.", "Meshing at that
/// detail would work through about <n> cells, more than 5,000,000; choose a larger size." (found
/// before the surface is made) or "No surface could be made from these points.".
Result<Mesh> meshPoints(const Mesh& cloud, double size);

}  // namespace cad::scan
