// Mirror: each kind reflected (arcs keep their sweep's sign, polygons turn, rectangles stay
// upright or become lines), the symmetric ties, the mirror line skipped, and the refusals.
#include <gtest/gtest.h>

#include "core/sketch/mirror_entities.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

using Names = std::vector<std::string>;

Result<EditResult> mirror(const SketchLists& s, const Names& names, std::string_view line)
{
    return mirrorEntities(s.entities, s.constraints, names, testing::ref(line));
}

TEST(MirrorEntities, ALineAcrossAnAxisIsTiedBySymmetricEnds)
{
    SketchLists s;
    s.entities = {line("Line1", 1, 1, 3, 2)};
    Result<EditResult> r = mirror(s, {"Line1"}, "YAxis");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Mirrored 1 entity across YAxis.");
    EXPECT_EQ(r->added, Names{"Line2"});
    const Line& copy = geometryIn<Line>(*r, "Line2");
    EXPECT_TRUE(near2d(copy.start, -1, 1) && near2d(copy.end, -3, 2));
    EXPECT_EQ(describe(r->constraints),
              (Names{"symmetric Line1.start Line2.start YAxis", "symmetric Line1.end Line2.end YAxis"}));
}

TEST(MirrorEntities, EveryKindIsReflectedAndTied)
{
    SketchLists s;
    s.entities = {line("Axis", 0, 0, 0, 10),
                  circle("Circle1", 2, 3, 1),
                  arc("Arc1", 0, 0, 5, 0, 90),
                  point("Point1", 4, 4),
                  slot("Slot1", 1, 1, 3, 1, 1),
                  polygon("Polygon1", 5, 5, 2, 5, 10),
                  rectangle("Rectangle1", 1, 6, 2, 1),
                  spline("Spline1", {gp_Pnt2d(1, 8), gp_Pnt2d(2, 9), gp_Pnt2d(3, 8)})};
    Result<EditResult> r =
        mirror(s, {"Circle1", "Arc1", "Point1", "Slot1", "Polygon1", "Rectangle1", "Spline1"}, "Axis");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Mirrored 7 entities across Axis.");
    EXPECT_EQ(r->added, (Names{"Circle2", "Arc2", "Point2", "Slot2", "Polygon2", "Rectangle2", "Spline2"}));
    EXPECT_TRUE(near2d(geometryIn<Circle>(*r, "Circle2").center, -2, 3));
    // The arc's start is the reflection of the original's end: the upper-left quarter.
    const Arc& a = geometryIn<Arc>(*r, "Arc2");
    EXPECT_DOUBLE_EQ(a.startAngle, 90);
    EXPECT_DOUBLE_EQ(a.sweepAngle, 90);
    EXPECT_TRUE(near2d(geometryIn<Point>(*r, "Point2").position, -4, 4));
    EXPECT_TRUE(near2d(geometryIn<Slot>(*r, "Slot2").end, -3, 1));
    EXPECT_DOUBLE_EQ(geometryIn<Polygon>(*r, "Polygon2").rotation, 170);
    const Rectangle& box = geometryIn<Rectangle>(*r, "Rectangle2");
    EXPECT_DOUBLE_EQ(box.x, -3);
    EXPECT_DOUBLE_EQ(box.y, 6);
    EXPECT_DOUBLE_EQ(box.width, 2);
    EXPECT_TRUE(near2d(geometryIn<Spline>(*r, "Spline2").points[1], -2, 9));
    // The arc's third tie (its end to the copy's start) adds nothing once its centre and start
    // are tied: the sketch refuses it as redundant and it is left out.
    EXPECT_EQ(
        describe(r->constraints),
        (Names{"symmetric Circle1.center Circle2.center Axis", "equal Circle1 Circle2",
               "symmetric Arc1.center Arc2.center Axis", "symmetric Arc1.start Arc2.end Axis",
               "symmetric Point1 Point2 Axis", "symmetric Slot1.start Slot2.start Axis",
               "symmetric Slot1.end Slot2.end Axis", "symmetric Polygon1.center Polygon2.center Axis"}));
}

