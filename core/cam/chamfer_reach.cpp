// Where a chamfer tool may run without touching the part beyond the chamfer it cuts, and the
// chamfer's contour runs cut only there.
#include "core/cam/chamfer_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/cam/contour.h"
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

ChamferClearance::ChamferClearance(const Polyline& edge, bool edgeClosed, FaceSide side,
                                   const ChamferReach& reach)
    : edge_(edge), side_(side), reach_(reach)
{
    const StockGrid& grid = reach.material->setup.stock;
    walls_ = buildWallIndex(edgeClosed ? RingList{edge} : thereAndBack({edge}));
    diagonal_ = std::sqrt(2.0) * grid.cell + 1e-6;
    // On the edge the cone reaches the width and the axis's offset into the face; beside it, the
    // width; either way a cell's diagonal more, for the grid's coarseness.
    width_ = reach.width + (side == FaceSide::Both ? reach.offset : 0.0) + diagonal_;
    known_.assign(reach.material->setup.part.size(), -1);
}

bool ChamferClearance::mayCut(std::size_t cell, Point2 centre, double height)
{
    std::int8_t& known = known_[cell];
    if (known < 0) {
        known = decide(centre, height) ? 1 : 0;
    }
    return known == 1;
}

bool ChamferClearance::decide(Point2 centre, double height) const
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

