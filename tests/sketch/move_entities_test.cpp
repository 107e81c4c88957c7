// Rigid motions of every kind of geometry, and moving entities with the sketch re-solved around
// them: followers, fixed points, refusals, and names given twice.
#include <gtest/gtest.h>

#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

#include "core/sketch/move_entities.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::line;
using testing::near2d;
using testing::point;
using testing::SketchLists;

/// A turn by `degrees` about (cx, cy) followed by a shift.
gp_Trsf turnAndShift(double degrees, double cx, double cy, double dx = 0.0, double dy = 0.0)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(cx, cy, 0), gp_Dir(0, 0, 1)), toRadians(degrees));
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(dx, dy, 0));
    return shift * turn;
}

TEST(TransformGeometry, RectanglesStayRectanglesOnlyUnderRightAngles)
{
    const Rectangle r{0, 0, 4, 2};
    for (const double degrees : {90.0, -270.0, 180.0, 450.0}) {
        const std::vector<Geometry> out = transformGeometry(r, turnAndShift(degrees, 0, 0));
        ASSERT_EQ(out.size(), 1u) << degrees;
        ASSERT_TRUE(std::holds_alternative<Rectangle>(out[0]));
    }
    const Rectangle turned = std::get<Rectangle>(transformGeometry(r, turnAndShift(90, 0, 0))[0]);
    EXPECT_NEAR(turned.x, -2, 1e-9);
    EXPECT_NEAR(turned.y, 0, 1e-9);
    EXPECT_NEAR(turned.width, 2, 1e-9);
    EXPECT_NEAR(turned.height, 4, 1e-9);

    const std::vector<Geometry> sides = transformGeometry(r, turnAndShift(45, 0, 0));
    ASSERT_EQ(sides.size(), 4u);
    const double h = std::sqrt(0.5);
    const gp_Pnt2d corners[] = {{0, 0}, {4 * h, 4 * h}, {2 * h, 6 * h}, {-2 * h, 2 * h}};
    for (std::size_t i = 0; i < 4; ++i) {
        const Line& side = std::get<Line>(sides[i]);
        EXPECT_TRUE(near2d(side.start, corners[i].X(), corners[i].Y(), 1e-9)) << i;
        EXPECT_TRUE(near2d(side.end, corners[(i + 1) % 4].X(), corners[(i + 1) % 4].Y(), 1e-9)) << i;
    }
}

TEST(TransformGeometry, AnglesTurnWithTheTransform)
{
    const gp_Trsf by20 = turnAndShift(20, 0, 0, 1, 2);
    const Arc a = std::get<Arc>(transformGeometry(Arc{gp_Pnt2d(0, 0), 5, 350, 30}, by20)[0]);
    EXPECT_NEAR(a.startAngle, 10.0, 1e-9);
    EXPECT_EQ(a.sweepAngle, 30.0);
    EXPECT_TRUE(near2d(a.center, 1, 2));

    const Polygon p = std::get<Polygon>(transformGeometry(Polygon{gp_Pnt2d(1, 0), 3, 6, 350}, by20)[0]);
    EXPECT_NEAR(p.rotation, 370.0, 1e-9);  // not reduced
    EXPECT_EQ(p.sides, 6);
    EXPECT_EQ(p.radius, 3.0);

    Text text;
    text.text = "Hi";
    text.position = gp_Pnt2d(1, 0);
    text.angle = 5;
    text.font = "Mono";
    const Text t = std::get<Text>(transformGeometry(text, by20)[0]);
    EXPECT_NEAR(t.angle, 25.0, 1e-9);
    EXPECT_TRUE(near2d(t.position, std::cos(toRadians(20)) + 1, std::sin(toRadians(20)) + 2, 1e-9));
    EXPECT_EQ(t.font, "Mono");

    const Spline s =
        std::get<Spline>(transformGeometry(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}, true}, by20)[0]);
    EXPECT_TRUE(s.closed);
    EXPECT_TRUE(near2d(s.points[0], 1, 2, 1e-9));

    const Slot slot =
        std::get<Slot>(transformGeometry(Slot{gp_Pnt2d(0, 0), gp_Pnt2d(2, 0), 1}, turnAndShift(90, 0, 0))[0]);
    EXPECT_TRUE(near2d(slot.end, 0, 2, 1e-9));
    EXPECT_EQ(slot.width, 1.0);
}

