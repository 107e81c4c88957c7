// The shared toolpath steps: depth levels, polylines fitted with arcs, retracts, ramps along rings,
// laps, the toolpath frame, ring geometry and pointed tool geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {
namespace {

Polyline circlePoints(std::size_t count, double radius, double sweep)
{
    Polyline points;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = sweep * static_cast<double>(i) / static_cast<double>(count - 1);
        points.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return points;
}

std::vector<Move> moves(const Toolpath& path)
{
    std::vector<Move> out;
    for (const ToolpathStep& step : path) {
        out.push_back(std::get<Move>(step));
    }
    return out;
}

TEST(DepthLevels, EqualStepsEndingAtTheBottom)
{
    struct Case {
        double top, bottom, stepdown;
        std::vector<double> levels;
    };
    const std::vector<Case> cases{
        {10, 0, 3, {7.5, 5, 2.5, 0}},
        {10, 0, 2.5, {7.5, 5, 2.5, 0}},
        {10, 0, 0, {0}},
        {0, 5, 1, {5}},
        {0, -9.5, 3, {-2.375, -4.75, -7.125, -9.5}},
        {0, -9.5, 4.75, {-4.75, -9.5}},
    };
    for (const Case& c : cases) {
        const auto levels = depthLevels(c.top, c.bottom, c.stepdown);
        ASSERT_TRUE(levels.ok());
        ASSERT_EQ(levels->size(), c.levels.size()) << c.top << " " << c.bottom << " " << c.stepdown;
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_NEAR((*levels)[i], c.levels[i], 1e-12);
        }
        EXPECT_EQ(levels->back(), c.bottom);
    }
    // A stepdown so small it would need more than ten thousand levels is refused, not allocated.
    EXPECT_EQ(depthLevels(10, 0, 1e-9).error(),
              "The stepdown is too small: the cut would need more than 10000 depth levels.");
    EXPECT_EQ(depthLevels(10, 0, 0.001)->size(), 10000u);
    EXPECT_FALSE(depthLevels(10, 0, 0.00099).ok());
}