bool ChamferClearance::touches(Point2 at)
{
    const StockGrid& grid = reach_.material->setup.stock;
    const std::vector<float>& tops = reach_.material->setup.part;
    if (tops.size() != grid.heights.size() || !std::isfinite(at.x) || !std::isfinite(at.y)) {
        return false;
    }
    const double r = reach_.radius;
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
            if (!(height > reach_.tip + kMaterialTolerance)) {
                continue;  // below the tip (or no part): nothing of the tool reaches it
            }
            const double left = grid.x0 + static_cast<double>(i) * grid.cell;
            const double dx = std::max({0.0, left - at.x, at.x - (left + grid.cell)});
            // Below the face, a cell may have a neighbour across the edge that stands at the face's
            // height for the edge running through it, and hides how near this height comes: the
            // cell is taken a cell's diagonal nearer.
            const double nearer = height < reach_.top - kMaterialTolerance ? diagonal_ : 0.0;
            const double distance = std::max(0.0, std::hypot(dx, dy) - nearer);
            if (distance >= r) {
                continue;
            }
            const double surface = std::max(0.0, distance - reach_.tipRadius) / reach_.slope;
            if (height <= reach_.tip + surface + kMaterialTolerance) {
                continue;
            }
            if (!mayCut(cell, {left + grid.cell / 2.0, low + grid.cell / 2.0}, height)) {
                return true;
            }
        }
    }
    return false;
}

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
    std::optional<ChamferClearance> clearance;
    if (reach.material != nullptr) {
        clearance.emplace(edge, edgeClosed, side, reach);
    }
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (k % 64 == 0 && evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        ToolPosition& position = positions[k];
        if (reach.rising != nullptr &&
            !clearOfWalls(*reach.rising, position.at, reach.offset + kAlongRising)) {
            position.clear = false;
        } else if (clearance && clearance->touches(position.at)) {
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

namespace {

/// The run's loops and chains where the tool may run: a loop it may run all round stays as it is,
/// any other becomes the stretches of its tool paths, cut as open chains on their own line.
Result<ContourOptions> reachableRun(const ContourOptions& run, double radius, double tolerance,
                                    const ChamferReach& reach, double& leftOut)
{
    ContourOptions kept = run;
    kept.loops.clear();
    kept.chains.clear();
    for (const Ring& loop : run.loops) {
        ContourOptions single = run;
        single.loops = {loop};
        const RingList rings = contourLoops(single, radius, run.allowance, tolerance);
        std::vector<ChamferStretches> splits;
        bool whole = true;
        for (const Ring& ring : rings) {
            Result<ChamferStretches> split =
                chamferStretches(ring, true, loop, true, faceSideOf(run.side), reach);
            if (!split) {
                return Error{split.error()};
            }
            splits.push_back(std::move(split).value());
            whole = whole && splits.back().whole;
        }
        if (whole) {
            kept.loops.push_back(loop);
            continue;
        }
        for (std::size_t k = 0; k < rings.size(); ++k) {
            if (splits[k].whole) {
                Polyline lap = rings[k];
                lap.push_back(rings[k].front());
                kept.chains.push_back(std::move(lap));
                continue;
            }
            leftOut += splits[k].leftOut;
            kept.chains.insert(kept.chains.end(), splits[k].stretches.begin(), splits[k].stretches.end());
        }
    }
    for (const Polyline& chain : run.chains) {
        Result<ChamferStretches> split = chamferStretches(chain, false, chain, false, FaceSide::Both, reach);
        if (!split) {
            return Error{split.error()};
        }
        if (split->whole) {
            kept.chains.push_back(chain);
            continue;
        }
        leftOut += split->leftOut;
        kept.chains.insert(kept.chains.end(), split->stretches.begin(), split->stretches.end());
    }
    return kept;
}

/// Whether a lead of `path`, a contour run round `loops` cut from `side`, or the plunge down to
/// one, would touch the part; each position is checked against the loop nearest it.
bool leadsTouchThePart(const Toolpath& path, const RingList& loops, CutSide side, const ChamferReach& reach)
{
    std::vector<std::optional<ChamferClearance>> clearances(loops.size());
    const auto touches = [&](Point2 at) {
        std::size_t nearest = 0;
        for (std::size_t k = 1; k < loops.size(); ++k) {
            if (distanceToRing(loops[k], at) < distanceToRing(loops[nearest], at)) {
                nearest = k;
            }
        }
        if (!clearances[nearest]) {
            clearances[nearest].emplace(loops[nearest], true, faceSideOf(side), reach);
        }
        return clearances[nearest]->touches(at);
    };
    Point3 at;
    for (const ToolpathStep& step : path) {
        const Point3 start = at;
        at = stepEnd(at, step);
        const Move* move = std::get_if<Move>(&step);
        if (move == nullptr || (move->role != MoveRole::Lead && move->role != MoveRole::Plunge)) {
            continue;
        }
        // A plunge goes straight down: its end stands for it.
        const double length = move->role == MoveRole::Lead ? moveLength(start, *move) : 0.0;
        const auto count = static_cast<int>(std::min(1e6, std::ceil(length / kChamferStep)));
        for (int k = move->role == MoveRole::Lead ? 0 : count; k <= count; ++k) {
            const Point3 p = count > 0 ? pointAlongMove(start, *move, static_cast<double>(k) / count) : at;
            if (touches({p.x, p.y})) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

FaceSide faceSideOf(CutSide side)
{
    if (side == CutSide::Outside) {
        return FaceSide::Inside;
    }
    return side == CutSide::Inside ? FaceSide::Outside : FaceSide::Both;
}

Result<void> appendChamferRun(Toolpath& path, const Tool& tool, const ContourOptions& run,
                              const Heights& heights, const Feeds& feeds, const Linking& linking,
                              double tolerance, const ChamferReach* reach, ChamferOutcome& outcome)
{
    Result<ContourOptions> reachable =
        reach != nullptr ? reachableRun(run, tool.diameter / 2.0, tolerance, *reach, outcome.leftOut) : run;
    if (!reachable) {
        return Error{reachable.error()};
    }
    const ContourOptions& kept = *reachable;
    if (kept.loops.empty() && kept.chains.empty()) {
        return {};
    }
    Result<Toolpath> cut = contour(tool, kept, heights, feeds, linking, tolerance);
    if (cut && reach != nullptr && reach->material != nullptr && linking.leadRadius > 0.0 &&
        leadsTouchThePart(*cut, kept.loops, kept.side, *reach)) {
        Linking without = linking;
        without.leadRadius = 0.0;
        cut = contour(tool, kept, heights, feeds, without, tolerance);
        outcome.leadsLeftOff = true;
    }
    if (!cut) {
        return Error{cut.error()};
    }
    path.insert(path.end(), cut->begin(), cut->end());
    return {};
}

}  // namespace cad::cam
