// Pocket clearing by offset rings, the wall-finishing lap, and rest machining.
#include "core/cam/pocket.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/ring_tree.h"
#include "core/cam/toolpath_building.h"
#include "core/cam/wall_index.h"

namespace cad::cam {

namespace {

/// The outer rings oriented for the cutting direction (counter-clockwise when climbing), holes
/// the other way.
Ring orientForCut(const Ring& ring, bool climb)
{
    return ringArea(ring) >= 0.0 ? orientRing(ring, climb) : orientRing(ring, !climb);
}

/// Where a wall lap starting at `start` is entered and left: `lead` mm into the pocket, towards
/// the lap's centroid for an outer wall and away from it round an island, or else along the lap's
/// normal into the pocket, shortened until the point lies in the pocket clear of every wall and
/// island (the lap's own clearance, the tool radius) and the straight lead to the lap is clear
/// too; the lap's start itself when no lead is.
Point2 leadPointOf(const Ring& lap, bool outer, bool climb, double lead, const RingList& region,
                   const WallIndex& walls, double radius)
{
    const Point2 start = lap.front();
    std::vector<Point2> directions;
    const Point2 centroid = ringCentroid(lap);
    const double away = std::hypot(centroid.x - start.x, centroid.y - start.y);
    if (away > 1e-9) {
        const double sense = outer ? 1.0 : -1.0;
        directions.push_back({(centroid.x - start.x) / away * sense, (centroid.y - start.y) / away * sense});
    }
    // The pocket lies left of the lap when climbing (outer walls counter-clockwise, islands
    // clockwise), right of it otherwise: the bisector of the two edges' normals on that side.
    const Point2 next = lap[1 % lap.size()];
    const Point2 before = lap[lap.size() - 1];
    const auto leftNormal = [](Point2 from, Point2 to) {
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        return length > 1e-12 ? Point2{-(to.y - from.y) / length, (to.x - from.x) / length} : Point2{};
    };
    const Point2 n1 = leftNormal(before, start);
    const Point2 n2 = leftNormal(start, next);
    const double side = climb ? 1.0 : -1.0;
    const Point2 normal{(n1.x + n2.x) * side, (n1.y + n2.y) * side};
    const double length = std::hypot(normal.x, normal.y);
    if (length > 1e-9) {
        directions.push_back({normal.x / length, normal.y / length});
    }
    const double clearance = radius - 0.001;
    for (double reach = lead; reach >= 0.05 * radius && reach > 1e-6; reach /= 2.0) {
        for (const Point2& direction : directions) {
            const Point2 point{start.x + direction.x * reach, start.y + direction.y * reach};
            if (insideRegion(region, point) && clearOfWalls(walls, point, clearance) &&
                segmentClearOfWalls(walls, point, start, clearance)) {
                return point;
            }
        }
    }
    return start;
}

/// The wall-finishing laps at `bottom`: each wall of the region offset by the tool radius alone,
/// entered and left along a short lead into the pocket that keeps clear of every wall. The tool gets
/// over each lead through the pocket `walk` has cleared where a straight link can, else through the
/// retract height, and plunges from there.
void finishWalls(Toolpath& path, RingWalk& walk, const RingList& region, double radius,
                 const PocketOptions& options, const Heights& heights, const Feeds& feeds, double tolerance)
{
    const WallIndex& walls = walk.walls;
    for (const Ring& wall : closedRings(roundOffset(region, -radius, tolerance))) {
        const bool outer = ringArea(wall) >= 0.0;
        const Move* last = lastMove(path);
        const Ring lap =
            startRingNear(orientForCut(wall, options.climb), last ? Point2{last->x, last->y} : Point2{});
        const Point2 start = lap.front();
        const double lead = std::min(0.5 * distanceToRing(lap, ringCentroid(lap)), radius);
        const Point2 leadPoint = leadPointOf(lap, outer, options.climb, lead, region, walls, radius);
        const bool leads = std::hypot(leadPoint.x - start.x, leadPoint.y - start.y) > 1e-9;
        if (!linkThroughCleared(walk, leadPoint, entryHeight(walk))) {
            appendRetract(path, heights);
            appendRapidAbove(path, leadPoint, heights);
        }
        path.emplace_back(
            lineMove(MoveRole::Plunge, leadPoint.x, leadPoint.y, heights.bottom, feeds.plungeFeed));
        if (leads) {
            path.emplace_back(lineMove(MoveRole::Lead, start.x, start.y, heights.bottom, feeds.leadInFeed));
        }
        Polyline closed = lap;
        closed.push_back(start);
        appendFittedPath(path, closed, heights.bottom, feeds.feed, MoveRole::Cut, tolerance);
        if (leads) {
            path.emplace_back(
                lineMove(MoveRole::Lead, leadPoint.x, leadPoint.y, heights.bottom, feeds.leadOutFeed));
        }
    }
    appendRetract(path, heights);
}

}  // namespace

Result<Toolpath> pocket(const Tool& tool, const PocketOptions& options, const Heights& heights,
                        const Feeds& feeds, const Linking& linking, double tolerance)
{
    const double diameter = tool.diameter;
    if (!(diameter > 0.0)) {
        return Error{"The tool has no diameter."};
    }
    if (options.boundaries.empty()) {
        return Error{"Pick the pocket to clear (a flat floor, or a closed region)."};
    }
    const double stepover = options.stepover > 0.0 ? options.stepover : 0.4 * diameter;
    if (stepover > diameter + 1e-9) {
        return Error{"The stepover is wider than the tool."};
    }
    if (options.restDiameter > 0.0) {
        if (diameter + 1e-9 < options.restDiameter) {
            return restMachining(tool, options, heights, feeds, tolerance);
        }
        return Error{"Rest machining needs a smaller tool than the one before it."};
    }
    const RingList region = uniteRings(closedRings(options.boundaries), FillRule::EvenOdd);
    if (region.empty()) {
        return Error{"The pocket is empty."};
    }
    const double radius = diameter / 2.0;
    auto forest = buildRingTree(region, radius, options.allowance, stepover, options.climb, tolerance);
    if (!forest) {
        return Error{forest.error()};
    }
    if (forest->empty()) {
        return Error{"The tool is too big for the pocket (" + units::formatFixed(diameter, 6) + " mm)."};
    }
    const auto levels = depthLevels(heights.top, heights.bottom + options.floorAllowance, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    RingWalk walk = makeRingWalk(path, tool, options, heights, feeds, linking, region, tolerance);
    for (std::size_t level = 0; level < levels->size(); ++level) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        walk.z = (*levels)[level];
        if (level > 0) {
            walk.clearedTo = (*levels)[level - 1];
        }
        for (auto& root : *forest) {
            if (auto walked = walkRing(walk, *root); !walked) {
                return Error{walked.error()};
            }
        }
        if (level == 0 && levels->size() > 1) {
            // Every level cuts the same rings: room for them all at once, rather than growing
            // (and copying) the path level after level.
            path.reserve(path.size() * levels->size() + path.size() / 8);
        }
    }
    // Between levels, and on to the wall laps, the tool stays in the pocket: each entry reaches its
    // start through what the levels cleared where it can, and rises to the retract height where not.
    if (options.finishWalls) {
        walk.clearedTo = levels->back();
        finishWalls(path, walk, region, radius, options, heights, feeds, tolerance);
    }
    appendRetract(path, heights);
    closeFrame(path, heights);
    return path;
}

bool insideOrOnRegion(const RingList& paths, Point2 point)
{
    return insideOrOnRegion(paths, std::vector<Point2>{point}).front();
}

std::vector<bool> insideOrOnRegion(const RingList& paths, const std::vector<Point2>& points)
{
    std::vector<bool> inside(points.size(), false);
    for (const Ring& path : paths) {
        const std::vector<PointPlace> places = locatePoints(path, points);
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (places[i] != PointPlace::Outside) {
                inside[i] = !inside[i];
            }
        }
    }
    return inside;
}

}  // namespace cad::cam
