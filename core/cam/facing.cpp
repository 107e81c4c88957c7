// Facing: the spiral of rounded rings with its middle pass, and the parallel pass patterns.
#include "core/cam/facing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/cam/evaluation_clock.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {
namespace {

constexpr int kMaxSpiralRings = 10000;
constexpr const char* kTooManyRings =
    "The stepover is too small: the spiral would need more than 10000 rings; raise the stepover.";

RingList sharpOffset(const RingList& rings, double distance)
{
    return offsetPaths(rings, distance, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 4.0, 0.0});
}

/// The same for one ring, searched up to the farthest vertex from its centroid plus the
/// centroid's distance to the ring.
double vanishingDepth(const Ring& ring)
{
    const Point2 centre = ringCentroid(ring);
    const double toWall = distanceToRing(ring, centre);
    double reach = 0.0;
    for (const Point2& q : ring) {
        reach = std::max(reach, std::hypot(q.x - centre.x, q.y - centre.y) + toWall);
    }
    return vanishingDepth(closedRings(RingList{ring}), reach);
}

/// The straight pass through the middle of the innermost sharp ring, appended to `polyline`
/// nearer end first, when it is longer than the tolerance.
void appendMiddlePass(Polyline& polyline, const Ring& innermost, double tolerance)
{
    if (innermost.size() < 2) {
        return;
    }
    const double depth = vanishingDepth(innermost);
    Ring spine = innermost;
    const RingList core = sharpOffset(closedRings(RingList{innermost}), -0.999 * depth);
    if (!core.empty() && core.front().size() >= 3) {
        spine = core.front();
    }
    Point2 a = spine.front();
    Point2 b = spine.front();
    double widest = -1.0;
    for (const Point2& p : spine) {
        for (const Point2& q : spine) {
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d > widest) {
                widest = d;
                a = p;
                b = q;
            }
        }
    }
    const double span = std::hypot(b.x - a.x, b.y - a.y);
    const Point2 u = span > 1e-6 ? Point2{(b.x - a.x) / span, (b.y - a.y) / span} : Point2{1.0, 0.0};
    const Point2 m{(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
    double lowest = 0.0;
    double highest = 0.0;
    const std::size_t n = innermost.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Point2 p1 = innermost[k];
        const Point2 p2 = innermost[(k + 1) % n];
        const double den = (p2.y - p1.y) * u.x - (p2.x - p1.x) * u.y;
        if (std::abs(den) < 1e-12) {
            continue;
        }
        const double along = ((p1.x - m.x) * u.y - (p1.y - m.y) * u.x) / den;
        if (along < -1e-9 || along > 1.000000001) {
            continue;
        }
        const double lambda = ((p1.x - m.x) * (p2.y - p1.y) - (p1.y - m.y) * (p2.x - p1.x)) / den;
        lowest = std::min(lowest, lambda);
        highest = std::max(highest, lambda);
    }
    const Point2 e1{m.x + lowest * u.x, m.y + lowest * u.y};
    const Point2 e2{m.x + highest * u.x, m.y + highest * u.y};
    if (!(std::hypot(e2.x - e1.x, e2.y - e1.y) > tolerance)) {
        return;
    }
    const Point2 last = polyline.empty() ? e1 : polyline.back();
    const bool e1First = std::hypot(e1.x - last.x, e1.y - last.y) <= std::hypot(e2.x - last.x, e2.y - last.y);
    polyline.push_back(e1First ? e1 : e2);
    polyline.push_back(e1First ? e2 : e1);
}

/// The point of the edge from a to b nearest p, and its distance.
std::pair<Point2, double> nearestOnEdge(Point2 a, Point2 b, Point2 p)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double t =
        std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / std::max(dx * dx + dy * dy, 1e-18), 0.0, 1.0);
    const Point2 q{a.x + t * dx, a.y + t * dy};
    return {q, std::hypot(p.x - q.x, p.y - q.y)};
}

