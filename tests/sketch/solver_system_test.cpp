// Parameter blocks, the solver system's scale, points from parameters, and the residual equations
// of every constraint kind with pins and a drag.
#include <gtest/gtest.h>

#include <cmath>

#include "core/sketch/solver_system.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::circle;
using testing::constraint;
using testing::line;
using testing::near2d;
using testing::point;

TEST(SolverSystem, ParameterBlocksRoundTrip)
{
    Spline spline;
    spline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 2), gp_Pnt2d(3, 1)};
    spline.closed = true;
    Text text;
    text.text = "Hi";
    text.height = 7;
    text.position = gp_Pnt2d(2, 3);
    const std::vector<Geometry> geometries = {
        Line{gp_Pnt2d(1, 2), gp_Pnt2d(3, 4)},
        Circle{gp_Pnt2d(1, 2), 3},
        Rectangle{1, 2, 3, 4},
        Point{gp_Pnt2d(5, 6)},
        Arc{gp_Pnt2d(1, 2), 3, 45, -120},
        Polygon{gp_Pnt2d(1, 2), 3, 7, 15},
        spline,
        Slot{gp_Pnt2d(0, 0), gp_Pnt2d(4, 0), 2},
        text,
    };
    const int counts[] = {4, 3, 4, 2, 5, 4, 6, 5, 2};
    for (std::size_t k = 0; k < geometries.size(); ++k) {
        SCOPED_TRACE(std::string(entityKindName(geometries[k])));
        std::vector<double> block;
        appendParameters(geometries[k], block);
        ASSERT_EQ(static_cast<int>(block.size()), counts[k]);
        EXPECT_EQ(parameterCount(geometries[k]), counts[k]);
        const Geometry back = geometryFromParameters(block, geometries[k]);
        ASSERT_EQ(back.index(), geometries[k].index());
        EXPECT_EQ(keyPoints(back).size(), keyPoints(geometries[k]).size());
        for (std::size_t i = 0; i < keyPoints(back).size(); ++i) {
            EXPECT_TRUE(near2d(keyPoints(back)[i], keyPoints(geometries[k])[i].X(),
                               keyPoints(geometries[k])[i].Y(), 1e-12));
        }
    }
    std::vector<double> arcBlock;
    appendParameters(geometries[4], arcBlock);
    EXPECT_DOUBLE_EQ(arcBlock[3], kPi / 4);
    EXPECT_DOUBLE_EQ(arcBlock[4], -kPi * 120 / 180);
    const Geometry polygon = geometryFromParameters(std::vector<double>{0, 0, 1, kPi / 2}, geometries[5]);
    EXPECT_EQ(std::get<Polygon>(polygon).sides, 7);
    EXPECT_DOUBLE_EQ(std::get<Polygon>(polygon).rotation, 90.0);
    const Geometry movedText = geometryFromParameters(std::vector<double>{9, 8}, text);
    EXPECT_EQ(std::get<Text>(movedText).text, "Hi");
    EXPECT_EQ(std::get<Text>(movedText).height, 7);
    EXPECT_TRUE(near2d(std::get<Text>(movedText).position, 9, 8));
    EXPECT_TRUE(std::get<Spline>(geometryFromParameters(std::vector<double>(6, 1.0), spline)).closed);
}

TEST(SolverSystem, OffsetsAndScale)
{
    const std::vector<Entity> lone = {circle("Circle1", 0, 0, 250)};
    EXPECT_EQ(SolverSystem(lone).scale, 1.0);
    const std::vector<Entity> sketch = {circle("Circle1", 0, 0, 2), line("Line1", 100, 100, 300, 400),
                                        point("Point1", -1, -1)};
    const SolverSystem system(sketch);
    EXPECT_EQ(system.offsets, (std::vector<std::int32_t>{0, 3, 7, 9}));
    EXPECT_EQ(system.size(), 9);
    EXPECT_EQ(system.blockSize(1), 4);
    EXPECT_DOUBLE_EQ(system.scale, std::hypot(301.0, 401.0));
    EXPECT_TRUE(system.rows.empty());
}

