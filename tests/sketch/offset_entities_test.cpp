// Offset of single entities kind by kind (side, size, refusals, ties) and of chains (side, joints
// cut back or met, ties, refusals), with the geometric helpers the chain offset uses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "core/sketch/offset_entities.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

using Names = std::vector<std::string>;
using Toward = std::optional<gp_Pnt2d>;

Result<EditResult> offset(const SketchLists& s, const Names& names, double distance,
                          Toward toward = std::nullopt)
{
    return offsetEntities(s.entities, s.constraints, names, distance, toward);
}

TEST(OffsetEntities, ALineShiftsToTheSideTheSignOrThePointGives)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0)};
    const struct {
        double distance;
        Toward toward;
        double y;
    } cases[] = {
        {2, {}, 2}, {-2, {}, -2}, {2, gp_Pnt2d(5, -3), -2}, {-2, gp_Pnt2d(5, 3), 2}, {2, gp_Pnt2d(20, 0), 2}};
    for (const auto& c : cases) {
        Result<EditResult> r = offset(s, {"Line1"}, c.distance, c.toward);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->message, "Offset 1 entity.");
        EXPECT_EQ(r->added, Names{"Line2"});
        EXPECT_TRUE(r->removed.empty());
        const Line& copy = geometryIn<Line>(*r, "Line2");
        EXPECT_TRUE(near2d(copy.start, 0, c.y) && near2d(copy.end, 10, c.y)) << c.distance;
        EXPECT_EQ(describe(r->constraints), (Names{"parallel Line2 Line1", "distance Line2.start Line1"}));
        EXPECT_DOUBLE_EQ(r->constraints[1].value, 2.0);
        EXPECT_EQ(r->constraints[1].id, "Distance1");
    }
}

TEST(OffsetEntities, ClosedShapesGrowOrShrinkAndStayTied)
{
    SketchLists s;
    s.entities = {circle("Circle1", 0, 0, 5), arc("Arc1", 20, 0, 4, 30, 100),
                  rectangle("Rectangle1", 40, 0, 10, 4), polygon("Polygon1", 70, 0, 10, 6, 15),
                  slot("Slot1", 100, 0, 110, 0, 4)};
    struct Case {
        const char* name;
        double distance;
        Toward toward;
        std::function<void(const EditResult&)> check;
        Names ties;
    };
    const double cos30 = std::cos(kPi / 6.0);
    const Case cases[] = {
        {"Circle1",
         2,
         {},
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Circle>(r, "Circle2").radius, 7); },
         {"concentric Circle2 Circle1"}},
        {"Circle1",
         -2,
         {},
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Circle>(r, "Circle2").radius, 3); },
         {"concentric Circle2 Circle1"}},
        {"Circle1",
         2,
         gp_Pnt2d(1, 0),
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Circle>(r, "Circle2").radius, 3); },
         {"concentric Circle2 Circle1"}},
        {"Arc1",
         -3,
         gp_Pnt2d(40, 0),
         [](const EditResult& r) {
             const Arc& a = geometryIn<Arc>(r, "Arc2");
             EXPECT_DOUBLE_EQ(a.radius, 7);
             EXPECT_EQ(a.startAngle, 30);
             EXPECT_EQ(a.sweepAngle, 100);
         },
         {"concentric Arc2 Arc1"}},
        {"Rectangle1",
         -1.5,
         {},
         [](const EditResult& r) {
             const Rectangle& g = geometryIn<Rectangle>(r, "Rectangle2");
             EXPECT_DOUBLE_EQ(g.x, 41.5);
             EXPECT_DOUBLE_EQ(g.y, 1.5);
             EXPECT_DOUBLE_EQ(g.width, 7);
             EXPECT_DOUBLE_EQ(g.height, 1);
         },
         {}},
        // A point on the rectangle's edge counts as outside: it grows.
        {"Rectangle1",
         1,
         gp_Pnt2d(45, 4),
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Rectangle>(r, "Rectangle2").width, 12); },
         {}},
        {"Rectangle1",
         1,
         gp_Pnt2d(45, 2),
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Rectangle>(r, "Rectangle2").width, 8); },
         {}},
        {"Polygon1",
         1,
         {},
         [](const EditResult& r) {
             const Polygon& p = geometryIn<Polygon>(r, "Polygon2");
             EXPECT_NEAR(p.radius, 11.1547, 5e-5);
             EXPECT_EQ(p.sides, 6);
             EXPECT_EQ(p.rotation, 15);
         },
         {"coincident Polygon2.center Polygon1.center"}},
        // Inside the across-flats circle (apothem 8.66) it shrinks; outside it, it grows.
        {"Polygon1",
         1,
         gp_Pnt2d(78.5, 0),
         [&](const EditResult& r) {
             EXPECT_DOUBLE_EQ(geometryIn<Polygon>(r, "Polygon2").radius, 10 - 1 / cos30);
         },
         {"coincident Polygon2.center Polygon1.center"}},
        {"Polygon1",
         1,
         gp_Pnt2d(78.7, 0),
         [&](const EditResult& r) {
             EXPECT_DOUBLE_EQ(geometryIn<Polygon>(r, "Polygon2").radius, 10 + 1 / cos30);
         },
         {"coincident Polygon2.center Polygon1.center"}},
        // A point exactly on the slot's edge counts as inside: it shrinks.
        {"Slot1",
         0.5,
         gp_Pnt2d(105, 2),
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Slot>(r, "Slot2").width, 3); },
         {"coincident Slot2.start Slot1.start", "coincident Slot2.end Slot1.end"}},
        {"Slot1",
         0.5,
         gp_Pnt2d(112.5, 0),
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Slot>(r, "Slot2").width, 5); },
         {"coincident Slot2.start Slot1.start", "coincident Slot2.end Slot1.end"}},
        {"Slot1",
         -0.5,
         {},
         [](const EditResult& r) { EXPECT_DOUBLE_EQ(geometryIn<Slot>(r, "Slot2").width, 3); },
         {"coincident Slot2.start Slot1.start", "coincident Slot2.end Slot1.end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(c.distance));
        Result<EditResult> r = offset(s, {c.name}, c.distance, c.toward);
        ASSERT_TRUE(r.ok()) << r.error();
        c.check(*r);
        EXPECT_EQ(describe(r->constraints), c.ties);
        EXPECT_EQ(r->entities.size(), s.entities.size() + 1);
    }
}

