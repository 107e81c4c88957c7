// The grid of the deviation computation: triangles listed in the cells they meet, an
// open-addressing table from cell to list behind a bit per cell of the occupied box, and the
// nearest-triangle search ring by ring, only over rings that reach into that box.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/base/result.h"
#include "core/scan/deviation.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

// Beyond this many cells from the occupied box a point is searched by visiting every triangle
// once, where cell arithmetic would leave the exact range of doubles.
constexpr double kFarCells = 1125899906842624.0;  // 2^50
// Cells along one axis of the occupied box; the cell size keeps it near 150.
constexpr std::int64_t kMaxAxisCells = std::int64_t{1} << 20;

// The point of triangle (a, b, c) nearest to p (vertex, edge or face region).
Vec3 nearestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 ab = minus(b, a);
    const Vec3 ac = minus(c, a);
    const Vec3 ap = minus(p, a);
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) return a;
    const Vec3 bp = minus(p, b);
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return plus(a, scaled(ab, d1 / (d1 - d3)));
    const Vec3 cp = minus(p, c);
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return plus(a, scaled(ac, d2 / (d2 - d6)));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        return plus(b, scaled(minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    }
    const double denominator = 1.0 / (va + vb + vc);
    return plus(a, plus(scaled(ab, vb * denominator), scaled(ac, vc * denominator)));
}

// Whether triangle (v0, v1, v2), given relative to a box's centre, meets the box of half side
// `half` (separating axes: the box's faces, the triangle's plane, and the nine edge crossings).
bool triangleMeetsBox(const Vec3& v0, const Vec3& v1, const Vec3& v2, double half)
{
    for (int k = 0; k < 3; ++k) {
        if (std::min({v0[k], v1[k], v2[k]}) > half || std::max({v0[k], v1[k], v2[k]}) < -half) return false;
    }
    const Vec3 edges[3] = {minus(v1, v0), minus(v2, v1), minus(v0, v2)};
    const Vec3 normal = cross(edges[0], edges[1]);
    const double reach = half * (std::abs(normal[0]) + std::abs(normal[1]) + std::abs(normal[2]));
    if (std::abs(dot(normal, v0)) > reach) return false;
    for (const Vec3& e : edges) {
        for (int k = 0; k < 3; ++k) {
            Vec3 unit{0.0, 0.0, 0.0};
            unit[k] = 1.0;
            const Vec3 axis = cross(unit, e);
            const double p0 = dot(v0, axis);
            const double p1 = dot(v1, axis);
            const double p2 = dot(v2, axis);
            const double r = half * (std::abs(axis[0]) + std::abs(axis[1]) + std::abs(axis[2]));
            if (std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r) return false;
        }
    }
    return true;
}

std::uint64_t mix(std::uint64_t hash)
{
    return hash * 0x9E3779B97F4A7C15ull;
}

}  // namespace