TEST(SolverSystem, ArcEndsFollowTheirAngles)
{
    const std::vector<Entity> sketch = {{"Arc1", Arc{gp_Pnt2d(1, 1), 2, 0, 90}}};
    const SolverSystem system(sketch);
    std::vector<double> x = system.start;
    const ResolvedRef start{RefKind::Point, 0, 1};
    const ResolvedRef end{RefKind::Point, 0, 2};
    EXPECT_TRUE(near2d(evalPoint(system, start, x), 3, 1, 1e-12));
    EXPECT_TRUE(near2d(evalPoint(system, end, x), 1, 3, 1e-12));
    x[3] = kPi / 2;  // start angle: both ends turn
    EXPECT_TRUE(near2d(evalPoint(system, start, x), 1, 3, 1e-12));
    EXPECT_TRUE(near2d(evalPoint(system, end, x), -1, 1, 1e-12));
    x[4] = kPi;  // sweep: only the end moves
    EXPECT_TRUE(near2d(evalPoint(system, start, x), 1, 3, 1e-12));
    EXPECT_TRUE(near2d(evalPoint(system, end, x), 1, -1, 1e-12));
}

TEST(SolverSystem, LinesOfSidesEdgesAndAxes)
{
    const std::vector<Entity> sketch = {{"R", Rectangle{1, 2, 4, 3}},
                                        {"P", Polygon{gp_Pnt2d(0, 0), 2, 4, 0}}};
    const SolverSystem system(sketch);
    const auto check = [&](ResolvedRef ref, double x1, double y1, double x2, double y2) {
        const auto [a, b] = evalLine(system, ref, system.start);
        EXPECT_TRUE(near2d(a, x1, y1, 1e-12));
        EXPECT_TRUE(near2d(b, x2, y2, 1e-12));
    };
    check({RefKind::Line, 0, 0}, 1, 2, 5, 2);   // bottom
    check({RefKind::Line, 0, 1}, 5, 2, 5, 5);   // right
    check({RefKind::Line, 0, 2}, 1, 5, 5, 5);   // top, left to right
    check({RefKind::Line, 0, 3}, 1, 2, 1, 5);   // left, bottom to top
    check({RefKind::Line, 1, 3}, 0, -2, 2, 0);  // last edge closes the polygon
    check({RefKind::Line, kXAxisEntity, 0}, 0, 0, 1, 0);
    check({RefKind::Line, kYAxisEntity, 0}, 0, 0, 0, 1);
    EXPECT_TRUE(near2d(evalPoint(system, {RefKind::Point, 0, 4}, system.start), 3, 3.5));
    EXPECT_TRUE(near2d(evalPoint(system, {RefKind::Point, 1, -1}, system.start), 0, 0));
    EXPECT_TRUE(near2d(evalPoint(system, {RefKind::Point, kOriginEntity, 0}, system.start), 0, 0));
}

/// The residuals of one constraint over the entities, and the scale of their system.
std::vector<double> rowResiduals(const std::vector<Entity>& entities, const Constraint& c,
                                 double* scale = nullptr)
{
    SolverSystem system(entities);
    const std::vector<Constraint> list = {c};
    const Result<void> built = buildRows(system, list);
    EXPECT_TRUE(built.ok()) << built.error();
    std::vector<double> out;
    residuals(system, PinSet{}, system.start, out);
    if (scale != nullptr) {
        *scale = system.scale;
    }
    return out;
}

