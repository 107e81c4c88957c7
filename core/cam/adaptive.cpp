// Adaptive clearing: planning per area (deepest point, bore, engagement steps, wall pass) and the
// replay of each plan at every depth level.
#include "core/cam/adaptive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "core/base/units.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"
#include "core/cam/wall_index.h"

namespace cad::cam {
namespace {

constexpr int kMaxSteps = 5000;
/// How far, in path tolerances, an arc fitted to a polyline may stray from it.
constexpr double kArcStray = 5.0;
constexpr const char* kTooManySteps =
    "The optimal load is too small: clearing an area would need more than 5000 steps; raise optimal_load.";

/// One cut of a plan and where the tool centre touches no material once it is done. A wall cut
/// runs along the edge of the tool-centre region and is fitted with arcs that hug it.
struct PlannedCut {
    Polyline points;
    std::shared_ptr<const RingList> safe;
    bool wall = false;
};

struct AreaPlan {
    Point2 start;
    double helixRadius = 0.0;
    std::vector<PlannedCut> cuts;
};

/// The planning state of one area: the fronts are cut inside `inner`, the area less room for the
/// arcs fitted to them to bulge.
struct Planner {
    const RingList& area;
    RingList inner;
    double radius = 0.0;
    double load = 0.0;
    double planTolerance = 0.0;
    bool climb = true;
    RingList cleared;
    AreaPlan plan;
    AdaptiveReport& report;
};

RingList roundBy(const RingList& paths, double distance, double arcTolerance)
{
    return offsetPaths(paths, distance, OffsetStyle{JoinKind::Round, EndKind::Polygon, 2.0, arcTolerance});
}

void recordCuts(Planner& planner, const std::vector<Polyline>& pieces, bool wall = false)
{
    const RingList swept = offsetPaths(
        pieces, planner.radius, OffsetStyle{JoinKind::Round, EndKind::Round, 2.0, planner.planTolerance});
    RingList both = planner.cleared;
    both.insert(both.end(), swept.begin(), swept.end());
    planner.cleared = uniteRings(both, FillRule::NonZero);
    std::size_t vertices = 0;
    for (Ring& path : planner.cleared) {
        path = simplifyPath(path, planner.planTolerance / 2.0, true);
        vertices += path.size();
    }
    planner.report.peakVertices = std::max(planner.report.peakVertices, vertices);
    auto safe = std::make_shared<const RingList>(
        roundBy(planner.cleared, -(planner.radius - 0.001), planner.planTolerance));
    for (const Polyline& piece : pieces) {
        planner.plan.cuts.push_back({piece, safe, wall});
    }
}

Result<AreaPlan> planArea(const RingList& area, double radius, double load, double planTolerance,
                          double tolerance, bool climb, const Linking& linking, AdaptiveReport& report)
{
    const DeepestPoint deepest = deepestPoint(area, planTolerance);
    // An arc fitted to a front strays up to 5 × the tolerance from its polyline (a point off the
    // circle by the tolerance, a chord 4 × as deep): the fronts stop that far inside the area.
    Planner planner{area,
                    roundBy(area, -kArcStray * tolerance, tolerance / 4.0),
                    radius,
                    load,
                    planTolerance,
                    climb,
                    {},
                    {},
                    report};
    planner.plan.start = deepest.centre;
    const double wanted = linking.helixRadius > 0.0 ? linking.helixRadius : 0.4 * radius;
    // The helix keeps inside the area around its centre, whatever the search's simplified rings
    // made of the depth.
    double room = std::numeric_limits<double>::infinity();
    for (const Ring& ring : area) {
        room = std::min(room, distanceToRing(ring, deepest.centre));
    }
    planner.plan.helixRadius = std::min({0.95 * deepest.radius, 0.95 * room, wanted});
    // Inside the largest circle the front grows by the load each step: more steps than the cap
    // would leave material there, so such a load is refused before planning.
    if ((deepest.radius - planner.plan.helixRadius) / load > kMaxSteps + 1.0) {
        return Error{kTooManySteps};
    }
    const Ring bore = circlePath(deepest.centre, std::max(0.001, planner.plan.helixRadius), planTolerance);
    planner.cleared = roundBy({bore}, radius, planTolerance);
    RingList previous{bore};
    for (int step = 0;; ++step) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        const RingList front = roundBy(planner.cleared, load - radius, planTolerance);
        if (front.empty()) {
            break;
        }
        if (step == kMaxSteps) {
            return Error{kTooManySteps};
        }
        const RingList band = roundBy(previous, 0.15 * load, planTolerance);
        const std::vector<Polyline> pieces = engagementCuts(front, planner.inner, band, climb, load);
        previous = front;
        if (pieces.empty()) {
            break;
        }
        recordCuts(planner, pieces);
        ++report.steps;
    }
    const RingList bounds = roundBy(area, 0.001, 0.0);
    recordCuts(planner, engagementCuts(area, bounds, {}, climb, load), true);
    return std::move(planner.plan);
}

/// The entry at the area's start: a helix down to `z`, or a plunge when the helix is too small.
Result<void> appendEntry(Toolpath& path, const AreaPlan& plan, double z, double diameter, double angle,
                         bool climb, const Heights& heights, const Feeds& feeds)
{
    const double x = plan.start.x;
    const double y = plan.start.y;
    const double h = plan.helixRadius;
    if (!(h > 0.02 * diameter)) {
        path.emplace_back(rapidMove(x, y, heights.retract));
        path.emplace_back(lineMove(MoveRole::Plunge, x, y, z, feeds.plungeFeed));
        return {};
    }
    double height = std::max(heights.top, heights.feedHeight);
    const double drop = std::tan(angle * std::numbers::pi / 180.0) * std::numbers::pi * h;
    if ((height - z) / drop > 2.0 * kMaxRepetitions) {
        return Error{
            "The ramp angle is too shallow: an entry helix would need more than 10000 turns; raise "
            "ramp_angle."};
    }
    path.emplace_back(rapidMove(x + h, y, heights.retract));
    path.emplace_back(lineMove(MoveRole::Plunge, x + h, y, height, feeds.plungeFeed));
    bool onPlusSide = true;
    while (height > z + 1e-9 || !onPlusSide) {
        height = std::max(z, height - drop);
        onPlusSide = !onPlusSide;
        path.emplace_back(
            arcMove(climb, MoveRole::Entry, onPlusSide ? x + h : x - h, y, height, x, y, feeds.rampFeed));
    }
    path.emplace_back(arcMove(climb, MoveRole::Entry, x - h, y, z, x, y, feeds.rampFeed));
    path.emplace_back(arcMove(climb, MoveRole::Entry, x + h, y, z, x, y, feeds.rampFeed));
    return {};
}

/// Whether the straight feed from the tool to `to` at `z` stays strictly inside `clear` and, over
/// its whole length, `distance` from every wall of the part.
bool linkAllowed(const Toolpath& path, Point2 to, double z, double load, const RingList& clear,
                 const WallIndex& walls, double distance)
{
    const Move* last = lastMove(path);
    const Point3 from = last ? Point3{last->x, last->y, last->z} : Point3{};
    if (!(std::abs(from.z - z) < 1e-9)) {
        return false;
    }
    const double length = std::hypot(to.x - from.x, to.y - from.y);
    const double samples = std::max(1.0, std::trunc(length / std::max(0.05, 0.5 * load)));
    if (samples > 1e6 || !segmentClearOfWalls(walls, {from.x, from.y}, to, distance)) {
        return false;
    }
    const auto n = static_cast<int>(samples);
    for (int j = 1; j < n; ++j) {
        const double t = static_cast<double>(j) / n;
        if (!strictlyInsideRegion(clear, {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)})) {
            return false;
        }
    }
    return true;
}

}  // namespace