/// Walks along `ring` (convex, oriented and started like the ring the points come from) to the
/// point nearest `p`, from edge `edge` on; `edge` follows, so that a whole lap costs one pass.
Point2 nearestAhead(const Ring& ring, std::size_t& edge, Point2 p)
{
    const std::size_t n = ring.size();
    auto best = nearestOnEdge(ring[edge % n], ring[(edge + 1) % n], p);
    for (std::size_t step = 0; step < n && edge + 1 < 2 * n; ++step) {
        const auto next = nearestOnEdge(ring[(edge + 1) % n], ring[(edge + 2) % n], p);
        if (next.second > best.second + 1e-12) {
            break;
        }
        best = next;
        ++edge;
    }
    return best.first;
}

/// The spiral's whole polyline over `area`, outermost lap first (or reversed from the middle).
Result<Polyline> spiralPolyline(const RingList& area, double stepover, double corner,
                                const FacingOptions& options, double tolerance)
{
    // The rings go on while the sharp offset stays: refuse at once what would take too many.
    if (survivesInset(area, corner + (kMaxSpiralRings + 1.0) * stepover)) {
        return Error{kTooManyRings};
    }
    RingList rings;
    Ring innermost;
    for (int i = 0;; ++i) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        const RingList sharp = closedRings(sharpOffset(area, -(i * stepover + corner)));
        if (sharp.empty() || std::abs(totalArea(sharp)) < 1e-6) {
            break;
        }
        if (i == kMaxSpiralRings) {
            return Error{kTooManyRings};
        }
        const RingList rounded = corner > 0.0 ? closedRings(roundOffset(sharp, corner, tolerance)) : sharp;
        if (rounded.size() != 1) {
            break;
        }
        rings.push_back(rounded.front());
        innermost = sharp.front();
    }
    if (rings.empty()) {
        return Error{"The tool is too big for the area to face."};
    }
    const bool counterClockwise = options.fromCenter ? options.climb : !options.climb;
    const Point2 centre = ringCentroid(rings.front());
    const Point2 far{centre.x - 1000000.0, centre.y - 1000000.0};
    for (Ring& ring : rings) {
        ring = startRingNear(orientRing(std::move(ring), counterClockwise), far);
    }
    const double spacing = std::max(0.25, 40.0 * tolerance);
    Polyline polyline;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        std::size_t edge = 0;
        const double samples = std::floor(ringPerimeter(rings[k]) / spacing);
        const auto count = static_cast<std::size_t>(std::clamp(samples, 72.0, 1e7));
        for (std::size_t j = 0; j < count; ++j) {
            const double f = static_cast<double>(j) / static_cast<double>(count);
            const Point2 p = pointAlongRing(rings[k], f);
            if (k + 1 < rings.size()) {
                const Point2 q = nearestAhead(rings[k + 1], edge, p);
                polyline.push_back({p.x + f * (q.x - p.x), p.y + f * (q.y - p.y)});
            } else {
                polyline.push_back(p);
            }
        }
    }
    polyline.push_back(rings.back().front());
    appendMiddlePass(polyline, innermost, tolerance);
    if (options.fromCenter) {
        std::reverse(polyline.begin(), polyline.end());
    }
    return polyline;
}

/// One pass of the parallel patterns, in the direction of the angle.
struct Segment {
    Point2 start;
    Point2 end;
    double across = 0.0;
};

Result<std::vector<Segment>> parallelSegments(const RingList& area, double stepover, double radius,
                                              double degrees)
{
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    double umin = std::numeric_limits<double>::infinity();
    double umax = -umin;
    double vmin = umin;
    double vmax = -umin;
    for (const Ring& ring : area) {
        for (const Point2& p : ring) {
            const double u = c * p.x + s * p.y;
            const double v = c * p.y - s * p.x;
            umin = std::min(umin, u);
            umax = std::max(umax, u);
            vmin = std::min(vmin, v);
            vmax = std::max(vmax, v);
        }
    }
    const double passes = std::max(1.0, std::ceil((vmax - vmin - 2.0 * radius) / stepover - 1e-9) + 1.0);
    if (!(passes <= kMaxRepetitions)) {
        return Error{
            "The stepover is too small: facing would need more than 10000 passes; raise the stepover."};
    }
    std::vector<Polyline> lines;
    for (int i = 0; i < static_cast<int>(passes); ++i) {
        const double v = std::min(vmin + radius + i * stepover, vmax);
        const double u0 = umin - 1.0;
        const double u1 = umax + 1.0;
        lines.push_back({{c * u0 - s * v, s * u0 + c * v}, {c * u1 - s * v, s * u1 + c * v}});
    }
    std::vector<Segment> segments;
    for (const Polyline& piece :
         clipPaths(ClipOperation::Intersection, {}, lines, area, FillRule::NonZero).open) {
        if (piece.size() < 2) {
            continue;
        }
        Point2 a = piece.front();
        Point2 b = piece.back();
        if (c * a.x + s * a.y > c * b.x + s * b.y) {
            std::swap(a, b);
        }
        segments.push_back({a, b, c * a.y - s * a.x});
    }
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& l, const Segment& r) { return l.across < r.across; });
    if (segments.empty()) {
        return Error{"The area to face is empty."};
    }
    return segments;
}

