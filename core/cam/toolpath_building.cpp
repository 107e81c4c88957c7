// The shared toolpath steps: rapids, retracts, fitted polylines, depth levels, ramps, laps, the
// toolpath frame and pointed tool geometry.
#include "core/cam/toolpath_building.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/cam/polygon_clipping.h"

namespace cad::cam {

Move rapidMove(double x, double y, double z)
{
    Move move;
    move.kind = MoveKind::Rapid;
    move.role = MoveRole::Rapid;
    move.x = x;
    move.y = y;
    move.z = z;
    return move;
}

Move lineMove(MoveRole role, double x, double y, double z, double feed)
{
    Move move;
    move.role = role;
    move.x = x;
    move.y = y;
    move.z = z;
    move.feed = feed;
    return move;
}

Move arcMove(bool counterClockwise, MoveRole role, double x, double y, double z, double cx, double cy,
             double feed)
{
    Move move = lineMove(role, x, y, z, feed);
    move.kind = counterClockwise ? MoveKind::CounterClockwiseArc : MoveKind::ClockwiseArc;
    move.cx = cx;
    move.cy = cy;
    move.cz = z;
    return move;
}

Point3 lastPosition(const Toolpath& toolpath, const Heights& heights)
{
    if (const Move* move = lastMove(toolpath)) {
        return {move->x, move->y, move->z};
    }
    return {0.0, 0.0, heights.clearance};
}

void appendRetract(Toolpath& toolpath, const Heights& heights)
{
    const Point3 at = lastPosition(toolpath, heights);
    if (at.z < heights.retract - 1e-9) {
        toolpath.emplace_back(rapidMove(at.x, at.y, heights.retract));
    }
}

void appendRapidAbove(Toolpath& toolpath, Point2 point, const Heights& heights)
{
    toolpath.emplace_back(rapidMove(point.x, point.y, heights.retract));
}

namespace {

/// Which side of the start direction `u` a vector lies on, counting angles from `u` in the
/// direction of travel: 0 for [0, π), 1 for [π, 2π).
int halfTurn(double ux, double uy, double vx, double vy)
{
    const double cross = ux * vy - uy * vx;
    const double dot = ux * vx + uy * vy;
    return (cross > 0.0 || (cross == 0.0 && dot > 0.0)) ? 0 : 1;
}

/// Whether the polyline from point i to point j fits one arc about (cx, cy) of radius R within
/// `tolerance` and `bulge`: every point within `tolerance` of the circle, every step turning the
/// way of the first, the arc between each two points no farther than `bulge` beyond the straight
/// piece between them, and less than a full turn (2π - 0.05) in all. Angles are compared by cross
/// and dot products; one arc tangent is taken for the total. `ccw` tells the direction when it
/// fits. Coordinates are relative to point i.
bool fitsArc(const Polyline& points, std::size_t i, std::size_t j, double cx, double cy, double radius,
             double tolerance, double bulge, bool& ccw)
{
    const Point2 origin = points[i];
    const double low = std::max(0.0, radius - tolerance);
    const double low2 = low * low;
    const double high2 = (radius + tolerance) * (radius + tolerance);
    // The arc between two points bulges beyond the straight piece joining them by at most R - h,
    // h being the centre's distance from that piece's line: it must keep h >= R - bulge.
    const double near = std::max(0.0, radius - bulge);
    const double near2 = near * near;
    // The start direction, and the sense (+1 counter-clockwise) taken from the first step.
    const double ux = -cx;
    const double uy = -cy;
    double px = ux;
    double py = uy;
    int sense = 0;
    int previousHalf = 0;
    for (std::size_t k = i; k <= j; ++k) {
        const double vx = points[k].x - origin.x - cx;
        const double vy = points[k].y - origin.y - cy;
        const double d2 = vx * vx + vy * vy;
        if (d2 < low2 || d2 > high2) {
            return false;
        }
        if (k == i) {
            continue;
        }
        const double cross = px * vy - py * vx;
        const int sign = cross > 0.0 ? 1 : -1;
        if (sense == 0) {
            sense = sign;
        } else if (sign != sense) {
            return false;
        }
        // h = |cross| / chord, whichever side of the piece the wall lies on.
        const double chordX = vx - px;
        const double chordY = vy - py;
        if (cross * cross < near2 * (chordX * chordX + chordY * chordY)) {
            return false;
        }
        // Counting angles from the start in the direction of travel, they must never fall back
        // into the first half turn once past it: that would mean passing the start again. Within
        // a half turn they grow, since every step turns the same way by less than π.
        const int half = halfTurn(ux, sense > 0 ? uy : -uy, vx, sense > 0 ? vy : -vy);
        if (half < previousHalf) {
            return false;
        }
        previousHalf = half;
        px = vx;
        py = vy;
    }
    ccw = sense > 0;
    // Never past the first half turn: the sweep is under π.
    if (previousHalf == 0) {
        return true;
    }
    // The whole sweep, from the start direction to the last point.
    const double endX = px;
    const double endY = sense > 0 ? py : -py;
    const double startY = sense > 0 ? uy : -uy;
    double sweep = std::atan2(ux * endY - startY * endX, ux * endX + startY * endY);
    if (sweep < 0.0) {
        sweep += 2.0 * std::numbers::pi;
    }
    return sweep <= 2.0 * std::numbers::pi - 0.05;
}

/// The share of the tolerance a straight move over several points may stray from them: a chain of
/// short moves along one line becomes one move, but a long straight edge does not take in the
/// first points of the curve after it, which would leave a step up to the tolerance along the
/// whole edge.
constexpr double kStraightShare = 0.1;

/// The farthest point j after i that one straight move from point i reaches while every point
/// between lies within `tolerance` of it: the directions from point i that pass each point closely
/// enough narrow with every point (an interval of angles from the first direction), and the points
/// must keep going away from point i (never back by more than `tolerance`). At least i + 1.
std::size_t farthestLine(const Polyline& points, std::size_t i, double tolerance)
{
    const Point2 origin = points[i];
    double ux = 0.0;  // the first direction that counts, once a point lies beyond the tolerance
    double uy = 0.0;
    double low = -std::numbers::pi;
    double high = std::numbers::pi;
    double reach = 0.0;  // the farthest point so far from point i
    std::size_t farthest = i + 1;
    for (std::size_t j = i + 1; j < points.size(); ++j) {
        const double vx = points[j].x - origin.x;
        const double vy = points[j].y - origin.y;
        const double distance = std::hypot(vx, vy);
        if (distance < reach - tolerance) {
            break;  // turning back along the line
        }
        if (distance <= tolerance) {
            // Within the tolerance of point i: any direction passes it.
            farthest = j;
            continue;
        }
        if (ux == 0.0 && uy == 0.0) {
            ux = vx / distance;
            uy = vy / distance;
        }
        const double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        if (j == i + 1 || (angle >= low && angle <= high)) {
            farthest = j;
        }
        const double spread = std::asin(tolerance / distance);
        low = std::max(low, angle - spread);
        high = std::min(high, angle + spread);
        reach = std::max(reach, distance);
        if (low > high) {
            break;
        }
    }
    return farthest;
}

}  // namespace

void appendFittedPath(Toolpath& toolpath, const Polyline& points, double z, double feed, MoveRole role,
                      double tolerance)
{
    appendFittedPath(toolpath, points, z, feed, role, tolerance, tolerance);
}

void appendFittedPath(Toolpath& toolpath, const Polyline& points, double z, double feed, MoveRole role,
                      double tolerance, double bulge)
{
    const std::size_t count = points.size();
    if (count < 2) {
        return;
    }
    std::size_t i = 0;
    while (i + 1 < count) {
        std::size_t arcEnd = 0;
        double arcX = 0.0;
        double arcY = 0.0;
        bool arcCcw = false;
        for (std::size_t j = i + 3; j < count && j <= i + 600; ++j) {
            const std::size_t m = (i + j) / 2;
            // The circle through points i, m and j, relative to point i.
            const double xm = points[m].x - points[i].x;
            const double ym = points[m].y - points[i].y;
            const double xj = points[j].x - points[i].x;
            const double yj = points[j].y - points[i].y;
            const double d = 2.0 * (xm * yj - xj * ym);
            if (std::abs(d) < 1e-12) {
                break;
            }
            const double m2 = xm * xm + ym * ym;
            const double j2 = xj * xj + yj * yj;
            const double cx = (m2 * yj - j2 * ym) / d;
            const double cy = (j2 * xm - m2 * xj) / d;
            const double radius = std::hypot(cx, cy);
            if (radius > 10000.0) {
                break;
            }
            bool ccw = false;
            if (!fitsArc(points, i, j, cx, cy, radius, tolerance, bulge, ccw)) {
                break;
            }
            arcEnd = j;
            arcX = points[i].x + cx;
            arcY = points[i].y + cy;
            arcCcw = ccw;
        }
        // One straight move over every point it passes closely; it wins where it reaches as far.
        const std::size_t lineEnd = farthestLine(points, i, kStraightShare * tolerance);
        if (arcEnd > lineEnd) {
            toolpath.emplace_back(
                arcMove(arcCcw, role, points[arcEnd].x, points[arcEnd].y, z, arcX, arcY, feed));
            i = arcEnd;
        } else {
            toolpath.emplace_back(lineMove(role, points[lineEnd].x, points[lineEnd].y, z, feed));
            i = lineEnd;
        }
    }
}

Result<std::vector<double>> depthLevels(double top, double bottom, double stepdown)
{
    if (top <= bottom || stepdown <= 0.0) {
        return std::vector<double>{bottom};
    }
    const double n = std::max(1.0, std::ceil((top - bottom) / stepdown - 1e-9));
    if (!(n <= kMaxRepetitions)) {
        return Error{"The stepdown is too small: the cut would need more than 10000 depth levels."};
    }
    const auto count = static_cast<int>(n);
    std::vector<double> levels;
    levels.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k < count; ++k) {
        levels.push_back(top - k * (top - bottom) / count);
    }
    levels.push_back(bottom);
    return levels;
}