DeviationGrid::DeviationGrid(const Mesh& mesh)
{
    const std::size_t count = mesh.triangles.size();
    corners_.resize(9 * count);
    usable_.assign(count, 0);
    for (std::size_t t = 0; t < count; ++t) {
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            const Point3f& v = mesh.vertices[mesh.triangles[t][k]];
            for (int a = 0; a < 3; ++a) {
                corners_[9 * t + 3 * k + a] = v[a];
                finite = finite && std::isfinite(v[a]);
            }
        }
        usable_[t] = finite ? 1 : 0;
    }

    // The cell size: over about 2000 triangles, the mean side of a square as large as a triangle's
    // parallelogram (so that long thin triangles, listed in the many cells they cross, leave few
    // in each), at least 1/150 of the diagonal.
    double meanSide = 1.0;
    if (count > 0) {
        const std::size_t step = std::max<std::size_t>(1, count / 2000);
        double sum = 0.0;
        std::size_t sampled = 0;
        for (std::size_t t = 0; t < count; t += step) {
            if (!usable_[t]) continue;
            const double* c = &corners_[9 * t];
            const Vec3 a{c[0], c[1], c[2]};
            const Vec3 b{c[3], c[4], c[5]};
            const Vec3 d{c[6], c[7], c[8]};
            sum += std::sqrt(length(cross(minus(b, a), minus(d, a))));
            ++sampled;
        }
        if (sampled > 0) meanSide = sum / static_cast<double>(sampled);
    }
    cellSize_ = std::max({meanSide, mesh.bounds().diagonal() / 150.0, 0.000001});
    if (!std::isfinite(cellSize_)) cellSize_ = std::numeric_limits<double>::max();

    // Each triangle's range of cells, and the box they all lie in.
    std::vector<std::array<CellKey, 2>> ranges(count);
    CellKey lowest{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                   std::numeric_limits<std::int64_t>::max()};
    CellKey highest{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::min()};
    bool any = false;
    for (std::size_t t = 0; t < count; ++t) {
        if (!usable_[t]) continue;
        const double* c = &corners_[9 * t];
        std::array<std::int64_t, 3> lo{};
        std::array<std::int64_t, 3> hi{};
        for (int a = 0; a < 3; ++a) {
            lo[a] = cellIndex(std::min({c[a], c[3 + a], c[6 + a]}), cellSize_);
            hi[a] = cellIndex(std::max({c[a], c[3 + a], c[6 + a]}), cellSize_);
        }
        ranges[t] = {CellKey{lo[0], lo[1], lo[2]}, CellKey{hi[0], hi[1], hi[2]}};
        lowest = {std::min(lowest.x, lo[0]), std::min(lowest.y, lo[1]), std::min(lowest.z, lo[2])};
        highest = {std::max(highest.x, hi[0]), std::max(highest.y, hi[1]), std::max(highest.z, hi[2])};
        any = true;
    }
    if (!any) return;
    low_ = lowest;
    size_ = {highest.x - lowest.x + 1, highest.y - lowest.y + 1, highest.z - lowest.z + 1};
    CAD_ASSERT(size_[0] > 0 && size_[1] > 0 && size_[2] > 0);
    CAD_ASSERT(size_[0] < kMaxAxisCells && size_[1] < kMaxAxisCells && size_[2] < kMaxAxisCells);
    occupied_.assign(static_cast<std::size_t>((size_[0] * size_[1] * size_[2] + 63) / 64), 0);
    slots_.assign(1024, Slot{});
    shift_ = 64 - 10;

    // List every triangle in the cells it meets: (cell, triangle) in triangle order, then sorted
    // into per-cell lists by counting.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    entries.reserve(2 * count);
    for (std::size_t t = 0; t < count; ++t) {
        if (!usable_[t]) continue;
        const auto& [lo, hi] = ranges[t];
        for (std::int64_t x = lo.x; x <= hi.x; ++x) {
            for (std::int64_t y = lo.y; y <= hi.y; ++y) {
                for (std::int64_t z = lo.z; z <= hi.z; ++z) {
                    const Local local{x - low_.x, y - low_.y, z - low_.z};
                    if (!meets(static_cast<std::uint32_t>(t), local)) continue;
                    entries.emplace_back(findOrAddCell(local), static_cast<std::uint32_t>(t));
                }
            }
        }
    }
    // While listing, offsets_ held one entry per cell.
    const std::size_t cells = offsets_.size();
    CAD_ASSERT(entries.size() < std::numeric_limits<std::uint32_t>::max());
    offsets_.assign(cells + 1, 0);
    for (const auto& entry : entries) ++offsets_[entry.first + 1];
    for (std::size_t c = 1; c < offsets_.size(); ++c) offsets_[c] += offsets_[c - 1];
    listed_.resize(entries.size());
    std::vector<std::uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (const auto& [cell, triangle] : entries) {
        // The triangle's box beside its index, so that most triangles are passed over without a
        // look at their corners. The corners are floats, so the box is exact.
        Listing& listing = listed_[fill[cell]++];
        listing.triangle = triangle;
        const Triangle& tri = mesh.triangles[triangle];
        for (int a = 0; a < 3; ++a) {
            const float v0 = mesh.vertices[tri[0]][a];
            const float v1 = mesh.vertices[tri[1]][a];
            const float v2 = mesh.vertices[tri[2]][a];
            listing.low[a] = std::min({v0, v1, v2});
            listing.high[a] = std::max({v0, v1, v2});
        }
    }
}

std::uint64_t DeviationGrid::pack(const Local& local) const
{
    return static_cast<std::uint64_t>(local[0]) | (static_cast<std::uint64_t>(local[1]) << 21) |
           (static_cast<std::uint64_t>(local[2]) << 42);
}

std::size_t DeviationGrid::slotOf(const Local& local) const
{
    const CellKey key{low_.x + local[0], low_.y + local[1], low_.z + local[2]};
    return static_cast<std::size_t>(mix(cellHash(key)) >> shift_);
}