DeepestPoint deepestPoint(const RingList& area, double tolerance)
{
    // Deep inward offsets of finely divided rings make the clipper untangle many overlapping
    // edges: the search runs on the rings simplified within half the tolerance.
    RingList coarse;
    for (const Ring& ring : area) {
        coarse.push_back(simplifyPath(ring, tolerance / 2.0, true));
    }
    const auto shrunk = [&](double by) { return roundBy(coarse, -by, 0.0); };
    double reach = 1.0;
    while (!shrunk(reach).empty() && reach < 100000.0) {
        reach *= 2.0;
    }
    double lo = 0.0;
    double hi = reach;
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2.0;
        (shrunk(mid).empty() ? hi : lo) = mid;
    }
    const RingList core = shrunk(0.98 * lo);
    if (core.empty()) {
        return {area.front().front(), 0.0};
    }
    for (const Ring& ring : core) {
        if (ring.size() >= 3) {
            // A bent or ring-shaped core has its centroid outside it: start on the core instead.
            const Point2 centroid = ringCentroid(ring);
            return {strictlyInsideRegion(core, centroid) ? centroid : ring.front(), lo};
        }
    }
    return {core.front().front(), lo};
}

Ring circlePath(Point2 centre, double radius, double tolerance)
{
    const double step = std::acos(std::max(-1.0, 1.0 - tolerance / std::max(radius, 1e-6)));
    const double count = std::clamp(std::ceil(std::numbers::pi / step), 16.0, 720.0);
    const auto n = static_cast<int>(std::isfinite(count) ? count : 720.0);
    Ring ring;
    ring.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return ring;
}