double entryAngle(double degrees)
{
    return degrees >= 0.5 ? std::min(degrees, 45.0) : 0.5;
}

RampEnd rampAlongRing(Toolpath& toolpath, const Ring& ring, double z0, double z1, double angle, double feed)
{
    if (ring.empty()) {
        return {0, Point2{}, false};
    }
    const double a = entryAngle(angle);
    const double run = (z0 - z1) / std::tan(a * std::numbers::pi / 180.0);
    const auto rampMove = [&](Point2 point, double z) {
        toolpath.emplace_back(lineMove(MoveRole::Entry, point.x, point.y, z, feed));
    };
    const std::size_t count = ring.size();
    // A ring without length gives the ramp nothing to walk along.
    double perimeter = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        perimeter += std::hypot(ring[(k + 1) % count].x - ring[k].x, ring[(k + 1) % count].y - ring[k].y);
    }
    if (!(perimeter > 1e-12)) {
        return {0, ring.front(), false};
    }
    double walked = 0.0;
    for (std::size_t step = 0; step < 100000; ++step) {
        const std::size_t k = step % count;
        const Point2 from = ring[k];
        const Point2 to = ring[(k + 1) % count];
        const double edge = std::hypot(to.x - from.x, to.y - from.y);
        const double after = walked + edge;
        if (after < run - 1e-9) {
            rampMove(to, z0 - (z0 - z1) * after / run);
            walked = after;
            continue;
        }
        const double t = edge < 1e-12 ? 1.0 : std::clamp((run - walked) / edge, 0.0, 1.0);
        const Point2 end{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
        rampMove(end, z1);
        return {k, end, true};
    }
    return {0, ring.front(), false};
}