TEST(MoveEntities, ConstrainedNeighboursFollowAndFixesMoveWithTheirEntity)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10), point("Point1", 20, 20),
                  line("Line3", 20, 20, 30, 25)};
    s.add(ConstraintKind::Coincident, {"Line1.end", "Line2.start"});
    s.add(ConstraintKind::Fix, {"Point1"});
    s.add(ConstraintKind::Coincident, {"Point1", "Line3.start"});
    const std::vector<Entity> entities = s.entities;
    const std::vector<Constraint> constraints = s.constraints;

    Result<EditResult> moved = moveEntities(s.entities, s.constraints, {"Line1", "Point1"}, gp_Vec2d(5, -1));
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(moved->message, "Moved 2 entities.");
    EXPECT_TRUE(moved->added.empty());
    EXPECT_TRUE(moved->removed.empty());
    const Line& l1 = testing::geometryIn<Line>(*moved, "Line1");
    EXPECT_TRUE(near2d(l1.start, 5, -1, 0.0));  // exactly: held during the solve
    EXPECT_TRUE(near2d(l1.end, 15, -1, 0.0));
    const Line& l2 = testing::geometryIn<Line>(*moved, "Line2");
    EXPECT_TRUE(near2d(l2.start, 15, -1, 1e-6));
    EXPECT_TRUE(near2d(l2.end, 10, 10, 1e-6));
    EXPECT_TRUE(near2d(testing::geometryIn<Line>(*moved, "Line3").start, 25, 19, 1e-6));
    // The fix keeps its id and place and now holds the new position.
    ASSERT_EQ(moved->constraints.size(), 3u);
    EXPECT_EQ(moved->constraints[1].id, "Fix1");
    EXPECT_EQ(moved->constraints[1].data, (std::vector<double>{25, 19}));
    // The inputs are copies.
    EXPECT_EQ(s.constraints, constraints);
    EXPECT_TRUE(sameGeometry(s.entities[0].geometry, entities[0].geometry));
}

TEST(MoveEntities, ANameGivenTwiceMovesOnce)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 10, 0)};
    Result<EditResult> moved = moveEntities(entities, {}, {"Line1", "Line1"}, gp_Vec2d(5, 0));
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_TRUE(near2d(testing::geometryIn<Line>(*moved, "Line1").start, 5, 0, 0.0));
    EXPECT_EQ(moved->message, "Moved 2 entities.");  // the names given are counted
}

TEST(MoveEntities, Refusals)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), point("Anchor", 0, -5), line("Line2", 0, 5, 10, 5),
                  Entity{"Edge1", Line{gp_Pnt2d(0, 9), gp_Pnt2d(1, 9)}, false, "Body1/Extrude1.end", {}}};
    s.add(ConstraintKind::Fix, {"Anchor"});
    s.add(ConstraintKind::Distance, {"Anchor", "Line1.start"}, 5);
    struct Case {
        std::vector<std::string> names;
        const char* message;
    };
    const Case cases[] = {
        {{}, "Choose what to move."},
        {{"line1"}, "No entity named 'line1'."},
        {{"Line2", "Line9"}, "No entity named 'Line9'."},
        {{"Edge1"}, "Edge1 is projected: it follows what it was projected from."},
        {{"Line1"}, "The sketch's constraints keep Line1 from moving there."},
        {{"Line1", "Line1"}, "The sketch's constraints keep Line1 from moving there."},
        {{"Line1", "Line2"}, "The sketch's constraints keep them from moving there."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(moveEntities(s.entities, s.constraints, c.names, gp_Vec2d(3, 0)).error(), c.message);
    }
}

}  // namespace
}  // namespace cad::sketch