TEST(ConstraintEquations, ResidualsOfEveryKind)
{
    using K = ConstraintKind;
    const Entity l1 = line("L1", 0, 0, 10, 0);
    const double r2 = std::sqrt(0.5);
    struct Case {
        const char* label;
        std::vector<Entity> entities;
        Constraint constraint;
        std::vector<double> expected;  // entries marked kS are multiplied by the system's scale
        std::vector<bool> scaled = {};
    };
    const std::vector<Case> cases = {
        {"coincident points",
         {l1, line("L2", 10, 1, 20, 1)},
         constraint(K::Coincident, {"L1.end", "L2.start"}),
         {0, -1}},
        {"point on line", {l1, point("P", 5, 2)}, constraint(K::Coincident, {"P", "L1"}), {2}},
        {"point on circle",
         {circle("C", 0, 0, 3), point("P", 5, 0)},
         constraint(K::Coincident, {"C", "P"}),
         {2}},
        {"horizontal line", {line("L", 0, 0, 10, 2)}, constraint(K::Horizontal, {"L"}), {-2}},
        {"vertical points", {point("P", 1, 0), point("Q", 3, 5)}, constraint(K::Vertical, {"P", "Q"}), {-2}},
        {"parallel", {l1, line("L2", 0, 0, 0, 10)}, constraint(K::Parallel, {"L1", "L2"}), {1}, {true}},
        {"perpendicular", {l1, line("L2", 0, 0, 0, 10)}, constraint(K::Perpendicular, {"L1", "L2"}), {0}},
        {"parallel degenerate", {l1, line("L2", 3, 3, 3, 3)}, constraint(K::Parallel, {"L1", "L2"}), {0}},
        {"collinear", {l1, line("L2", 20, 3, 30, 3)}, constraint(K::Collinear, {"L1", "L2"}), {0, 3}},
        {"equal lines", {l1, line("L2", 0, 0, 3, 4)}, constraint(K::Equal, {"L1", "L2"}), {5}},
        {"equal circles",
         {circle("C1", 0, 0, 3), {"A", Arc{gp_Pnt2d(0, 0), 1, 0, 90}}},
         constraint(K::Equal, {"C1", "A"}),
         {2}},
        {"concentric",
         {circle("C1", 1, 2, 1), circle("C2", 4, 6, 1)},
         constraint(K::Concentric, {"C1", "C2"}),
         {-3, -4}},
        {"midpoint", {l1, point("P", 5, 1)}, constraint(K::Midpoint, {"L1", "P"}), {0, 1}},
        {"tangent outside",
         {circle("C1", 0, 0, 1), circle("C2", 5, 0, 2)},
         constraint(K::Tangent, {"C1", "C2"}, 0, {1}),
         {2}},
        {"tangent inside",
         {circle("C1", 0, 0, 1), circle("C2", 5, 0, 2)},
         constraint(K::Tangent, {"C1", "C2"}, 0, {-1}),
         {4}},
        {"tangent right of line",
         {l1, circle("C", 5, -3, 3)},
         constraint(K::Tangent, {"L1", "C"}, 0, {-1}),
         {0}},
        {"tangent wrong side",
         {l1, circle("C", 5, -3, 3)},
         constraint(K::Tangent, {"C", "L1"}, 0, {1}),
         {-6}},
        {"tangent at arc end",
         {l1, {"A", Arc{gp_Pnt2d(10, 2), 2, 180, 90}}},
         constraint(K::Tangent, {"L1", "A"}, 0, {1, 2}),
         {0}},
        {"tangent at arc end, off",
         {l1, {"A", Arc{gp_Pnt2d(10, 2), 2, 0, -45}}},
         constraint(K::Tangent, {"A", "L1"}, 0, {1, 2}),
         {r2},
         {true}},
        {"symmetric",
         {point("P1", -1, 3), point("P2", 1, 4)},
         constraint(K::Symmetric, {"P1", "P2", "YAxis"}),
         {0, 1}},
        {"equal distance",
         {point("P1", 3, 4), point("P2", 0, 6)},
         constraint(K::EqualDistance, {"Origin", "P1", "P2"}),
         {-1}},
        {"equal offset",
         {l1, line("L2", 0, 2, 10, 2), circle("C1", 0, 0, 3), circle("C2", 9, 9, 1)},
         constraint(K::EqualOffset, {"L1", "L2", "C1", "C2"}, 0, {-1, 1}),
         {0}},
        {"inline", {l1, point("P", 5, 1)}, constraint(K::Inline, {"L1.start", "L1.end", "P"}), {1}},
        {"distance points", {point("P", 3, 4)}, constraint(K::Distance, {"Origin", "P"}, 4), {1}},
        {"distance point line", {l1, point("P", 5, 2)}, constraint(K::Distance, {"P", "L1"}, 2, {1}), {0}},
        {"distance lines",
         {l1, line("L2", 0, 2, 10, 2)},
         constraint(K::Distance, {"L1", "L2"}, 3, {1}),
         {-1}},
        {"horizontal distance",
         {point("P", -4, 0)},
         constraint(K::HorizontalDistance, {"Origin", "P"}, 4, {-1}),
         {0}},
        {"vertical distance",
         {point("P", 0, 3)},
         constraint(K::VerticalDistance, {"Origin", "P"}, 2, {1}),
         {1}},
        {"length", {l1}, constraint(K::Length, {"L1"}, 8), {2}},
        {"radius", {circle("C", 0, 0, 3)}, constraint(K::Radius, {"C"}, 3), {0}},
        {"diameter", {circle("C", 0, 0, 3)}, constraint(K::Diameter, {"C"}, 5), {1}},
        {"angle", {l1, line("L2", 0, 0, 0, 10)}, constraint(K::Angle, {"L1", "L2"}, 90, {1}), {0}},
        {"angle off",
         {l1, line("L2", 0, 0, 0, 10)},
         constraint(K::Angle, {"L1", "L2"}, 60, {1}),
         {kPi / 6},
         {true}},
        {"angle clockwise",
         {l1, line("L2", 0, 0, 0, -10)},
         constraint(K::Angle, {"L1", "L2"}, 90, {-1}),
         {0}},
        {"angle 180, +pi", {l1, line("L2", 0, 0, -10, 0)}, constraint(K::Angle, {"L1", "L2"}, 180, {1}), {0}},
        {"angle 180, -pi",
         {l1, line("L2", 0, 0, -10, -1e-299)},
         constraint(K::Angle, {"L1", "L2"}, 180, {1}),
         {0}},
        {"fix point", {point("P", 1, 2)}, constraint(K::Fix, {"P"}, 0, {1, 5}), {0, -3}},
        {"fix side",
         {{"R", Rectangle{1, 2, 4, 3}}},
         constraint(K::Fix, {"R.top"}, 0, {1, 2, 4, 2}),
         {0, 0, 0, 1}},
        {"fix arc weighs angles",
         {{"A", Arc{gp_Pnt2d(0, 0), 2, 90, 90}}},
         constraint(K::Fix, {"A"}, 0, {0, 0, 2, kPi / 2 - 0.25, kPi / 2}),
         {0, 0, 0, 0.25, 0},
         {false, false, false, true, false}},
        {"fix origin", {}, constraint(K::Fix, {"Origin"}, 0, {0, 0}), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        double scale = 0;
        const std::vector<double> r = rowResiduals(c.entities, c.constraint, &scale);
        ASSERT_EQ(r.size(), c.expected.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double factor = i < c.scaled.size() && c.scaled[i] ? scale : 1.0;
            EXPECT_NEAR(r[i], c.expected[i] * factor, 1e-9) << i;
        }
    }
}

TEST(ConstraintEquations, PinsFollowRowsAndTheDragComesLast)
{
    const std::vector<Entity> sketch = {line("L1", 0, 0, 10, 0), point("P", 3, 4)};
    SolverSystem system(sketch);
    const std::vector<Constraint> list = {constraint(ConstraintKind::Length, {"L1"}, 4),
                                          constraint(ConstraintKind::Horizontal, {"L1.start", "P"})};
    ASSERT_TRUE(buildRows(system, list).ok());
    PinSet pins;
    pins.pinned = {5, 0};
    pins.dragging = true;
    pins.drag = {RefKind::Point, 0, 1};
    pins.targetX = 7;
    pins.targetY = 1;
    std::vector<double> x = system.start;
    x[5] = 6;
    x[0] = 0.5;
    std::vector<double> out;
    residuals(system, pins, x, out);
    EXPECT_EQ(out, (std::vector<double>{5.5, -6, 2, 0.5, 3, -1}));
}

TEST(ConstraintEquations, BuildRowsReportsTheConstraint)
{
    const std::vector<Entity> sketch = {line("L1", 0, 0, 10, 0), point("P", 3, 4)};
    struct Case {
        const char* label;
        Constraint constraint;
        const char* error;
    };
    const Case cases[] = {
        {"missing entity", constraint(ConstraintKind::Length, {"L9"}, 4),
         "Length1: The sketch has no entity named 'L9'."},
        {"missing part", constraint(ConstraintKind::Coincident, {"L1.middle", "P"}),
         "Coincident1: L1.middle: no such part of a Line."},
        {"shape read from a file", constraint(ConstraintKind::Coincident, {"P"}),
         "Coincident1: coincident: coincident takes two points, or a point and a line, circle or arc."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SolverSystem system(sketch);
        const std::vector<Constraint> list = {constraint(ConstraintKind::Horizontal, {"L1"}), c.constraint};
        EXPECT_EQ(buildRows(system, list).error(), c.error);
    }
}

TEST(ConstraintEquations, StoredConstraintsWithoutTheirData)
{
    // A fixed point without its position holds where it is; a missing sign reads +1; a fix on a
    // spline that lost points compares the points it still has.
    Spline spline;
    spline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)};
    const std::vector<Entity> sketch = {
        point("P", 3, 4), line("L1", 0, 0, 10, 0), line("L2", 0, 0, 0, 10), {"S", spline}};
    EXPECT_EQ(rowResiduals(sketch, constraint(ConstraintKind::Fix, {"P"})), (std::vector<double>{0, 0}));
    EXPECT_NEAR(rowResiduals(sketch, constraint(ConstraintKind::Angle, {"L1", "L2"}, 90))[0], 0.0, 1e-12);
    EXPECT_EQ(rowResiduals(sketch, constraint(ConstraintKind::HorizontalDistance, {"Origin", "P"}, 3)),
              (std::vector<double>{0}));
    EXPECT_EQ(rowResiduals(sketch, constraint(ConstraintKind::Fix, {"S"}, 0, {0, 0, 1, 2, 5, 5})),
              (std::vector<double>{0, 0, 0, -1}));
}

}  // namespace
}  // namespace cad::sketch
