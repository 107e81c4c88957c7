// Explode: rectangles, polygons and slots become joined lines and arcs that keep their shape, and
// the constraints on the shape's sides and corners move to the pieces.
#include <gtest/gtest.h>

#include "core/sketch/explode_entity.h"
#include "core/sketch/solve.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

TEST(ExplodeEntity, ARectangleBecomesFourJoinedAxisAlignedLines)
{
    SketchLists s;
    s.entities = {point("Point1", 0, 24), rectangle("Rectangle1", 0, 0, 10, 4), line("Line2", 0, 30, 5, 30)};
    s.add(ConstraintKind::Distance, {"Point1", "Rectangle1.top_left"}, 20);
    s.constraints.back().label = gp_Pnt2d(1, 2);
    s.constraints.back().expression = Expression{"w", units::Length::Millimeters, true};
    s.add(ConstraintKind::Length, {"Rectangle1.bottom"}, 10);
    s.constraints.push_back(testing::constraint(ConstraintKind::Fix, {"Rectangle1"}, 0, {0, 0, 10, 4}));
    s.add(ConstraintKind::Horizontal, {"Line2"});

    Result<EditResult> exploded = explodeEntity(s.entities, s.constraints, "Rectangle1");
    ASSERT_TRUE(exploded.ok()) << exploded.error();
    const EditResult& e = *exploded;
    EXPECT_EQ(e.message, "Broke Rectangle1 into 4 pieces.");
    // Line2 is taken: the pieces get the first free numbers in creation order.
    EXPECT_EQ(e.added, (std::vector<std::string>{"Line1", "Line3", "Line4", "Line5"}));
    EXPECT_EQ(e.removed, (std::vector<std::string>{"Rectangle1"}));
    EXPECT_EQ(namesOf(e.entities),
              (std::vector<std::string>{"Point1", "Line2", "Line1", "Line3", "Line4", "Line5"}));
    const Line& bottom = geometryIn<Line>(e, "Line1");
    const Line& right = geometryIn<Line>(e, "Line3");
    const Line& top = geometryIn<Line>(e, "Line4");
    const Line& left = geometryIn<Line>(e, "Line5");
    EXPECT_TRUE(near2d(bottom.start, 0, 0) && near2d(bottom.end, 10, 0));
    EXPECT_TRUE(near2d(right.start, 10, 0) && near2d(right.end, 10, 4));
    EXPECT_TRUE(near2d(top.start, 0, 4) && near2d(top.end, 10, 4));
    EXPECT_TRUE(near2d(left.start, 0, 0) && near2d(left.end, 0, 4));

    // The distance moved to the top piece's start with its id, value and label; the expression
    // is gone. The length moved to the bottom piece; the fix on the whole rectangle is dropped.
    ASSERT_GE(e.constraints.size(), 3u);
    EXPECT_EQ(describe(e.constraints)[0], "distance Point1 Line4.start");
    EXPECT_EQ(e.constraints[0].id, "Distance1");
    EXPECT_EQ(e.constraints[0].value, 20.0);
    ASSERT_TRUE(e.constraints[0].label.has_value());
    EXPECT_TRUE(near2d(*e.constraints[0].label, 1, 2, 0.0));
    EXPECT_FALSE(e.constraints[0].expression.has_value());
    EXPECT_EQ(describe(e.constraints)[1], "length Line1");
    EXPECT_EQ(e.constraints[1].id, "Length1");
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Fix), 0);
    EXPECT_EQ(describe(e.constraints)[2], "horizontal Line2");
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Coincident), 4);
    EXPECT_EQ(countOf(e.constraints, "coincident Line1.end Line3.start"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line3.end Line4.end"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line4.start Line5.end"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line5.start Line1.start"), 1);
    EXPECT_EQ(countOf(e.constraints, "horizontal Line1"), 1);
    EXPECT_EQ(countOf(e.constraints, "horizontal Line4"), 1);
    EXPECT_EQ(countOf(e.constraints, "vertical Line5"), 1);
    EXPECT_EQ(countOf(e.constraints, "vertical Line3"), 1);
    // The inputs are not changed.
    EXPECT_EQ(s.entities.size(), 3u);
    EXPECT_EQ(s.constraints.size(), 4u);
}

TEST(ExplodeEntity, AHexagonBecomesSixEqualJoinedEdges)
{
    SketchLists s;
    s.entities = {polygon("Polygon1", 0, 0, 10, 6, 15),
                  point("Point1", 10 * std::cos(toRadians(195)), 10 * std::sin(toRadians(195)))};
    s.entities.back().construction = true;
    s.entities[0].construction = true;
    s.entities[0].group = "Group1";
    s.add(ConstraintKind::Coincident, {"Polygon1.corner3", "Point1"});
    const std::vector<gp_Pnt2d> corners = std::get<Polygon>(s.entities[0].geometry).corners();

    Result<EditResult> exploded = explodeEntity(s.entities, s.constraints, "Polygon1");
    ASSERT_TRUE(exploded.ok()) << exploded.error();
    const EditResult& e = *exploded;
    EXPECT_EQ(e.message, "Broke Polygon1 into 6 pieces.");
    ASSERT_EQ(e.added.size(), 6u);
    EXPECT_EQ(e.added.front(), "Line1");
    EXPECT_EQ(e.added.back(), "Line6");
    for (std::size_t i = 0; i < 6; ++i) {
        const Entity& piece = testing::entityIn(e, e.added[i]);
        EXPECT_TRUE(piece.construction);
        EXPECT_EQ(piece.group, "");  // the pieces leave the shape's group
        EXPECT_TRUE(near2d(std::get<Line>(piece.geometry).start, corners[i].X(), corners[i].Y(), 1e-6));
    }
    EXPECT_EQ(describe(e.constraints)[0], "coincident Line4.start Point1");
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Coincident), 7);
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Equal), 5);
    EXPECT_EQ(countOf(e.constraints, "equal Line1 Line6"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line6.end Line1.start"), 1);
}

TEST(ExplodeEntity, ASlotBecomesTwoLinesAndTwoClockwiseCaps)
{
    SketchLists s;
    s.entities = {slot("Slot1", 0, 0, 10, 0, 4), point("Point1", 10, 8)};
    s.add(ConstraintKind::VerticalDistance, {"Slot1.end", "Point1"}, 8);
    Result<EditResult> exploded = explodeEntity(s.entities, s.constraints, "Slot1");
    ASSERT_TRUE(exploded.ok()) << exploded.error();
    const EditResult& e = *exploded;
    EXPECT_EQ(e.added, (std::vector<std::string>{"Line1", "Arc1", "Line2", "Arc2"}));
    EXPECT_EQ(e.message, "Broke Slot1 into 4 pieces.");
    const Line& a = geometryIn<Line>(e, "Line1");
    const Line& c = geometryIn<Line>(e, "Line2");
    const Arc& b = geometryIn<Arc>(e, "Arc1");
    const Arc& d = geometryIn<Arc>(e, "Arc2");
    EXPECT_TRUE(near2d(a.start, 0, 2, 1e-9) && near2d(a.end, 10, 2, 1e-9));
    EXPECT_TRUE(near2d(c.start, 10, -2, 1e-9) && near2d(c.end, 0, -2, 1e-9));
    EXPECT_TRUE(near2d(b.center, 10, 0, 1e-9));
    EXPECT_NEAR(b.startAngle, 90, 1e-9);
    EXPECT_EQ(b.sweepAngle, -180);
    EXPECT_TRUE(near2d(d.center, 0, 0, 1e-9));
    EXPECT_NEAR(d.startAngle, 270, 1e-9);
    EXPECT_EQ(d.radius, 2.0);
    EXPECT_EQ(describe(e.constraints)[0], "vertical_distance Arc1.center Point1");
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Coincident), 4);
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Tangent), 4);
    EXPECT_EQ(countOf(e.constraints, "equal Arc1 Arc2"), 1);
    // Everything added holds together: a plain solve moves nothing.
    std::vector<Entity> solved = e.entities;
    ASSERT_TRUE(solve(solved, e.constraints).ok());
    EXPECT_TRUE(near2d(std::get<Line>(solved[1].geometry).start, 0, 2, 1e-6));
}