TEST(FittedPaths, ArcsWhereThePointsLieOnACircle)
{
    // A closed lap of 73 points (72 segments, each bulging 0.0029 from its chord): one arc over 71
    // segments, one line for the last.
    Polyline lap = circlePoints(73, 3.0, 2 * std::numbers::pi);
    lap.back() = lap.front();
    Toolpath path;
    appendFittedPath(path, lap, -2.0, 500.0, MoveRole::Cut, 0.005);
    const std::vector<Move> fitted = moves(path);
    ASSERT_EQ(fitted.size(), 2u);
    EXPECT_EQ(fitted[0].kind, MoveKind::CounterClockwiseArc);
    EXPECT_NEAR(fitted[0].x, lap[71].x, 1e-12);
    EXPECT_NEAR(fitted[0].cx, 0.0, 1e-9);
    EXPECT_NEAR(fitted[0].cy, 0.0, 1e-9);
    EXPECT_EQ(fitted[0].cz, -2.0);
    EXPECT_EQ(fitted[0].z, -2.0);
    EXPECT_EQ(fitted[0].feed, 500.0);
    EXPECT_EQ(fitted[1].kind, MoveKind::Line);
    EXPECT_EQ(fitted[1].role, MoveRole::Cut);

    // Clockwise points give a clockwise arc.
    Polyline reversed(lap.rbegin(), lap.rend());
    path.clear();
    appendFittedPath(path, reversed, 0.0, 1.0, MoveRole::Cut, 0.005);
    EXPECT_EQ(moves(path)[0].kind, MoveKind::ClockwiseArc);

    // Too flat (radius 20000), straight, or too few points: lines only. Points along one line are
    // one move; along the flat arc a line takes in each point it passes within 0.0005 (a tenth of the
    // tolerance): its 4.08 mm chords bulge 0.0001, two of them 0.0004, three 0.0009.
    struct Flat {
        Polyline points;
        std::size_t lines;
    };
    for (const Flat& flat :
         {Flat{circlePoints(50, 20000.0, 0.01), 25},
          Flat{Polyline{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1}, Flat{circlePoints(3, 10.0, 1.0), 2}}) {
        path.clear();
        appendFittedPath(path, flat.points, 0.0, 1.0, MoveRole::Cut, 0.005);
        ASSERT_EQ(path.size(), flat.lines);
        for (const Move& move : moves(path)) {
            EXPECT_EQ(move.kind, MoveKind::Line);
        }
        EXPECT_EQ(moves(path).back().x, flat.points.back().x);
    }
    path.clear();
    appendFittedPath(path, {{1, 1}}, 0.0, 1.0, MoveRole::Cut, 0.005);
    appendFittedPath(path, {}, 0.0, 1.0, MoveRole::Cut, 0.005);
    EXPECT_TRUE(path.empty());

    // A gentle arc of 1000 points: arcs of at most 600 segments.
    const Polyline gentle = circlePoints(1000, 500.0, 1.0);
    path.clear();
    appendFittedPath(path, gentle, 0.0, 1.0, MoveRole::Cut, 0.005);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(moves(path)[0].x, gentle[600].x);
    EXPECT_EQ(moves(path)[1].x, gentle[999].x);
}

TEST(FittedPaths, PointsOffTheCircleOrTurningBackBreakTheArc)
{
    Polyline points = circlePoints(20, 3.0, std::numbers::pi / 2);
    points[10].x += 0.02;  // beyond the tolerance
    Toolpath path;
    appendFittedPath(path, points, 0.0, 1.0, MoveRole::Cut, 0.005);
    EXPECT_GT(path.size(), 2u);
    // A zigzag through points of a circle turns both ways: no arc spans it.
    const Polyline circle = circlePoints(10, 10.0, std::numbers::pi / 2);
    const Polyline zigzag{circle[0], circle[2], circle[1], circle[3], circle[4]};
    path.clear();
    appendFittedPath(path, zigzag, 0.0, 1.0, MoveRole::Cut, 0.005);
    EXPECT_EQ(path.size(), 4u);
}

/// The distance from `p` to the segment from `a` to `b`.
double segmentDistance(Point2 p, Point2 a, Point2 b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

/// Points along a fitted move from `from`, at most `step` apart, both ends included.
std::vector<Point2> movePoints(Point2 from, const Move& move, double step)
{
    std::vector<Point2> out;
    if (move.kind == MoveKind::Line) {
        const int n =
            std::max(1, static_cast<int>(std::ceil(std::hypot(move.x - from.x, move.y - from.y) / step)));
        for (int k = 0; k <= n; ++k) {
            out.push_back({from.x + (move.x - from.x) * k / n, from.y + (move.y - from.y) * k / n});
        }
        return out;
    }
    const double radius = std::hypot(from.x - move.cx, from.y - move.cy);
    const double a0 = std::atan2(from.y - move.cy, from.x - move.cx);
    double sweep = std::atan2(move.y - move.cy, move.x - move.cx) - a0;
    const bool ccw = move.kind == MoveKind::CounterClockwiseArc;
    while (ccw ? sweep <= 0 : sweep >= 0) {
        sweep += ccw ? 2 * std::numbers::pi : -2 * std::numbers::pi;
    }
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) * radius / step)));
    for (int k = 0; k <= n; ++k) {
        const double a = a0 + sweep * k / n;
        out.push_back({move.cx + radius * std::cos(a), move.cy + radius * std::sin(a)});
    }
    return out;
}