std::vector<Polyline> engagementCuts(const RingList& front, const RingList& area, const RingList& band,
                                     bool climb, double load)
{
    std::vector<Polyline> loops;
    for (const Ring& ring : front) {
        if (ring.empty()) {
            continue;
        }
        Polyline loop = ring;
        if (!climb) {
            std::reverse(loop.begin(), loop.end());
        }
        loop.push_back(loop.front());
        loops.push_back(std::move(loop));
    }
    std::vector<Polyline> pieces =
        clipPaths(ClipOperation::Intersection, {}, loops, area, FillRule::NonZero).open;
    if (!band.empty() && !pieces.empty()) {
        pieces = clipPaths(ClipOperation::Difference, {}, pieces, band, FillRule::NonZero).open;
    }
    std::erase_if(pieces, [](const Polyline& piece) { return piece.size() < 2; });
    for (std::size_t n = 0; n < pieces.size(); ++n) {
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            if (j == n || pieces[n].empty() || pieces[j].empty()) {
                continue;
            }
            const Point2 end = pieces[n].back();
            const Point2 start = pieces[j].front();
            if (std::hypot(end.x - start.x, end.y - start.y) <= 1e-6) {
                pieces[n].insert(pieces[n].end(), pieces[j].begin() + 1, pieces[j].end());
                pieces[j].clear();
            }
        }
    }
    std::erase_if(pieces, [&](const Polyline& piece) {
        if (piece.size() < 2) {
            return true;
        }
        double length = 0.0;
        for (std::size_t k = 1; k < piece.size(); ++k) {
            length += std::hypot(piece[k].x - piece[k - 1].x, piece[k].y - piece[k - 1].y);
        }
        return length < 0.05 * load;
    });
    return pieces;
}

bool strictlyInsideRegion(const RingList& paths, Point2 point)
{
    bool inside = false;
    for (const Ring& path : paths) {
        if (path.size() >= 3 && locatePoint(path, point) == PointPlace::Inside) {
            inside = !inside;
        }
    }
    return inside;
}