TEST(OffsetEntities, RefusalsInTheirOrder)
{
    SketchLists s;
    s.entities = {
        line("Line1", 3, 3, 3, 3),   line("Line2", 0, 0, 10, 0),
        circle("Circle1", 0, 0, 1),  rectangle("Rectangle1", 0, 0, 10, 4),
        point("Point1", 1, 1),       spline("Spline1", {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1), gp_Pnt2d(2, 0)}),
        {"Text1", Text{}},           slot("Slot1", 0, 0, 10, 0, 4),
        arc("Arc1", 0, 0, 2, 0, 90), polygon("Polygon1", 0, 0, 5, 2)};
    const struct {
        Names names;
        double distance;
        Toward toward;
        const char* message;
    } cases[] = {
        {{}, 1, {}, "Choose what to offset."},
        {{"Line2"}, 1e-8, gp_Pnt2d(0, 5), "The offset distance must not be zero."},
        {{"Missing"}, 0, {}, "The offset distance must not be zero."},
        {{"Line2", "Missing"}, 1, {}, "No entity named 'Missing'."},
        {{"Line1"}, 1, {}, "Line1 has no length."},
        {{"Circle1"}, -1, {}, "Offsetting Circle1 inward by that much leaves nothing."},
        {{"Arc1"}, 2, gp_Pnt2d(0, 0), "Offsetting Arc1 inward by that much leaves nothing."},
        {{"Rectangle1"}, -2, {}, "Offsetting Rectangle1 inward by that much leaves nothing."},
        {{"Slot1"}, -2, {}, "Offsetting Slot1 inward by that much leaves nothing."},
        {{"Point1"},
         1,
         {},
         "Offset works on lines, circles, arcs, rectangles, polygons and slots (not Points yet)."},
        {{"Line2", "Spline1"},
         1,
         {},
         "Offset works on lines, circles, arcs, rectangles, polygons and slots (not Splines yet)."},
        {{"Text1"},
         1,
         {},
         "Offset works on lines, circles, arcs, rectangles, polygons and slots (not Texts yet)."},
        {{"Polygon1"}, 1, {}, "A polygon needs between 3 and 1000 sides."},
    };
    for (const auto& c : cases) {
        Result<EditResult> r = offset(s, c.names, c.distance, c.toward);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(OffsetEntities, NamesThatFormNoChainAreOffsetOneByOne)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line3", 0, 5, 10, 5), circle("Circle1", 30, 0, 2)};
    s.entities.back().construction = true;
    Result<EditResult> r = offset(s, {"Line1", "Line3", "Circle1", "Line1"}, 1);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Offset 4 entities.");
    // A name given twice is offset twice; copies take the first free numbers in order.
    EXPECT_EQ(r->added, (Names{"Line2", "Line4", "Circle2", "Line5"}));
    EXPECT_TRUE(geometryIn<Circle>(*r, "Circle2").radius == 3 &&
                testing::entityIn(*r, "Circle2").construction);
    EXPECT_FALSE(testing::entityIn(*r, "Line2").construction);
    EXPECT_EQ(describe(r->constraints),
              (Names{"parallel Line2 Line1", "distance Line2.start Line1", "parallel Line4 Line3",
                     "distance Line4.start Line3", "concentric Circle2 Circle1", "parallel Line5 Line1",
                     "distance Line5.start Line1"}));
}

