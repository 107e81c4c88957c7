// Where a chamfer tool may run without touching the part beyond the chamfer it cuts.
#include "core/cam/chamfer_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/cam/evaluation_clock.h"
#include "core/cam/program_material.h"
#include "core/cam/ring_geometry.h"

namespace cad::cam {
namespace {

/// The longest step between two tool positions checked along a path, mm.
constexpr double kChamferStep = 0.2;
/// How far beyond the rising edge's own distance a position still counts as running along it, mm.
constexpr double kAlongRising = 0.01;

struct ToolPosition {
    Point2 at;
    bool vertex = false;   ///< one of the path's own points
    bool clear = true;     ///< the tool may stand here
    bool touches = false;  ///< it may not because it would touch the part
};

/// The part cells the tool may cut: those of the chamfer's own band. Remembered per cell.
class Band {
public:
    Band(const Polyline& edge, bool edgeClosed, FaceSide side, const ChamferReach& reach)
        : edge_(edge), side_(side), reach_(reach), grid_(reach.material->setup.stock)
    {
        walls_ = buildWallIndex(edgeClosed ? RingList{edge} : thereAndBack({edge}));
        diagonal_ = std::sqrt(2.0) * grid_.cell + 1e-6;
        // On the edge the cone reaches the width and the axis's offset into the face; beside it, the
        // width; either way a cell's diagonal more, for the grid's coarseness.
        width_ = reach.width + (side == FaceSide::Both ? reach.offset : 0.0) + diagonal_;
        known_.assign(reach.material->setup.part.size(), -1);
    }

    bool mayCut(std::size_t cell, Point2 centre, double height)
    {
        std::int8_t& known = known_[cell];
        if (known < 0) {
            known = decide(centre, height) ? 1 : 0;
        }
        return known == 1;
    }

    double diagonal() const { return diagonal_; }

private:
    bool decide(Point2 centre, double height) const
    {
        const double top = reach_.top;
        if (height > top + kMaterialTolerance) {
            return false;
        }
        // A cell across the edge may stand at the face's height only because the face's edge runs
        // through it.
        const bool faceLevel = height >= top - kMaterialTolerance;
        if (faceLevel && !clearOfWalls(walls_, centre, diagonal_)) {
            return true;
        }
        if (clearOfWalls(walls_, centre, width_)) {
            return false;
        }
        switch (side_) {
            case FaceSide::Inside:
                return containsPoint(edge_, centre);
            case FaceSide::Outside:
                return !containsPoint(edge_, centre);
            case FaceSide::Both:
                return faceLevel;
        }
        return false;
    }

