// Extend: lines along their direction and arcs along their circle to the next curve beyond the
// chosen end, with the end tied to what stops it.
#include <gtest/gtest.h>

#include "core/sketch/extend_entity.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

SketchLists lineAndWall()
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 20, -5, 20, 5), point("Point1", 10, 3)};
    s.add(ConstraintKind::Distance, {"Line1.end", "Point1"}, 3);
    s.add(ConstraintKind::Length, {"Line1"}, 10);
    s.add(ConstraintKind::Horizontal, {"Line1"});
    return s;
}

TEST(ExtendEntity, ALineGrowsToTheNextCurveInItsWay)
{
    const SketchLists s = lineAndWall();
    for (const gp_Pnt2d pick : {gp_Pnt2d(9, 0), gp_Pnt2d(5, 0)}) {  // midway: the end wins
        Result<EditResult> extended = extendEntity(s.entities, s.constraints, "Line1", pick);
        ASSERT_TRUE(extended.ok()) << extended.error();
        EXPECT_EQ(extended->message, "Extended Line1.");
        EXPECT_TRUE(extended->added.empty() && extended->removed.empty());
        const Line& l = geometryIn<Line>(*extended, "Line1");
        EXPECT_TRUE(near2d(l.start, 0, 0, 1e-6));
        EXPECT_TRUE(near2d(l.end, 20, 0, 1e-6));
        EXPECT_EQ(testing::describe(extended->constraints),
                  (std::vector<std::string>{"horizontal Line1", "coincident Line1.end Line2"}));
    }
    EXPECT_EQ(extendEntity(s.entities, s.constraints, "Line1", gp_Pnt2d(1, 0)).error(),
              "There's nothing in the way of Line1's start to extend it to.");
}

TEST(ExtendEntity, CurvesAtOrJustPastTheEndDoNotStopIt)
{
    // Line1 is 1 mm long: a wall 1e-8 mm past its end is inside the limit, one at its end too.
    const std::vector<Entity> entities = {
        line("Line1", 0, 0, 1, 0), line("AtEnd", 1, -1, 1, 1), line("JustPast", 1 + 1e-8, -1, 1 + 1e-8, 1),
        rectangle("Rectangle1", 5, -1, 2, 2), line("Behind", -3, -1, -3, 1)};
    Result<EditResult> extended = extendEntity(entities, {}, "Line1", gp_Pnt2d(0.9, 0));
    ASSERT_TRUE(extended.ok()) << extended.error();
    EXPECT_TRUE(near2d(geometryIn<Line>(*extended, "Line1").end, 5, 0, 1e-6));
    EXPECT_EQ(countOf(extended->constraints, "coincident Line1.end Rectangle1.left"), 1);

    extended = extendEntity(entities, {}, "Line1", gp_Pnt2d(0.1, 0));
    ASSERT_TRUE(extended.ok()) << extended.error();
    EXPECT_TRUE(near2d(geometryIn<Line>(*extended, "Line1").start, -3, 0, 1e-6));
}

TEST(ExtendEntity, SplinesAndSlotsStopTheEndWithoutATie)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 10, 0), slot("Slot1", 20, -5, 20, 5, 2)};
    Result<EditResult> extended = extendEntity(entities, {}, "Line1", gp_Pnt2d(9, 0));
    ASSERT_TRUE(extended.ok()) << extended.error();
    EXPECT_NEAR(geometryIn<Line>(*extended, "Line1").end.X(), 19.0, 0.05);
    EXPECT_EQ(countKind(extended->constraints, ConstraintKind::Coincident), 0);
}

TEST(ExtendEntity, ArcsGrowAlongTheirCircleEitherWay)
{
    // A line crossing the arc's circle at 120 and 300 degrees.
    const gp_Pnt2d at120(5 * std::cos(toRadians(120)), 5 * std::sin(toRadians(120)));
    const gp_Pnt2d at300(5 * std::cos(toRadians(300)), 5 * std::sin(toRadians(300)));
    const gp_XY along = (at300.XY() - at120.XY()) * 0.5;
    const Entity crossing = line("Line1", at120.X() - along.X(), at120.Y() - along.Y(), at300.X() + along.X(),
                                 at300.Y() + along.Y());
    struct Case {
        Entity arc;
        gp_Pnt2d pick;
        double start;
        double sweep;
    };
    const Case cases[] = {
        {arc("Arc1", 0, 0, 5, 0, 90), gp_Pnt2d(0, 5), 0, 120},
        {arc("Arc1", 0, 0, 5, 0, 90), gp_Pnt2d(5, 0), 300, 150},
        // Clockwise: the end nearest the pick, whichever way it was drawn.
        {arc("Arc1", 0, 0, 5, 90, -90), gp_Pnt2d(0, 5), 0, 120},
        {arc("Arc1", 0, 0, 5, 90, -90), gp_Pnt2d(5, 0), 300, 150},
    };
    for (const Case& c : cases) {
        SketchLists s;
        s.entities = {c.arc, crossing, point("Point1", 0, 5)};
        s.add(ConstraintKind::Coincident,
              {"Point1", std::get<Arc>(c.arc.geometry).sweepAngle > 0 ? "Arc1.end" : "Arc1.start"});
        Result<EditResult> extended = extendEntity(s.entities, s.constraints, "Arc1", c.pick);
        ASSERT_TRUE(extended.ok()) << extended.error();
        const Arc& a = geometryIn<Arc>(*extended, "Arc1");
        EXPECT_NEAR(a.startAngle, c.start, 1e-6);
        EXPECT_NEAR(a.sweepAngle, c.sweep, 1e-6);
        // The point stays on the end at 90 degrees unless that end moved.
        const bool movedEnd = c.sweep == 120;
        EXPECT_EQ(countOf(extended->constraints, "coincident Point1 Arc1.end"), movedEnd ? 0 : 1);
    }
}

TEST(ExtendEntity, Refusals)
{
    std::vector<Entity> entities = {circle("Circle1", 0, 0, 5),     rectangle("Rectangle1", 0, 0, 1, 1),
                                    slot("Slot1", 0, 0, 1, 0, 1),   line("Short", 0, 0, 5e-8, 0),
                                    line("Edge1", 0, 0, 5, 5),      line("Line1", 0, 10, 5, 10),
                                    arc("Full", 30, 30, 2, 0, 360), line("Line2", 30, 20, 30, 40)};
    entities[4].source = "Body1/Extrude1.end";
    const std::pair<const char*, const char*> cases[] = {
        {"Circle1", "Extend works on lines and arcs."},
        {"Rectangle1", "Extend works on lines and arcs."},
        {"Slot1", "Extend works on lines and arcs."},
        {"Short", "Short has no length."},
        {"Edge1", "Edge1 is projected; it follows its source."},
        {"Line9", "No entity named 'Line9'."},
        {"Line1", "There's nothing in the way of Line1's end to extend it to."},
        {"Full", "There's nothing in the way of Full's end to extend it to."},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(extendEntity(entities, {}, name, gp_Pnt2d(4, 10)).error(), message) << name;
    }
}

}  // namespace
}  // namespace cad::sketch