// Every move a polyline is fitted with, arc or line, stays within the tolerance of the points it
// replaces and of the straight pieces between them, on both sides: measured by sampling the moves,
// apart from how the fitting decides. A 75.8 mm arc over a 4.3 mm chord, whose points lie on it but
// one of whose pieces is 3.4 mm long (the arc bulges 0.019 beyond that piece), must not be one arc.
TEST(FittedPaths, NoMoveStraysFromItsPointsByMoreThanTheTolerance)
{
    const double tolerance = 0.005;
    std::vector<Polyline> cases;
    const auto onCircle = [](double radius, const std::vector<double>& angles) {
        Polyline points;
        for (const double a : angles) {
            points.push_back({radius * std::cos(a), radius * std::sin(a) - radius});
        }
        return points;
    };
    const double r = 75.8;
    cases.push_back(onCircle(r, {0, 0.45 / r, 3.85 / r, 4.3 / r}));
    std::mt19937 random(17);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int c = 0; c < 40; ++c) {
        const double radius = std::pow(10.0, uniform(-0.3, 3.7));
        const int count = 4 + static_cast<int>(uniform(0, 40));
        Polyline points;
        double angle = 0;
        for (int k = 0; k < count; ++k) {
            const double noise = uniform(-0.95, 0.95) * tolerance;
            points.push_back({(radius + noise) * std::cos(angle), (radius + noise) * std::sin(angle)});
            angle += std::min(uniform(0.02, 3.0) / radius, 0.3);
        }
        if (c % 4 == 0) {  // a straight lead-in before the curve, along its tangent
            const Point2 first = points.front();
            points.insert(points.begin(), {first.x, first.y - uniform(0.5, 8.0)});
        }
        cases.push_back(points);
    }
    std::size_t arcs = 0;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const Polyline& points = cases[c];
        Toolpath path;
        appendFittedPath(path, points, 0.0, 1.0, MoveRole::Cut, tolerance);
        std::size_t at = 0;  // the point the move starts at
        for (const Move& move : moves(path)) {
            std::size_t end = at + 1;
            while (end < points.size() && (points[end].x != move.x || points[end].y != move.y)) {
                ++end;
            }
            ASSERT_LT(end, points.size()) << "a move ends off the points";
            const std::vector<Point2> along = movePoints(points[at], move, 0.002);
            double farthest = 0;
            for (const Point2& p : along) {
                double nearest = 1e300;
                for (std::size_t k = at; k < end; ++k) {
                    nearest = std::min(nearest, segmentDistance(p, points[k], points[k + 1]));
                }
                farthest = std::max(farthest, nearest);
            }
            for (std::size_t k = at; k <= end; ++k) {
                double nearest = 1e300;
                for (std::size_t q = 0; q + 1 < along.size(); ++q) {
                    nearest = std::min(nearest, segmentDistance(points[k], along[q], along[q + 1]));
                }
                farthest = std::max(farthest, nearest);
            }
            EXPECT_LE(farthest, tolerance + 1e-6)
                << (move.kind == MoveKind::Line ? "line" : "arc") << " over points " << at << " to " << end;
            arcs += move.kind == MoveKind::Line ? 0 : 1;
            at = end;
        }
        EXPECT_EQ(at, points.size() - 1);
    }
    EXPECT_GT(arcs, cases.size());  // most curves are still fitted with arcs
}

TEST(ToolpathSteps, RetractsRapidsAndTheFrame)
{
    Heights heights;
    heights.clearance = 30;
    heights.retract = 5;
    Toolpath path;
    appendRetract(path, heights);  // the assumed height of an empty path is the clearance
    EXPECT_TRUE(path.empty());
    path.emplace_back(rapidMove(0, 0, heights.clearance));
    Move cut;
    cut.x = 4;
    cut.y = 6;
    cut.z = -1;
    path.emplace_back(cut);
    appendRetract(path, heights);
    appendRetract(path, heights);  // already at the retract height: nothing more
    ASSERT_EQ(path.size(), 3u);
    EXPECT_EQ(std::get<Move>(path[2]), rapidMove(4, 6, 5));
    appendRapidAbove(path, {7, 8}, heights);
    EXPECT_EQ(std::get<Move>(path.back()), rapidMove(7, 8, 5));
    closeFrame(path, heights);
    EXPECT_EQ(std::get<Move>(path.front()), rapidMove(4, 6, 30));
    EXPECT_EQ(std::get<Move>(path.back()), rapidMove(7, 8, 30));
    EXPECT_EQ(std::get<Move>(path.back()).role, MoveRole::Rapid);
}