Polyline lapFrom(const Ring& ring, std::size_t edge, Point2 point)
{
    Polyline lap;
    const std::size_t count = ring.size();
    lap.reserve(count + 2);
    lap.push_back(point);
    for (std::size_t k = 1; k <= count; ++k) {
        lap.push_back(ring[(edge + k) % count]);
    }
    lap.push_back(point);
    return lap;
}

void closeFrame(Toolpath& toolpath, const Heights& heights)
{
    if (toolpath.empty()) {
        return;
    }
    if (auto* opening = std::get_if<Move>(&toolpath.front())) {
        for (std::size_t k = 1; k < toolpath.size(); ++k) {
            if (const auto* move = std::get_if<Move>(&toolpath[k])) {
                opening->x = move->x;
                opening->y = move->y;
                break;
            }
        }
    }
    const Move* last = lastMove(toolpath);
    toolpath.emplace_back(rapidMove(last ? last->x : 0.0, last ? last->y : 0.0, heights.clearance));
}

double vanishingDepth(const RingList& rings, double reach)
{
    double lo = 0.0;
    double hi = reach;
    for (int step = 0; step < 40; ++step) {
        const double mid = (lo + hi) / 2.0;
        const RingList shrunk =
            offsetPaths(rings, -mid, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 4.0, 0.0});
        if (!shrunk.empty() && std::abs(totalArea(shrunk)) > 1e-9) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

bool survivesInset(const RingList& rings, double depth)
{
    double lowX = std::numeric_limits<double>::infinity();
    double lowY = lowX;
    double highX = -lowX;
    double highY = -lowX;
    for (const Ring& ring : rings) {
        for (const Point2& p : ring) {
            lowX = std::min(lowX, p.x);
            lowY = std::min(lowY, p.y);
            highX = std::max(highX, p.x);
            highY = std::max(highY, p.y);
        }
    }
    // No circle wider than the box fits inside: deeper insets are empty without trying.
    if (!(2.0 * depth < std::min(highX - lowX, highY - lowY))) {
        return false;
    }
    const RingList inset =
        offsetPaths(rings, -depth, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 4.0, 0.0});
    return !inset.empty() && std::abs(totalArea(inset)) > 1e-9;
}

PointedToolGeometry pointedToolGeometry(const Tool& tool)
{
    PointedToolGeometry geometry;
    if (tool.tipAngle > 0.0 && tool.tipAngle < 180.0) {
        geometry.halfAngle = tool.tipAngle / 2.0;
        geometry.valid = true;
    } else if (tool.taperAngle > 0.0 && tool.taperAngle < 90.0) {
        geometry.halfAngle = tool.taperAngle;
        geometry.valid = true;
    }
    geometry.tipRadius = std::max(0.0, tool.tipDiameter / 2.0);
    return geometry;
}

}  // namespace cad::cam
