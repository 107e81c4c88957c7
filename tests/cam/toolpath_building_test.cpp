// The shared toolpath steps: depth levels, polylines fitted with arcs, retracts, ramps along rings,
// laps, the toolpath frame, ring geometry and pointed tool geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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
    // A closed lap of 73 points (72 segments): one arc over 71 segments, one line for the last.
    Polyline lap = circlePoints(73, 10.0, 2 * std::numbers::pi);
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

    // Too flat (radius 20000), straight, or too few points: lines only.
    for (const Polyline& points :
         {circlePoints(50, 20000.0, 0.01), Polyline{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
          circlePoints(3, 10.0, 1.0)}) {
        path.clear();
        appendFittedPath(path, points, 0.0, 1.0, MoveRole::Cut, 0.005);
        ASSERT_EQ(path.size(), points.size() - 1);
        for (const Move& move : moves(path)) {
            EXPECT_EQ(move.kind, MoveKind::Line);
        }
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
    Polyline points = circlePoints(20, 10.0, std::numbers::pi / 2);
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