    const Polyline& edge_;
    FaceSide side_;
    const ChamferReach& reach_;
    const StockGrid& grid_;
    WallIndex walls_;
    double diagonal_ = 0.0;
    double width_ = 0.0;
    std::vector<std::int8_t> known_;
};

/// Whether the tool with its tip at the reach's tip height over `at` touches a part cell it may
/// not cut.
bool touchesPart(Point2 at, const ChamferReach& reach, Band& band)
{
    const StockGrid& grid = reach.material->setup.stock;
    const std::vector<float>& tops = reach.material->setup.part;
    if (tops.size() != grid.heights.size() || !std::isfinite(at.x) || !std::isfinite(at.y)) {
        return false;
    }
    const double r = reach.radius;
    const auto index = [&](double value, double origin, std::int32_t count) {
        return static_cast<std::int64_t>(
            std::clamp(std::floor((value - origin) / grid.cell), 0.0, static_cast<double>(count - 1)));
    };
    const std::int64_t i0 = index(at.x - r, grid.x0, grid.nx);
    const std::int64_t i1 = index(at.x + r, grid.x0, grid.nx);
    const std::int64_t j0 = index(at.y - r, grid.y0, grid.ny);
    const std::int64_t j1 = index(at.y + r, grid.y0, grid.ny);
    for (std::int64_t j = j0; j <= j1; ++j) {
        const double low = grid.y0 + static_cast<double>(j) * grid.cell;
        const double dy = std::max({0.0, low - at.y, at.y - (low + grid.cell)});
        for (std::int64_t i = i0; i <= i1; ++i) {
            const std::size_t cell = static_cast<std::size_t>(j * grid.nx + i);
            const double height = tops[cell];
            if (!(height > reach.tip + kMaterialTolerance)) {
                continue;  // below the tip (or no part): nothing of the tool reaches it
            }
            const double left = grid.x0 + static_cast<double>(i) * grid.cell;
            const double dx = std::max({0.0, left - at.x, at.x - (left + grid.cell)});
            // Below the face, a cell may have a neighbour across the edge that stands at the face's
            // height for the edge running through it, and hides how near this height comes: the
            // cell is taken a cell's diagonal nearer.
            const double nearer = height < reach.top - kMaterialTolerance ? band.diagonal() : 0.0;
            const double distance = std::max(0.0, std::hypot(dx, dy) - nearer);
            if (distance >= r) {
                continue;
            }
            const double surface = std::max(0.0, distance - reach.tipRadius) / reach.slope;
            if (height <= reach.tip + surface + kMaterialTolerance) {
                continue;
            }
            if (!band.mayCut(cell, {left + grid.cell / 2.0, low + grid.cell / 2.0}, height)) {
                return true;
            }
        }
    }
    return false;
}

/// The path's points and points between them at most kChamferStep apart.
std::vector<ToolPosition> positionsAlong(const Polyline& path, bool closed)
{
    std::vector<ToolPosition> out;
    const std::size_t count = path.size();
    const std::size_t edges = closed ? count : count - 1;
    for (std::size_t k = 0; k < edges; ++k) {
        const Point2 a = path[k];
        const Point2 b = path[(k + 1) % count];
        out.push_back({a, true});
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const auto steps = static_cast<std::size_t>(std::min(1e6, std::ceil(length / kChamferStep)));
        for (std::size_t s = 1; s < steps; ++s) {
            const double t = static_cast<double>(s) / static_cast<double>(steps);
            out.push_back({{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, false});
        }
    }
    if (!closed) {
        out.push_back({path.back(), true});
    }
    return out;
}

}  // namespace

RingList thereAndBack(const std::vector<Polyline>& polylines)
{
    RingList out;
    for (const Polyline& line : polylines) {
        if (line.size() < 2) {
            continue;
        }
        Ring ring = line;
        ring.insert(ring.end(), line.rbegin() + 1, line.rend() - 1);
        out.push_back(std::move(ring));
    }
    return out;
}

Result<ChamferStretches> chamferStretches(const Polyline& path, bool closed, const Polyline& edge,
                                          bool edgeClosed, FaceSide side, const ChamferReach& reach)
{
    ChamferStretches out;
    if (path.size() < 2 || (reach.material == nullptr && reach.rising == nullptr)) {
        return out;
    }
    std::vector<ToolPosition> positions = positionsAlong(path, closed);
    std::optional<Band> band;
    if (reach.material != nullptr) {
        band.emplace(edge, edgeClosed, side, reach);
    }
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (k % 64 == 0 && evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        ToolPosition& position = positions[k];
        if (reach.rising != nullptr &&
            !clearOfWalls(*reach.rising, position.at, reach.offset + kAlongRising)) {
            position.clear = false;
        } else if (band && touchesPart(position.at, reach, *band)) {
            position.clear = false;
            position.touches = true;
        }
        out.whole = out.whole && position.clear;
    }
    if (out.whole) {
        return out;
    }
    // Walk from a position the tool may not stand at, so that a closed path's stretches don't
    // wrap round its start.
    const std::size_t count = positions.size();
    std::size_t first = 0;
    if (closed) {
        while (positions[first].clear) {
            ++first;
        }
    }
    const std::size_t steps = closed ? count + 1 : count;
    Polyline current;
    const auto finish = [&] {
        if (current.size() >= 2) {
            out.stretches.push_back(std::move(current));
        }
        current.clear();
    };
    for (std::size_t k = 0; k < steps; ++k) {
        const ToolPosition& position = positions[(first + k) % count];
        if (k > 0) {
            const ToolPosition& before = positions[(first + k - 1) % count];
            // Each position the tool would touch the part at stands for half the step on either side.
            const int touching = (before.touches ? 1 : 0) + (position.touches ? 1 : 0);
            out.leftOut +=
                touching * std::hypot(position.at.x - before.at.x, position.at.y - before.at.y) / 2.0;
        }
        if (!position.clear) {
            finish();
            continue;
        }
        const bool ends = k + 1 == steps || !positions[(first + k + 1) % count].clear;
        if (current.empty() || position.vertex || ends) {
            current.push_back(position.at);
        }
    }
    finish();
    return out;
}

}  // namespace cad::cam
