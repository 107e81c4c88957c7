// The entity a drawing step gives, against values worked out by hand: the line's pull onto the
// axes, typed values, rectangles from a corner and the centre, polygons and their sides, arcs
// through three points and about a centre, splines and slots.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "app/sketcher/step_geometry.h"

namespace cad::ui {
namespace {

constexpr double kTight = 1e-9;

StepState state(SketchTool tool, std::vector<gp_Pnt2d> points, std::map<std::string, double> typed = {},
                std::optional<bool> snapped = false)
{
    StepState s;
    s.tool = tool;
    s.points = std::move(points);
    s.typed = std::move(typed);
    s.cursorSnapped = snapped;
    return s;
}

sketch::Line lineOf(const std::optional<sketch::Geometry>& geometry)
{
    EXPECT_TRUE(geometry && std::holds_alternative<sketch::Line>(*geometry));
    return geometry && std::holds_alternative<sketch::Line>(*geometry) ? std::get<sketch::Line>(*geometry)
                                                                       : sketch::Line{};
}

struct LineCase {
    const char* name;
    gp_Pnt2d cursor;
    std::map<std::string, double> typed;
    std::optional<bool> snapped;
    gp_Pnt2d end;
};

TEST(StepGeometry, LineEndsFromTheCursorTypedValuesAndTheAxisPull)
{
    // From (0, 0). 10.002 x cos(1.1458 deg) = 10 exactly: the foot of (10, 0.2) on the X axis.
    const double deg3 = 3.0 * std::numbers::pi / 180.0;
    const LineCase cases[] = {
        {"1.15 deg unsnapped pulls onto X", {10.0, 0.2}, {}, false, {10.0, 0.0}},
        {"no cursor snap pulls too", {10.0, 0.2}, {}, std::nullopt, {10.0, 0.0}},
        {"2.29 deg stays at the cursor", {10.0, 0.4}, {}, false, {10.0, 0.4}},
        {"snapped to a point is never bent", {10.0, 0.2}, {}, true, {10.0, 0.2}},
        {"near -Y pulls onto -Y", {0.3, -20.0}, {}, false, {0.0, -20.0}},
        {"near 180 pulls onto -X", {-30.0, 0.5}, {}, false, {-30.0, 0.0}},
        {"3 deg from X keeps its angle",
         {std::cos(deg3) * 10.0, std::sin(deg3) * 10.0},
         {},
         false,
         {std::cos(deg3) * 10.0, std::sin(deg3) * 10.0}},
        {"typed length along the cursor's axis",
         {7.0, 0.1},
         {{"length", 25.0}},
         false,
         {25.0 * std::cos(std::atan2(0.1, 7.0)), 0.0}},
        {"typed length is taken absolute", {0.0, 9.0}, {{"length", -4.0}}, false, {0.0, 4.0}},
        {"typed angle of 1 deg is kept",
         {5.0, 5.0},
         {{"angle", 1.0}},
         false,
         {std::hypot(5.0, 5.0) * std::cos(std::numbers::pi / 180.0),
          std::hypot(5.0, 5.0) * std::sin(std::numbers::pi / 180.0)}},
        {"typed length and angle", {1.0, 1.0}, {{"length", 2.0}, {"angle", 90.0}}, false, {0.0, 2.0}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const sketch::Line line =
            lineOf(stepGeometry(state(SketchTool::Line, {{0.0, 0.0}}, c.typed, c.snapped), c.cursor));
        EXPECT_NEAR(line.start.X(), 0.0, kTight);
        EXPECT_NEAR(line.start.Y(), 0.0, kTight);
        EXPECT_NEAR(line.end.X(), c.end.X(), 1e-9);
        EXPECT_NEAR(line.end.Y(), c.end.Y(), 1e-9);
    }
}

TEST(StepGeometry, NothingBeforeTheFirstPointOrForToolsThatDrawNothing)
{
    EXPECT_FALSE(stepGeometry(state(SketchTool::Line, {}), {1.0, 1.0}));
    EXPECT_FALSE(stepGeometry(state(SketchTool::Select, {{0.0, 0.0}}), {1.0, 1.0}));
    EXPECT_FALSE(stepGeometry(state(SketchTool::Text, {{0.0, 0.0}}), {1.0, 1.0}));
    EXPECT_FALSE(stepGeometry(state(SketchTool::Trim, {{0.0, 0.0}}), {1.0, 1.0}));
}

struct RectangleCase {
    const char* name;
    SketchTool tool;
    gp_Pnt2d cursor;
    std::map<std::string, double> typed;
    sketch::Rectangle expected;
};

TEST(StepGeometry, RectanglesFromACornerOrTheCentre)
{
    const RectangleCase cases[] = {
        {"corner to cursor", SketchTool::Rectangle, {25.0, 15.0}, {}, {5.0, 5.0, 20.0, 10.0}},
        {"cursor below left", SketchTool::Rectangle, {1.0, 2.0}, {}, {1.0, 2.0, 4.0, 3.0}},
        {"typed width goes the cursor's way",
         SketchTool::Rectangle,
         {0.0, 9.0},
         {{"width", 20.0}},
         {-15.0, 5.0, 20.0, 4.0}},
        {"typed -20 is 20 wide to the right",
         SketchTool::Rectangle,
         {6.0, 9.0},
         {{"width", -20.0}},
         {5.0, 5.0, 20.0, 4.0}},
        {"typed width on the corner's column goes right",
         SketchTool::Rectangle,
         {5.0, 9.0},
         {{"width", 3.0}},
         {5.0, 5.0, 3.0, 4.0}},
        {"typed height", SketchTool::Rectangle, {8.0, 0.0}, {{"height", 2.0}}, {5.0, 3.0, 3.0, 2.0}},
        {"centre to cursor", SketchTool::CenterRectangle, {8.0, 3.0}, {}, {2.0, 3.0, 6.0, 4.0}},
        {"centre with typed sizes",
         SketchTool::CenterRectangle,
         {100.0, 100.0},
         {{"width", -10.0}, {"height", 4.0}},
         {0.0, 3.0, 10.0, 4.0}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StepState s = state(c.tool, {{5.0, 5.0}}, c.typed);
        const std::optional<sketch::Geometry> geometry = stepGeometry(s, c.cursor);
        ASSERT_TRUE(geometry && std::holds_alternative<sketch::Rectangle>(*geometry));
        const auto& r = std::get<sketch::Rectangle>(*geometry);
        EXPECT_NEAR(r.x, c.expected.x, kTight);
        EXPECT_NEAR(r.y, c.expected.y, kTight);
        EXPECT_NEAR(r.width, c.expected.width, kTight);
        EXPECT_NEAR(r.height, c.expected.height, kTight);
    }
}

TEST(StepGeometry, CirclesAndPolygons)
{
    const auto circle =
        std::get<sketch::Circle>(*stepGeometry(state(SketchTool::Circle, {{1.0, 1.0}}), {4.0, 5.0}));
    EXPECT_NEAR(circle.radius, 5.0, kTight);
    const auto typed = std::get<sketch::Circle>(
        *stepGeometry(state(SketchTool::Circle, {{1.0, 1.0}}, {{"diameter", -12.0}}), {4.0, 5.0}));
    EXPECT_NEAR(typed.radius, 6.0, kTight);

    struct SidesCase {
        double typed;
        int sides;
    };
    // Sides outside 3 to 1000 leave the polygon's own; inside they are rounded.
    for (const SidesCase c :
         {SidesCase{2.4, 6}, {1001.0, 6}, {5.5, 6}, {4.4, 4}, {3.0, 3}, {1000.0, 1000}, {2.0, 6}}) {
        SCOPED_TRACE(c.typed);
        const auto polygon = std::get<sketch::Polygon>(
            *stepGeometry(state(SketchTool::Polygon, {{0.0, 0.0}}, {{"sides", c.typed}}), {0.0, 3.0}));
        EXPECT_EQ(polygon.sides, c.sides);
        EXPECT_NEAR(polygon.radius, 3.0, kTight);
        EXPECT_NEAR(polygon.rotation, 90.0, kTight);
    }
    // 20 across the flats of a hexagon: circumradius 20 / (2 cos 30 deg) = 11.547...
    const auto hexagon = std::get<sketch::Polygon>(*stepGeometry(
        state(SketchTool::Polygon, {{0.0, 0.0}}, {{"across_flats", 20.0}, {"angle", 15.0}}), {5.0, 0.0}));
    EXPECT_NEAR(hexagon.radius, 20.0 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(hexagon.rotation, 15.0, kTight);
}

TEST(StepGeometry, ArcsThroughThreePointsAndAboutACentre)
{
    // Start (10, 0), end (-10, 0): through (0, 10) counter-clockwise 180, through (0, -10) clockwise.
    const StepState arc = state(SketchTool::Arc, {{10.0, 0.0}, {-10.0, 0.0}});
    const auto up = std::get<sketch::Arc>(*stepGeometry(arc, {0.0, 10.0}));
    EXPECT_NEAR(up.center.X(), 0.0, kTight);
    EXPECT_NEAR(up.radius, 10.0, kTight);
    EXPECT_NEAR(up.startAngle, 0.0, kTight);
    EXPECT_NEAR(up.sweepAngle, 180.0, kTight);
    const auto down = std::get<sketch::Arc>(*stepGeometry(arc, {0.0, -10.0}));
    EXPECT_NEAR(down.sweepAngle, -180.0, kTight);
    // Collinear: the line from the first to the second clicked point.
    const sketch::Line straight = lineOf(stepGeometry(arc, {3.0, 0.0}));
    EXPECT_NEAR(straight.start.X(), 10.0, kTight);
    EXPECT_NEAR(straight.end.X(), -10.0, kTight);
    // One point: the chord being placed.
    EXPECT_NEAR(lineOf(stepGeometry(state(SketchTool::Arc, {{1.0, 1.0}}), {4.0, 5.0})).end.Y(), 5.0, kTight);

    const sketch::Line radius =
        lineOf(stepGeometry(state(SketchTool::CenterArc, {{0.0, 0.0}}, {{"radius", 5.0}}), {0.0, 30.0}));
    EXPECT_NEAR(radius.end.X(), 0.0, kTight);
    EXPECT_NEAR(radius.end.Y(), 5.0, kTight);
    StepState centre = state(SketchTool::CenterArc, {{0.0, 0.0}, {0.0, 4.0}});
    centre.arcSweep = -45.0;
    const auto swept = std::get<sketch::Arc>(*stepGeometry(centre, {9.0, 9.0}));
    EXPECT_NEAR(swept.radius, 4.0, kTight);
    EXPECT_NEAR(swept.startAngle, 90.0, kTight);
    EXPECT_NEAR(swept.sweepAngle, -45.0, kTight);
    centre.typed = {{"sweep", 120.0}};
    EXPECT_NEAR(std::get<sketch::Arc>(*stepGeometry(centre, {9.0, 9.0})).sweepAngle, 120.0, kTight);
}

TEST(StepGeometry, SplinesAndSlots)
{
    const auto one =
        std::get<sketch::Spline>(*stepGeometry(state(SketchTool::Spline, {{1.0, 1.0}}), {1.0, 1.0}));
    EXPECT_EQ(one.points.size(), 1u);
    lineOf(stepGeometry(state(SketchTool::Spline, {{0.0, 0.0}, {1.0, 1.0}}), {1.0, 1.0}));
    const auto three = std::get<sketch::Spline>(
        *stepGeometry(state(SketchTool::Spline, {{0.0, 0.0}, {1.0, 1.0}}), {2.0, 0.0}));
    EXPECT_EQ(three.points.size(), 3u);
    EXPECT_FALSE(three.closed);

    // The second centre: no pull onto the axes.
    const sketch::Line centres = lineOf(stepGeometry(state(SketchTool::Slot, {{0.0, 0.0}}), {10.0, 0.2}));
    EXPECT_NEAR(centres.end.Y(), 0.2, kTight);
    const auto slot = std::get<sketch::Slot>(
        *stepGeometry(state(SketchTool::Slot, {{0.0, 0.0}, {10.0, 0.0}}), {4.0, -3.0}));
    EXPECT_NEAR(slot.width, 6.0, kTight);
    const auto same =
        std::get<sketch::Slot>(*stepGeometry(state(SketchTool::Slot, {{2.0, 2.0}, {2.0, 2.0}}), {5.0, 6.0}));
    EXPECT_NEAR(same.width, 10.0, kTight);
}

TEST(StepGeometry, PointsBeforeBuildByTool)
{
    EXPECT_EQ(pointsBeforeBuild(SketchTool::Line), 1);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::CenterRectangle), 1);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::Slot), 2);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::CenterArc), 2);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::Spline), -1);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::Point), 0);
    EXPECT_EQ(pointsBeforeBuild(SketchTool::Select), 0);
}

}  // namespace
}  // namespace cad::ui