/// A counter-clockwise square 0..10 of four lines, the second and fourth drawn against the travel.
SketchLists squareLists()
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 10, 10, 0), line("Line3", 10, 10, 0, 10),
                  line("Line4", 0, 0, 0, 10)};
    return s;
}

TEST(OffsetChain, ASquareIsOffsetAsOneOutline)
{
    const SketchLists s = squareLists();
    const Names all{"Line1", "Line2", "Line3", "Line4"};
    // Left of a counter-clockwise travel is inside; a negative distance or a point outside goes out.
    const struct {
        double distance;
        Toward toward;
        double lo;
        double hi;
    } cases[] = {{1, {}, 1, 9}, {-1, {}, -1, 11}, {1, gp_Pnt2d(20, 5), -1, 11}, {-1, gp_Pnt2d(5, 4), 1, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        Result<EditResult> r = offset(s, {"Line1", "Line3", "Line2", "Line4"}, c.distance, c.toward);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->message, "Offset a chain of 4 curves.");
        // The chain runs Line1, Line2, Line3, Line4 from the first name, whatever the order after it.
        EXPECT_EQ(r->added, (Names{"Line5", "Line6", "Line7", "Line8"}));
        const Line& bottom = geometryIn<Line>(*r, "Line5");
        const Line& right = geometryIn<Line>(*r, "Line6");
        const Line& top = geometryIn<Line>(*r, "Line7");
        const Line& left = geometryIn<Line>(*r, "Line8");
        EXPECT_TRUE(near2d(bottom.start, c.lo, c.lo, 1e-9) && near2d(bottom.end, c.hi, c.lo, 1e-9));
        EXPECT_TRUE(near2d(right.start, c.hi, c.lo, 1e-9) && near2d(right.end, c.hi, c.hi, 1e-9));
        EXPECT_TRUE(near2d(top.start, c.hi, c.hi, 1e-9) && near2d(top.end, c.lo, c.hi, 1e-9));
        EXPECT_TRUE(near2d(left.start, c.lo, c.hi, 1e-9) && near2d(left.end, c.lo, c.lo, 1e-9));
    }
    Result<EditResult> r = offset(s, all, 1);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(
        describe(r->constraints),
        (Names{"parallel Line5 Line1", "parallel Line6 Line2", "parallel Line7 Line3", "parallel Line8 Line4",
               "distance Line5.start Line1", "equal_offset Line6 Line2 Line5 Line1",
               "equal_offset Line7 Line3 Line5 Line1", "equal_offset Line8 Line4 Line5 Line1",
               "coincident Line5.end Line6.start", "coincident Line6.end Line7.start",
               "coincident Line7.end Line8.start", "coincident Line8.end Line5.start"}));
    EXPECT_DOUBLE_EQ(r->constraints[4].value, 1.0);
    EXPECT_EQ(r->constraints[11].id, "Coincident4");
}

TEST(OffsetChain, AJointWhereCurvesContinueSmoothlyIsTiedThroughTheArcCentre)
{
    SketchLists s;
    s.entities = {line("Line1", -10, 5, 0, 5), arc("Arc1", 0, 0, 5, 90, -90)};
    Result<EditResult> r = offset(s, {"Line1", "Arc1"}, 2);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Offset a chain of 2 curves.");
    const Line& copy = geometryIn<Line>(*r, "Line2");
    EXPECT_TRUE(near2d(copy.start, -10, 7) && near2d(copy.end, 0, 7));
    const Arc& around = geometryIn<Arc>(*r, "Arc2");
    EXPECT_NEAR(around.radius, 7, 1e-12);
    EXPECT_NEAR(around.startAngle, 90, 1e-9);
    EXPECT_NEAR(around.sweepAngle, -90, 1e-9);
    EXPECT_EQ(describe(r->constraints),
              (Names{"parallel Line2 Line1", "concentric Arc2 Arc1", "distance Line2.start Line1",
                     "equal_offset Arc2 Arc1 Line2 Line1", "inline Arc1.center Line1.end Line2.end",
                     "inline Arc1.center Line1.end Arc2.start"}));
    EXPECT_EQ(countKind(r->constraints, ConstraintKind::Coincident), 0);

    // All arcs: no distance, the first arc carries the equal offsets.
    SketchLists circle2;
    circle2.entities = {arc("Arc1", 0, 0, 5, 0, 180), arc("Arc2", 0, 0, 5, 180, 180)};
    r = offset(circle2, {"Arc1", "Arc2"}, 1);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_DOUBLE_EQ(geometryIn<Arc>(*r, "Arc3").radius, 4);
    EXPECT_EQ(countKind(r->constraints, ConstraintKind::Distance), 0);
    EXPECT_EQ(countOf(r->constraints, "equal_offset Arc4 Arc2 Arc3 Arc1"), 1);
}

