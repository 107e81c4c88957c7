// Deviation of a scan from a body: the signed distance of every scan point to the body's
// triangulation through a sparse grid searched ring by ring, on worker threads, and the
// statistics of those distances against a tolerance.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/scan/cell_key.h"
#include "core/scan/mesh.h"
#include "core/scan/parallel_ranges.h"

namespace cad::scan {

/// Statistics of per-point deviations (millimetres).
struct DeviationStats {
    /// Points measured.
    std::uint64_t count = 0;
    /// Points too far from the body to measure (NaN).
    std::uint64_t tooFar = 0;
    /// Smallest and largest signed deviation; both 0 without measured points.
    double min = 0.0;
    double max = 0.0;
    double mean = 0.0;
    double rms = 0.0;
    double meanAbs = 0.0;
    /// Share (0 to 1) of measured points within the tolerance.
    double withinShare = 0.0;
};

/// A sparse uniform grid over a triangle mesh's triangles for nearest-distance queries. The cell
/// size follows the triangles' size (the mean square root of twice their area) and is at least
/// 1/150 of the mesh's diagonal; each triangle is listed, in ascending order, in the cells it meets.
class DeviationGrid {
public:
    /// The grid over `mesh`, which must outlive it. Triangles with a corner that is not a finite
    /// number are left out.
    explicit DeviationGrid(const Mesh& mesh);

    /// The distance from `p` to the nearest triangle, positive on the side the triangle faces,
    /// or NaN when no triangle lies within `limit` millimetres (or `p` is not finite).
    double signedDistance(const Vec3& p, double limit) const;

    /// The side of a cell, millimetres.
    double cellSize() const { return cellSize_; }
    /// How many cells list a triangle.
    std::size_t cellCount() const { return offsets_.empty() ? 0 : offsets_.size() - 1; }
    /// How many cells list `triangle`.
    std::size_t cellsListing(std::uint32_t triangle) const;
    /// Bytes the grid holds (its tables and its copy of the corners).
    std::size_t memoryBytes() const;

private:
    struct Slot {
        std::uint64_t key = 0;  // packed local cell + 1; 0 when free
        std::uint32_t cell = 0;
    };
    using Local = std::array<std::int64_t, 3>;

    std::uint64_t pack(const Local& local) const;
    std::size_t slotOf(const Local& local) const;
    std::uint32_t findOrAddCell(const Local& local);
    // The first listed triangle of a cell and one past its last; both 0 for an empty cell.
    std::pair<std::uint32_t, std::uint32_t> cellRange(const Local& local) const;
    bool meets(std::uint32_t triangle, const Local& local) const;
    void visitCell(const Local& local, const Vec3& p, double& best, double& sign) const;
    void visitTriangle(std::uint32_t t, const Vec3& p, double& best, double& sign) const;
    void visitRing(const Local& centre, std::int64_t r, const Vec3& p, double& best, double& sign) const;
    // The distance from p to the box of cells `from` to `to` (local, inclusive).
    double cellDistance(const Local& from, const Local& to, const Vec3& p) const;
    // The distance from p to the nearest cell of the box farther than ring r from `centre`.
    double beyondRing(const Local& centre, std::int64_t r, const Vec3& p) const;

    double cellSize_ = 1.0;
    CellKey low_;                          // the first cell of the occupied box
    Local size_{0, 0, 0};                  // cells per axis of the occupied box
    std::vector<double> corners_;          // nine per triangle
    std::vector<std::uint8_t> usable_;     // per triangle: corners finite
    std::vector<std::uint64_t> occupied_;  // one bit per cell of the box
    std::vector<Slot> slots_;
    int shift_ = 64;
    std::vector<std::uint32_t> offsets_;  // per cell: where its list starts; one more at the end
    struct Listing {
        std::uint32_t triangle = 0;
        std::array<float, 3> low{};
        std::array<float, 3> high{};
    };
    std::vector<Listing> listed_;
};

/// The signed distance of every scan vertex, moved by `placement`, to `body`'s triangles within
/// `limit` millimetres, as float, NaN where none is that near; all NaN for an empty body or scan.
/// Runs on `threads` workers (0: one per hardware thread), at most 16, each taking the next block
/// of points until none is left; a worker whose thread cannot be started runs on the calling
/// thread. The result is the same for any number of workers.
std::vector<float> computeDeviations(const Mesh& scan, const RigidTransform& placement, const Mesh& body,
                                     double limit, unsigned threads = 0,
                                     const ThreadStarter& start = startStandardThread);

/// Count, too-far count, extremes, mean, RMS, mean absolute value and share within `tolerance` of
/// the values that are numbers.
DeviationStats deviationStats(const std::vector<float>& values, double tolerance);

}  // namespace cad::scan