TEST(ExplodeEntity, ShapeTiesThatACarriedConstraintAlreadyMakesAreLeftOut)
{
    SketchLists s;
    s.entities = {rectangle("Rectangle1", 0, 0, 10, 4)};
    // As a file may hold it: a rectangle's side is axis-aligned by itself, so the sketch would
    // refuse this as redundant.
    s.constraints.push_back(testing::constraint(ConstraintKind::Parallel, {"Rectangle1.bottom", "XAxis"}));
    Result<EditResult> exploded = explodeEntity(s.entities, s.constraints, "Rectangle1");
    ASSERT_TRUE(exploded.ok()) << exploded.error();
    EXPECT_EQ(describe(exploded->constraints),
              (std::vector<std::string>{"parallel Line1 XAxis", "coincident Line1.end Line2.start",
                                        "coincident Line2.end Line3.end", "coincident Line3.start Line4.end",
                                        "coincident Line4.start Line1.start", "horizontal Line3",
                                        "vertical Line4", "vertical Line2"}));
}

TEST(ExplodeEntity, Refusals)
{
    std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0), slot("Slot1", 1, 1, 1, 1 + 1e-8, 2),
                                    rectangle("Rectangle2", 0, 0, 1, 1), point("Point1", 0, 0)};
    entities[2].source = "Body1/Extrude1.end";
    const std::pair<const char*, const char*> cases[] = {
        {"Line1", "Line1 is already a simple curve."},
        {"Point1", "Point1 is already a simple curve."},
        {"Slot1", "The slot has no length."},
        {"Rectangle2", "Rectangle2 is projected; it follows its source."},
        {"rectangle2", "No entity named 'rectangle2'."},
        {"Rectangle2.top", "No entity named 'Rectangle2.top'."},
    };
    for (const auto& [name, message] : cases) {
        EXPECT_EQ(explodeEntity(entities, {}, name).error(), message) << name;
    }
}

}  // namespace
}  // namespace cad::sketch