TEST(RampAlongRing, AngleIsClampedAndLongDropsGoRoundAgain)
{
    const Ring ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        double angle;
        double expectedDegrees;
    };
    for (const Case c : {Case{60, 45}, Case{0.1, 0.5}, Case{120, 45}, Case{-3, 0.5}}) {
        Toolpath path;
        const RampEnd end = rampAlongRing(path, ring, 0.0, -1.0, c.angle, 300.0);
        const double run = 1.0 / std::tan(c.expectedDegrees * std::numbers::pi / 180.0);
        EXPECT_TRUE(end.reachedDepth);
        EXPECT_EQ(end.edge, static_cast<std::size_t>(std::fmod(run, 40.0) / 10.0)) << c.angle;
        const Move last = std::get<Move>(path.back());
        EXPECT_EQ(last.z, -1.0);
        EXPECT_EQ(last.role, MoveRole::Entry);
        EXPECT_EQ(last.feed, 300.0);
        EXPECT_EQ(path.size(), static_cast<std::size_t>(std::floor(run / 10.0)) + 1) << c.angle;
    }
    Toolpath path;
    EXPECT_FALSE(rampAlongRing(path, {{1, 1}, {1, 1}, {1, 1}}, 0, -1, 2, 1).reachedDepth);
    EXPECT_TRUE(path.empty());
    const Polyline lap = lapFrom(ring, 1, {10, 5});
    EXPECT_EQ(lap, (Polyline{{10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}}));
}

TEST(RingGeometry, MeasuresOrientsAndRotates)
{
    const Ring ring{{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    EXPECT_EQ(ringArea(ring), 8.0);
    EXPECT_EQ(ringArea({}), 0.0);
    EXPECT_EQ(ringPerimeter(ring), 12.0);
    EXPECT_EQ(ringCentroid(ring), (Point2{2, 1}));
    EXPECT_EQ(ringCentroid({{3, 3}, {4, 4}, {5, 5}}), (Point2{3, 3}));
    EXPECT_EQ(distanceToRing(ring, {2, 5}), 3.0);
    EXPECT_EQ(distanceToRing(ring, {2, 1}), 1.0);
    EXPECT_EQ(distanceToRing({}, {0, 0}), 1.7976931348623157e308);
    EXPECT_LT(ringArea(orientRing(ring, false)), 0.0);
    EXPECT_EQ(orientRing(ring, true), ring);
    const Ring collinear{{0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(orientRing(collinear, true), (Ring{{2, 0}, {1, 0}, {0, 0}}));
    EXPECT_EQ(startRingNear(ring, {2, -1}), (Ring{{0, 0}, {4, 0}, {4, 2}, {0, 2}}));  // a tie: the earlier
    EXPECT_EQ(startRingNear(ring, {5, 3}), (Ring{{4, 2}, {0, 2}, {0, 0}, {4, 0}}));
    EXPECT_EQ(pointAlongRing(ring, 1.0), (Point2{0, 0}));
    EXPECT_EQ(pointAlongRing(ring, 2.5), (Point2{4, 2}));
    EXPECT_EQ(pointAlongRing(ring, -0.3), (Point2{0, 0}));
    EXPECT_EQ(pointAlongRing(ring, 0.25), (Point2{3, 0}));
    EXPECT_EQ(closedRings({ring, {{0, 0}, {1, 1}}, {}}), RingList{ring});
    EXPECT_TRUE(containsPoint(ring, {1, 1}));
    EXPECT_FALSE(containsPoint(ring, {5, 1}));
    EXPECT_FALSE(containsPoint({}, {0, 0}));
    EXPECT_FALSE(insideRegion({ring, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}}, {1, 1}));
    EXPECT_TRUE(insideRegion({ring, {{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}}, {3, 1}));
}

TEST(PointedTools, HalfAngleFromTipOrTaper)
{
    Tool tool;
    tool.tipAngle = 90;
    EXPECT_EQ(pointedToolGeometry(tool).halfAngle, 45.0);
    EXPECT_TRUE(pointedToolGeometry(tool).valid);
    tool.tipAngle = 180;
    tool.taperAngle = 30;
    EXPECT_EQ(pointedToolGeometry(tool).halfAngle, 30.0);
    tool.tipAngle = 0;
    tool.taperAngle = 0;
    EXPECT_FALSE(pointedToolGeometry(tool).valid);
    tool.tipDiameter = -1;
    EXPECT_EQ(pointedToolGeometry(tool).tipRadius, 0.0);
    tool.tipDiameter = 0.4;
    EXPECT_DOUBLE_EQ(pointedToolGeometry(tool).tipRadius, 0.2);
}

}  // namespace
}  // namespace cad::cam