TEST(OffsetChain, RefusalsOfTheChain)
{
    SketchLists u;  // two parallel lines joined by a short arc
    u.entities = {line("Line1", 0, 0, 10, 0), arc("Arc1", 10, 1, 1, -90, 180), line("Line2", 10, 2, 0, 2)};
    SketchLists step;  // a short riser between two runs
    step.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 2), line("Line3", 10, 2, 0, 2)};
    SketchLists corner;  // a line and an arc leaving it upward at a right angle
    corner.entities = {line("Line1", 0, 0, 10, 0), arc("Arc1", 12, 0, 2, 180, -90)};
    SketchLists dot;  // a line of no length inside the chain
    dot.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 0), line("Line3", 10, 0, 20, 5)};
    const struct {
        const SketchLists& sketch;
        Names names;
        double distance;
        Toward toward;
        const char* message;
    } cases[] = {
        {u, {"Line1", "Arc1", "Line2"}, 1e-8, {}, "The offset distance must not be zero."},
        {u,
         {"Line1", "Arc1", "Line2"},
         1.5,
         gp_Pnt2d(10, 1),
         "Offsetting Arc1 that far inward leaves nothing."},
        {u, {"Line1", "Arc1", "Line2"}, 1, {}, "Offsetting Arc1 that far inward leaves nothing."},
        {step, {"Line1", "Line2", "Line3"}, 1.5, {}, "Offsetting Line2 that far turns it inside out."},
        {corner, {"Line1", "Arc1"}, -1.5, {}, "The offset copies of Line1 and Arc1 don't meet."},
        {dot, {"Line1", "Line2", "Line3"}, 1, {}, "Line2 has no length."},
    };
    for (const auto& c : cases) {
        Result<EditResult> r = offset(c.sketch, c.names, c.distance, c.toward);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
    // Inward by less than the arc's radius the U works, its arc copy shrinking.
    Result<EditResult> r = offset(u, {"Line1", "Arc1", "Line2"}, 0.5);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_DOUBLE_EQ(geometryIn<Arc>(*r, "Arc2").radius, 0.5);
}

TEST(OffsetChain, ACopyArcCutToASliverPassesHereButIsNoValidEntity)
{
    // A line running into a 1 degree arc at a right angle; offset toward the centre by t, the
    // line's copy crosses the arc's copy 5e-7 degrees before the arc's end. The chain offset only
    // refuses sweeps below 1e-9, so it makes the sliver; the entity check refuses it.
    const double a = toRadians(1.0 - 5e-7);
    const double t = 10 * std::sin(a) / (1 + std::sin(a));
    SketchLists s;
    s.entities = {line("Line1", 2, 0, 10, 0), arc("Arc1", 0, 0, 10, 0, 1)};
    Result<EditResult> r = offset(s, {"Line1", "Arc1"}, t);
    ASSERT_TRUE(r.ok()) << r.error();
    const Arc& sliver = geometryIn<Arc>(*r, "Arc2");
    EXPECT_NEAR(sliver.sweepAngle, 5e-7, 1e-10);
    EXPECT_EQ(checkEntity(sliver).error(),
              "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn).");
}