std::uint32_t DeviationGrid::findOrAddCell(const Local& local)
{
    const std::uint64_t key = pack(local) + 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = slotOf(local);; s = (s + 1) & mask) {
        if (slots_[s].key == key) return slots_[s].cell;
        if (slots_[s].key != 0) continue;
        // A new cell: its bit, its slot, and a larger table once half full.
        const auto bit = static_cast<std::size_t>((local[0] * size_[1] + local[1]) * size_[2] + local[2]);
        occupied_[bit / 64] |= std::uint64_t{1} << (bit % 64);
        const auto cell = static_cast<std::uint32_t>(offsets_.size());
        offsets_.push_back(0);
        slots_[s] = {key, cell};
        if (2 * offsets_.size() > slots_.size()) {
            std::vector<Slot> old(2 * slots_.size());
            old.swap(slots_);
            --shift_;
            const std::size_t bigger = slots_.size() - 1;
            for (const Slot& slot : old) {
                if (slot.key == 0) continue;
                const std::uint64_t packed = slot.key - 1;
                const Local at{static_cast<std::int64_t>(packed & 0x1FFFFF),
                               static_cast<std::int64_t>((packed >> 21) & 0x1FFFFF),
                               static_cast<std::int64_t>(packed >> 42)};
                std::size_t free = slotOf(at);
                while (slots_[free].key != 0) free = (free + 1) & bigger;
                slots_[free] = slot;
            }
        }
        return cell;
    }
}

std::pair<std::uint32_t, std::uint32_t> DeviationGrid::cellRange(const Local& local) const
{
    const auto bit = static_cast<std::size_t>((local[0] * size_[1] + local[1]) * size_[2] + local[2]);
    if ((occupied_[bit / 64] >> (bit % 64) & 1u) == 0) return {0, 0};
    const std::uint64_t key = pack(local) + 1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = slotOf(local); slots_[s].key != 0; s = (s + 1) & mask) {
        if (slots_[s].key == key) return {offsets_[slots_[s].cell], offsets_[slots_[s].cell + 1]};
    }
    return {0, 0};
}

bool DeviationGrid::meets(std::uint32_t triangle, const Local& local) const
{
    // The cell's box, widened by a millionth of its size and by the rounding of its position so
    // that no cell the triangle touches is dropped.
    const Vec3 centre{(static_cast<double>(low_.x + local[0]) + 0.5) * cellSize_,
                      (static_cast<double>(low_.y + local[1]) + 0.5) * cellSize_,
                      (static_cast<double>(low_.z + local[2]) + 0.5) * cellSize_};
    const double rounding = 1e-14 * (std::abs(centre[0]) + std::abs(centre[1]) + std::abs(centre[2]));
    const double half = 0.5 * cellSize_ * (1.0 + 1e-6) + rounding;
    const double* c = &corners_[9 * static_cast<std::size_t>(triangle)];
    return triangleMeetsBox(minus({c[0], c[1], c[2]}, centre), minus({c[3], c[4], c[5]}, centre),
                            minus({c[6], c[7], c[8]}, centre), half);
}

void DeviationGrid::visitTriangle(std::uint32_t t, const Vec3& p, double& best, double& sign) const
{
    const double* c = &corners_[9 * static_cast<std::size_t>(t)];
    const Vec3 a{c[0], c[1], c[2]};
    const Vec3 b{c[3], c[4], c[5]};
    const Vec3 d{c[6], c[7], c[8]};
    const Vec3 q = nearestOnTriangle(p, a, b, d);
    const Vec3 away = minus(p, q);
    const double distance = length(away);
    if (distance < best - 1e-12) {
        best = distance;
        sign = dot(cross(minus(b, a), minus(d, a)), away) >= 0.0 ? 1.0 : -1.0;
    }
}

void DeviationGrid::visitCell(const Local& local, const Vec3& p, double& best, double& sign) const
{
    // A cell no nearer than the best distance so far holds no nearer triangle.
    if (best < std::numeric_limits<double>::infinity() && cellDistance(local, local, p) >= best) return;
    const auto [begin, end] = cellRange(local);
    for (std::uint32_t i = begin; i < end; ++i) {
        const Listing& listing = listed_[i];
        // A triangle whose box is no nearer than the best so far cannot be nearer itself.
        double outside = 0.0;
        for (int a = 0; a < 3; ++a) {
            const double low = listing.low[a];
            const double high = listing.high[a];
            const double gap = p[a] < low ? low - p[a] : (p[a] > high ? p[a] - high : 0.0);
            outside += gap * gap;
        }
        if (outside < best * best) visitTriangle(listing.triangle, p, best, sign);
    }
}

double DeviationGrid::cellDistance(const Local& from, const Local& to, const Vec3& p) const
{
    double squared = 0.0;
    for (int a = 0; a < 3; ++a) {
        const std::int64_t origin = a == 0 ? low_.x : (a == 1 ? low_.y : low_.z);
        const double lo = static_cast<double>(origin + from[a]) * cellSize_;
        const double hi = static_cast<double>(origin + to[a] + 1) * cellSize_;
        const double outside = p[a] < lo ? lo - p[a] : (p[a] > hi ? p[a] - hi : 0.0);
        squared += outside * outside;
    }
    return std::sqrt(squared);
}