TEST(MirrorEntities, AxisAnglesTurnPolygonsAndRectanglesAcrossSlantedLinesBecomeLines)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 1, 0),           line("Line2", 0, 0, 0, 1),
                  line("Line3", 0, 1, 0, 0),           line("Line4", 0, 0, 1, 1),
                  polygon("Polygon1", 5, 5, 2, 6, 10), rectangle("Rectangle1", 2, 0, 2, 1)};
    for (const auto& [axis, rotation] : {std::pair{"Line1", -10.0}, {"Line2", 170.0}, {"Line3", -190.0}}) {
        Result<EditResult> r = mirror(s, {"Polygon1"}, axis);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_DOUBLE_EQ(geometryIn<Polygon>(*r, "Polygon2").rotation, rotation) << axis;
    }
    Result<EditResult> r = mirror(s, {"Rectangle1"}, "Line4");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->added, (Names{"Line5", "Line6", "Line7", "Line8"}));
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line5").start, 0, 2) &&
                near2d(geometryIn<Line>(*r, "Line5").end, 0, 4));
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line8").start, 1, 2) &&
                near2d(geometryIn<Line>(*r, "Line8").end, 0, 2));
    EXPECT_TRUE(r->constraints.empty());
    // Across a side of the rectangle itself, the rectangle is the mirror line and stays alone.
    r = mirror(s, {"Rectangle1", "Line4"}, "Rectangle1.left");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Mirrored 2 entities across Rectangle1.left.");
    EXPECT_EQ(r->added, Names{"Line5"});
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line5").end, 3, 1));
}

TEST(MirrorEntities, NamesTwiceAndSkippedLinesStillCount)
{
    SketchLists s;
    s.entities = {line("Line3", 0, 0, 0, 10), circle("Circle1", 3, 3, 1)};
    Result<EditResult> r = mirror(s, {"Line3", "Circle1", "Circle1"}, "Line3");
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Mirrored 3 entities across Line3.");
    EXPECT_EQ(r->added, (Names{"Circle2", "Circle3"}));
    // Nothing ties the two copies to each other: both sets of ties stay.
    EXPECT_EQ(countKind(r->constraints, ConstraintKind::Symmetric), 2);
    EXPECT_EQ(countKind(r->constraints, ConstraintKind::Equal), 2);
    EXPECT_EQ(namesOf(r->entities), (Names{"Line3", "Circle1", "Circle2", "Circle3"}));
}

TEST(MirrorEntities, RefusalsChangeNothing)
{
    SketchLists s;
    s.entities = {
        line("Line1", 1, 1, 3, 2), line("Dot", 5, 5, 5, 5), {"Text1", Text{}}, circle("Circle1", 4, 0, 1)};
    const struct {
        Names names;
        const char* line;
        const char* message;
    } cases[] = {
        {{}, "YAxis", "Choose what to mirror."},
        {{"Line1"}, "Line9", "'Line9' isn't a line to mirror across."},
        {{"Line1"}, "Circle1", "'Circle1' isn't a line to mirror across."},
        {{"Line1"}, "Dot", "'Dot' isn't a line to mirror across."},
        {{"Line1"}, "Line1.start", "'Line1.start' isn't a line to mirror across."},
        {{"Line1", "Line7"}, "XAxis", "No entity named 'Line7'."},
        {{"Line1", "Text1"},
         "XAxis",
         "Text can't be mirrored (its letters would read backwards): convert it to outlines first."},
    };
    for (const auto& c : cases) {
        Result<EditResult> r = mirror(s, c.names, c.line);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(MirrorEntities, MirrorPointAndGeometryOnTheirOwn)
{
    const MirrorAxis diagonal{gp_Pnt2d(1, 0), gp_Vec2d(1, 1).Normalized()};
    EXPECT_TRUE(near2d(mirrorPoint(gp_Pnt2d(1, 2), diagonal), 3, 0));
    EXPECT_TRUE(near2d(mirrorPoint(gp_Pnt2d(2, 1), diagonal), 2, 1));
    EXPECT_FALSE(mirrorGeometry(Text{}, diagonal, 45, false).has_value());
    EXPECT_FALSE(mirrorGeometry(Rectangle{0, 0, 1, 1}, diagonal, 45, false).has_value());
    // A clockwise arc keeps its negative sweep; its start angle is reduced into [0, 360).
    const auto reflected = mirrorGeometry(Arc{gp_Pnt2d(0, 0), 1, 10, -30}, MirrorAxis{}, 0, true);
    ASSERT_TRUE(reflected.has_value());
    EXPECT_DOUBLE_EQ(std::get<Arc>(*reflected).startAngle, 20);
    EXPECT_DOUBLE_EQ(std::get<Arc>(*reflected).sweepAngle, -30);
}

}  // namespace
}  // namespace cad::sketch