TEST(OffsetChain, TheSideAPointChoosesIsWhereTheCopiesPassNearest)
{
    const SketchLists s = squareLists();
    const std::vector<ChainLink> chain{{"Line1", false}, {"Line2", true}, {"Line3", false}, {"Line4", true}};
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(chain, s.entities, 1, gp_Pnt2d(5, 5), 1), 4);
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(chain, s.entities, 1, gp_Pnt2d(5, 5), -1), 6);
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(chain, s.entities, 1, gp_Pnt2d(15, 15), -1), std::sqrt(41.0));
    // An arc link: radial distance within its sweep, else to the nearer end of its copy.
    const std::vector<Entity> quarter = {arc("Arc1", 0, 0, 5, 0, 90)};
    const std::vector<ChainLink> one{{"Arc1", false}};
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(one, quarter, 1, gp_Pnt2d(0, 10), 1), 6);
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(one, quarter, 1, gp_Pnt2d(0, -4), 1), std::sqrt(32.0));
    EXPECT_DOUBLE_EQ(distanceToOffsetChain(one, quarter, 5, gp_Pnt2d(0, 10), 1),
                     std::numeric_limits<double>::max());
    // Just right of an L's foot, where the copies of its upright on the left pass: the left wins
    // although the nearest link alone would say right.
    SketchLists ell;
    ell.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10)};
    Result<EditResult> r = offset(ell, {"Line1", "Line2"}, 5, gp_Pnt2d(5, -0.5));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line3").start, 0, 5) &&
                near2d(geometryIn<Line>(*r, "Line3").end, 5, 5));
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line4").end, 5, 10));
}

TEST(OffsetChain, Helpers)
{
    OffsetPiece across;  // the line y = 1
    across.start = gp_Pnt2d(-5, 1);
    across.end = gp_Pnt2d(5, 1);
    across.along = gp_Vec2d(10, 0);
    OffsetPiece upright = across;  // the line x = 2
    upright.start = gp_Pnt2d(2, -4);
    upright.along = gp_Vec2d(0, 3);
    OffsetPiece round;  // the circle of radius 2 about the origin
    round.isLine = false;
    round.radius = 2;
    OffsetPiece touching = across;  // y = 2 touches it; y = 2 + 1e-10 counts as touching
    touching.start = gp_Pnt2d(-5, 2 + 1e-10);
    OffsetPiece other = round;  // radius 2 about (2, 0)
    other.center = gp_Pnt2d(2, 0);

    const double r3 = std::sqrt(3.0);
    const struct {
        const char* what;
        const OffsetPiece& a;
        const OffsetPiece& b;
        gp_Pnt2d hint;
        std::optional<gp_Pnt2d> expected;
    } cases[] = {
        {"two lines", across, upright, gp_Pnt2d(0, 0), gp_Pnt2d(2, 1)},
        {"parallel lines", across, touching, gp_Pnt2d(0, 0), std::nullopt},
        {"line and circle, right", across, round, gp_Pnt2d(9, 0), gp_Pnt2d(r3, 1)},
        {"circle and line, left", round, across, gp_Pnt2d(-9, 0), gp_Pnt2d(-r3, 1)},
        {"touching", touching, round, gp_Pnt2d(0, 0), gp_Pnt2d(0, 2 + 1e-10)},
        {"two circles, upper", round, other, gp_Pnt2d(1, 5), gp_Pnt2d(1, r3)},
        {"two circles, lower", other, round, gp_Pnt2d(1, -5), gp_Pnt2d(1, -r3)},
        {"one circle twice", round, round, gp_Pnt2d(0, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<gp_Pnt2d> met = meetingPoint(c.a, c.b, c.hint);
        ASSERT_EQ(met.has_value(), c.expected.has_value()) << c.what;
        if (met) {
            EXPECT_TRUE(near2d(*met, c.expected->X(), c.expected->Y(), 1e-9)) << c.what;
        }
    }
    OffsetPiece far = across;
    far.start = gp_Pnt2d(-5, 2.1);
    EXPECT_TRUE(lineCircleIntersections(far, round).empty());
    EXPECT_EQ(lineCircleIntersections(touching, round).size(), 2u);

    EXPECT_DOUBLE_EQ(segmentParameter(gp_Pnt2d(0, 0), gp_Pnt2d(4, 0), gp_Pnt2d(1, 7)), 0.25);
    EXPECT_DOUBLE_EQ(segmentParameter(gp_Pnt2d(1, 1), gp_Pnt2d(1, 1), gp_Pnt2d(5, 5)), 0.0);
    EXPECT_TRUE(near2d(segmentPoint(gp_Pnt2d(0, 0), gp_Pnt2d(4, 2), 0.5), 2, 1));
    EXPECT_DOUBLE_EQ(angleAbout(gp_Pnt2d(1, 1), gp_Pnt2d(1, 3)), 90);
    EXPECT_DOUBLE_EQ(angleAbout(gp_Pnt2d(1, 1), gp_Pnt2d(1, -3)), 270);
    EXPECT_DOUBLE_EQ(angleAbout(gp_Pnt2d(0, 0), gp_Pnt2d(1, -1e-300)), 0);
}

}  // namespace
}  // namespace cad::sketch