void appendParallel(Toolpath& path, const std::vector<Segment>& segments, bool zigzag, bool climb, double z,
                    const Heights& heights, const Feeds& feeds)
{
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const bool forward = zigzag ? k % 2 == 0 : !climb;
        const Point2 from = forward ? segments[k].start : segments[k].end;
        const Point2 to = forward ? segments[k].end : segments[k].start;
        if (zigzag && k > 0) {
            path.emplace_back(lineMove(MoveRole::Link, from.x, from.y, z, feeds.feed));
        } else {
            if (k > 0) {
                appendRetract(path, heights);
            }
            path.emplace_back(rapidMove(from.x, from.y, heights.retract));
            path.emplace_back(lineMove(MoveRole::Plunge, from.x, from.y, z, feeds.plungeFeed));
        }
        path.emplace_back(lineMove(MoveRole::Cut, to.x, to.y, z, feeds.feed));
    }
    appendRetract(path, heights);
}

}  // namespace

Result<Toolpath> facing(const Tool& tool, const FacingOptions& options, const Heights& heights,
                        const Feeds& feeds, double tolerance)
{
    const double diameter = tool.diameter;
    if (!(diameter > 0.0)) {
        return Error{"The tool has no diameter."};
    }
    if (options.boundary.empty()) {
        return Error{"Facing needs the area to face (the stock's outline)."};
    }
    const double stepover = options.stepover > 0.0 ? options.stepover : 0.7 * diameter;
    if (stepover > diameter + 1e-9) {
        return Error{"The stepover is wider than the tool."};
    }
    const double radius = diameter / 2.0;
    const double edge = options.pastEdge >= 0.0 ? options.pastEdge : radius;
    const RingList area =
        roundOffset(uniteRings(closedRings(options.boundary), FillRule::EvenOdd), edge, tolerance);
    if (area.empty()) {
        return Error{"The area to face is empty."};
    }
    const auto levels = depthLevels(heights.top, heights.bottom, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    if (options.pattern == FacingPattern::Spiral) {
        const double corner = options.cornerRadius >= 0.0 ? options.cornerRadius : stepover / 2.0;
        Result<Polyline> polyline = spiralPolyline(area, stepover, corner, options, tolerance);
        if (!polyline) {
            return Error{polyline.error()};
        }
        const Point2 first = polyline->front();
        for (double z : *levels) {
            if (evaluationTimeIsUp()) {
                return Error{kToolpathTooLong};
            }
            path.emplace_back(rapidMove(first.x, first.y, heights.retract));
            path.emplace_back(lineMove(MoveRole::Plunge, first.x, first.y, z, feeds.plungeFeed));
            appendFittedPath(path, *polyline, z, feeds.feed, MoveRole::Cut, tolerance);
            appendRetract(path, heights);
        }
    } else {
        Result<std::vector<Segment>> segments = parallelSegments(area, stepover, radius, options.angle);
        if (!segments) {
            return Error{segments.error()};
        }
        for (double z : *levels) {
            appendParallel(path, *segments, options.pattern == FacingPattern::Zigzag, options.climb, z,
                           heights, feeds);
        }
    }
    closeFrame(path, heights);
    return path;
}

}  // namespace cad::cam