Result<Toolpath> adaptive(const Tool& tool, const AdaptiveOptions& options, const Heights& heights,
                          const Feeds& feeds, const Linking& linking, double tolerance,
                          AdaptiveReport* report)
{
    const double diameter = tool.diameter;
    if (!(diameter > 0.0)) {
        return Error{"The tool has no diameter."};
    }
    if (options.boundaries.empty()) {
        return Error{"Pick the area to clear (a floor, a closed region or its outline)."};
    }
    const double radius = diameter / 2.0;
    const double load = options.optimalLoad > 0.0 ? options.optimalLoad : 0.15 * diameter;
    const double planTolerance = std::max(0.02 * load, tolerance);
    if (load > radius + 1e-9) {
        return Error{"The optimal load is more than half the tool's diameter."};
    }
    const RingList united = uniteRings(closedRings(options.boundaries), FillRule::EvenOdd);
    // The tool centre keeps the radius and the allowance from the walls: one offset whose rounds
    // around sharp corners are chords that stay outside that distance (their points lie on the
    // true round, a little farther out, and no chord cuts in more than the arc tolerance).
    const double fine = std::max(tolerance, 0.001);
    const double keep = radius + std::max(0.0, options.allowance);
    const RingList centres = roundBy(united, -(keep + fine / 2.0), fine / 4.0);
    if (centres.empty()) {
        return Error{"The tool is too big for the area (" + units::formatFixed(diameter, 6) + " mm)."};
    }
    const auto levels = depthLevels(heights.top, heights.bottom + options.floorAllowance, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    AdaptiveReport local;
    AdaptiveReport& out = report ? *report : local;
    const RegionTree tree = clipToTree(ClipOperation::Union, centres, {}, FillRule::NonZero);
    std::vector<AreaPlan> plans;
    bool nested = false;
    for (const std::size_t root : tree.roots) {
        RingList area{tree.nodes[root].ring};
        for (const std::size_t hole : tree.nodes[root].children) {
            area.push_back(tree.nodes[hole].ring);
            nested = nested || !tree.nodes[hole].children.empty();
        }
        Result<AreaPlan> plan =
            planArea(area, radius, load, planTolerance, fine, options.climb, linking, out);
        if (!plan) {
            return Error{plan.error()};
        }
        plans.push_back(std::move(plan).value());
    }
    if (nested) {
        out.notes.emplace_back(
            "An area inside an island isn't cleared: clear it with an operation of its own.");
    }
    const double angle = entryAngle(linking.rampAngle);
    const WallIndex walls = buildWallIndex(united);
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    for (const AreaPlan& plan : plans) {
        for (double z : *levels) {
            if (evaluationTimeIsUp()) {
                return Error{kToolpathTooLong};
            }
            appendRetract(path, heights);
            if (auto entered = appendEntry(path, plan, z, diameter, angle, options.climb, heights, feeds);
                !entered) {
                return Error{entered.error()};
            }
            RingList clear = roundBy({circlePath(plan.start, plan.helixRadius, tolerance)}, 0.001, 0.0);
            const RingList* region = &clear;
            for (const PlannedCut& cut : plan.cuts) {
                const Point2 c0 = cut.points.front();
                if (linkAllowed(path, c0, z, load, *region, walls, keep)) {
                    path.emplace_back(lineMove(MoveRole::Link, c0.x, c0.y, z, feeds.feed));
                } else {
                    appendRetract(path, heights);
                    path.emplace_back(rapidMove(c0.x, c0.y, heights.retract));
                    path.emplace_back(lineMove(MoveRole::Plunge, c0.x, c0.y, z, feeds.plungeFeed));
                }
                if (cut.wall) {
                    // Along the wall an arc may bulge out of the region by no more than the
                    // region's own margin.
                    appendFittedPath(path, cut.points, z, feeds.feed, MoveRole::Cut, fine / 4.0, fine / 4.0);
                } else {
                    appendFittedPath(path, cut.points, z, feeds.feed, MoveRole::Cut, tolerance);
                }
                region = cut.safe.get();
            }
        }
    }
    appendRetract(path, heights);
    closeFrame(path, heights);
    return path;
}

}  // namespace cad::cam