double DeviationGrid::beyondRing(const Local& centre, std::int64_t r, const Vec3& p) const
{
    // The cells farther than ring r lie beyond it along some axis: six slabs of the box.
    double nearest = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        Local from{0, 0, 0};
        Local to{size_[0] - 1, size_[1] - 1, size_[2] - 1};
        if (centre[a] - r - 1 >= 0) {
            to[a] = std::min(centre[a] - r - 1, size_[a] - 1);
            nearest = std::min(nearest, cellDistance(from, to, p));
            to[a] = size_[a] - 1;
        }
        if (centre[a] + r + 1 <= size_[a] - 1) {
            from[a] = std::max<std::int64_t>(centre[a] + r + 1, 0);
            nearest = std::min(nearest, cellDistance(from, to, p));
        }
    }
    return nearest;
}

void DeviationGrid::visitRing(const Local& centre, std::int64_t r, const Vec3& p, double& best,
                              double& sign) const
{
    // The ring's cells in the order x, then y, then z ascending, kept to the occupied box.
    std::array<std::int64_t, 3> from{};
    std::array<std::int64_t, 3> to{};
    for (int a = 0; a < 3; ++a) {
        from[a] = std::max<std::int64_t>(centre[a] - r, 0);
        to[a] = std::min<std::int64_t>(centre[a] + r, size_[a] - 1);
    }
    for (std::int64_t x = from[0]; x <= to[0]; ++x) {
        const bool xOnRing = x - centre[0] == r || centre[0] - x == r;
        for (std::int64_t y = from[1]; y <= to[1]; ++y) {
            if (xOnRing || y - centre[1] == r || centre[1] - y == r) {
                for (std::int64_t z = from[2]; z <= to[2]; ++z) visitCell({x, y, z}, p, best, sign);
                continue;
            }
            if (centre[2] - r >= 0 && centre[2] - r < size_[2])
                visitCell({x, y, centre[2] - r}, p, best, sign);
            if (r > 0 && centre[2] + r >= 0 && centre[2] + r < size_[2]) {
                visitCell({x, y, centre[2] + r}, p, best, sign);
            }
        }
    }
}

double DeviationGrid::signedDistance(const Vec3& p, double limit) const
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (offsets_.empty() || !(limit >= 0.0)) return kNaN;
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return kNaN;
    // Rings up to R = ceil(limit / cell) + 1 may hold a triangle within the limit.
    const double lastRing = std::ceil(limit / cellSize_) + 1.0;
    const CellKey cell{cellIndex(p[0], cellSize_), cellIndex(p[1], cellSize_), cellIndex(p[2], cellSize_)};
    const std::array<double, 3> offset{static_cast<double>(cell.x) - static_cast<double>(low_.x),
                                       static_cast<double>(cell.y) - static_cast<double>(low_.y),
                                       static_cast<double>(cell.z) - static_cast<double>(low_.z)};
    double gap = 0.0;
    for (int a = 0; a < 3; ++a) {
        gap = std::max({gap, -offset[a], offset[a] - static_cast<double>(size_[a] - 1)});
    }
    // No ring within the limit reaches the box.
    if (gap > lastRing) return kNaN;
    double best = std::numeric_limits<double>::infinity();
    double sign = 1.0;
    if (gap > kFarCells) {
        for (std::uint32_t t = 0; t < usable_.size(); ++t) {
            if (usable_[t]) visitTriangle(t, p, best, sign);
        }
    } else {
        const Local centre{cell.x - low_.x, cell.y - low_.y, cell.z - low_.z};
        std::int64_t farthest = 0;
        for (int a = 0; a < 3; ++a) farthest = std::max({farthest, centre[a], size_[a] - 1 - centre[a]});
        const std::int64_t first = static_cast<std::int64_t>(gap);
        const std::int64_t last =
            lastRing < static_cast<double>(farthest) ? static_cast<std::int64_t>(lastRing) : farthest;
        for (std::int64_t r = first; r <= last; ++r) {
            visitRing(centre, r, p, best, sign);
            // Stop once no cell left can hold a nearer triangle: every one is at least r cells
            // away, and the nearest of them no nearer than the best so far.
            if (static_cast<double>(r) * cellSize_ >= best || beyondRing(centre, r, p) >= best) break;
        }
    }
    return best <= limit ? sign * best : kNaN;
}

std::size_t DeviationGrid::cellsListing(std::uint32_t triangle) const
{
    return static_cast<std::size_t>(
        std::count_if(listed_.begin(), listed_.end(),
                      [triangle](const Listing& listing) { return listing.triangle == triangle; }));
}

std::size_t DeviationGrid::memoryBytes() const
{
    return corners_.capacity() * sizeof(double) + usable_.capacity() +
           occupied_.capacity() * sizeof(std::uint64_t) + slots_.capacity() * sizeof(Slot) +
           offsets_.capacity() * sizeof(std::uint32_t) + listed_.capacity() * sizeof(Listing);
}

}  // namespace cad::scan
