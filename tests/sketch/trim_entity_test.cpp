// Trim: split, shortened and deleted lines, circles that become arcs, arcs either way round, the
// sides of exploded shapes, and the ends tied to what cut them.
#include <gtest/gtest.h>

#include "core/sketch/sketch_curves.h"
#include "core/sketch/trim_entity.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

/// Line1 from (0, 0) to (30, 0) crossed by Line2 at x = 10 and Line3 at x = 20, with a point
/// held at a distance from its end and a length on it.
SketchLists crossedLine()
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 30, 0), line("Line2", 10, -5, 10, 5), line("Line3", 20, -5, 20, 5),
                  point("Point1", 30, 6)};
    s.add(ConstraintKind::Distance, {"Line1.end", "Point1"}, 6);
    s.add(ConstraintKind::Length, {"Line1"}, 30);
    s.add(ConstraintKind::Distance, {"Line1.start", "Point1"});
    return s;
}

TEST(TrimEntity, AMiddlePieceSplitsTheLine)
{
    const SketchLists s = crossedLine();
    Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, "Line1", gp_Pnt2d(15, 0.5));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    const EditResult& e = *trimmed;
    EXPECT_EQ(e.message, "Trimmed Line1.");
    EXPECT_EQ(e.added, (std::vector<std::string>{"Line4"}));
    EXPECT_TRUE(e.removed.empty());
    const Line& kept = geometryIn<Line>(e, "Line1");
    const Line& piece = geometryIn<Line>(e, "Line4");
    EXPECT_TRUE(near2d(kept.start, 0, 0, 1e-6) && near2d(kept.end, 10, 0, 1e-6));
    EXPECT_TRUE(near2d(piece.start, 20, 0, 1e-6) && near2d(piece.end, 30, 0, 1e-6));
    // The far end's constraint follows it to the new piece; the length is gone.
    EXPECT_EQ(countOf(e.constraints, "distance Line4.end Point1"), 1);
    EXPECT_EQ(countOf(e.constraints, "distance Line1.start Point1"), 1);
    EXPECT_EQ(countKind(e.constraints, ConstraintKind::Length), 0);
    EXPECT_EQ(countOf(e.constraints, "collinear Line1 Line4"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line1.end Line2"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line4.start Line3"), 1);
    EXPECT_EQ(s.entities.size(), 4u);  // the inputs are copies
}

TEST(TrimEntity, AnEndPieceShortensTheLine)
{
    const SketchLists s = crossedLine();
    Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, "Line1", gp_Pnt2d(5, 0));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    const Line& kept = geometryIn<Line>(*trimmed, "Line1");
    EXPECT_TRUE(near2d(kept.start, 10, 0, 1e-6) && near2d(kept.end, 30, 0, 1e-6));
    EXPECT_TRUE(trimmed->added.empty());
    EXPECT_EQ(describe(trimmed->constraints),
              (std::vector<std::string>{"distance Line1.end Point1", "coincident Line1.start Line2"}));

    // Past the end, the pick is clamped onto the line: the last piece goes.
    trimmed = trimEntity(s.entities, s.constraints, "Line1", gp_Pnt2d(45, 3));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    EXPECT_TRUE(near2d(geometryIn<Line>(*trimmed, "Line1").end, 20, 0, 1e-6));
}

TEST(TrimEntity, ALineNothingBoundsIsDeletedWithItsConstraints)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 30, 0), line("Line2", 0, -5, 0, 5),    line("Line3", 30, 0, 40, 10),
                  point("Point1", 1, 1),      line("Tiny", 50, 0, 50, 5e-8), line("Line4", 45, 0, 55, 0)};
    s.add(ConstraintKind::Horizontal, {"Line1"});
    s.add(ConstraintKind::Coincident, {"Line1.end", "Line3.start"});
    s.add(ConstraintKind::Horizontal, {"Line4"});
    for (const char* name : {"Line1", "Tiny"}) {
        Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, name, gp_Pnt2d(15, 0));
        ASSERT_TRUE(trimmed.ok()) << trimmed.error();
        EXPECT_EQ(trimmed->message, "Deleted " + std::string(name) + " (nothing crosses it).");
        EXPECT_EQ(trimmed->removed, (std::vector<std::string>{name}));
        EXPECT_EQ(findEntity(trimmed->entities, name), nullptr);
        for (const Constraint& c : trimmed->constraints) {
            EXPECT_FALSE(c.uses(name));
        }
    }
}

TEST(TrimEntity, ACircleCutTwiceBecomesAnArc)
{
    SketchLists s;
    s.entities = {circle("Circle1", 0, 0, 5), line("Line1", -8, 0, 8, 0)};
    s.add(ConstraintKind::Radius, {"Circle1"}, 5);
    s.add(ConstraintKind::Fix, {"Circle1.center"});
    Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, "Circle1", gp_Pnt2d(0, 5));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    const EditResult& e = *trimmed;
    EXPECT_EQ(e.message, "Trimmed Circle1.");
    EXPECT_EQ(namesOf(e.entities), (std::vector<std::string>{"Arc1", "Line1"}));  // in the circle's place
    EXPECT_EQ(e.removed, (std::vector<std::string>{"Circle1"}));
    EXPECT_EQ(e.added, (std::vector<std::string>{"Arc1"}));
    const Arc& a = geometryIn<Arc>(e, "Arc1");
    EXPECT_NEAR(a.startAngle, 180.0, 1e-6);
    EXPECT_NEAR(a.sweepAngle, 180.0, 1e-6);
    EXPECT_EQ(countOf(e.constraints, "radius Arc1"), 1);
    EXPECT_EQ(countOf(e.constraints, "fix Arc1.center"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Arc1.start Line1"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Arc1.end Line1"), 1);

    // Picked below, the upper half stays, running from 0 to 180.
    trimmed = trimEntity(s.entities, s.constraints, "Circle1", gp_Pnt2d(1, -4));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    EXPECT_NEAR(normalizeDegrees(geometryIn<Arc>(*trimmed, "Arc1").startAngle + 1.0), 1.0, 1e-6);
    EXPECT_NEAR(geometryIn<Arc>(*trimmed, "Arc1").sweepAngle, 180.0, 1e-6);
}

TEST(TrimEntity, ACircleMetAtOneAngleOnlyIsDeleted)
{
    // A tangent line, and a rectangle whose corner touches the circle (reported once per side).
    const std::vector<std::vector<Entity>> sketches = {
        {circle("Circle1", 0, 0, 5), line("Line1", -8, 5, 8, 5)},
        {circle("Circle1", 0, 0, 5), rectangle("Rectangle1", 5, 0, 4, 3)},
        {circle("Circle1", 0, 0, 5), line("Line1", 5, 0, 9, 0), line("Line2", 5, 0, 9, 3)},
    };
    for (const std::vector<Entity>& entities : sketches) {
        Result<EditResult> trimmed = trimEntity(entities, {}, "Circle1", gp_Pnt2d(-5, 0));
        ASSERT_TRUE(trimmed.ok()) << trimmed.error();
        EXPECT_EQ(trimmed->message, "Deleted Circle1 (nothing crosses it).") << entities[1].name;
        EXPECT_EQ(findEntity(trimmed->entities, "Circle1"), nullptr);
    }
}

TEST(TrimEntity, ArcsSplitOrShortenEitherWayRound)
{
    // Lines through the centre at 60 and 120 degrees cut the upper half arc.
    const auto sketchWith = [](const Entity& a) {
        SketchLists s;
        s.entities = {a, line("Line1", 0, 0, 10 * std::cos(kPi / 3), 10 * std::sin(kPi / 3)),
                      line("Line2", 0, 0, -10 * std::cos(kPi / 3), 10 * std::sin(kPi / 3)),
                      point("Point1", 8, -1)};
        s.add(ConstraintKind::Distance, {"Arc1.start", "Point1"});
        return s;
    };
    for (const Entity& a : {arc("Arc1", 0, 0, 5, 0, 180), arc("Arc1", 0, 0, 5, 180, -180)}) {
        SCOPED_TRACE(std::get<Arc>(a.geometry).sweepAngle);
        const SketchLists s = sketchWith(a);
        Result<EditResult> split = trimEntity(s.entities, s.constraints, "Arc1", gp_Pnt2d(0, 5));
        ASSERT_TRUE(split.ok()) << split.error();
        const Arc& first = geometryIn<Arc>(*split, "Arc1");
        const Arc& second = geometryIn<Arc>(*split, "Arc2");
        EXPECT_TRUE(near2d(first.startPoint(), 5, 0, 1e-6));
        EXPECT_NEAR(first.sweepAngle, 60.0, 1e-6);
        EXPECT_NEAR(second.startAngle, 120.0, 1e-6);
        EXPECT_NEAR(second.sweepAngle, 60.0, 1e-6);
        EXPECT_EQ(countOf(split->constraints, "concentric Arc1 Arc2"), 1);
        EXPECT_EQ(countOf(split->constraints, "equal Arc1 Arc2"), 1);
        EXPECT_EQ(countOf(split->constraints, "coincident Arc1.end Line1"), 1);
        EXPECT_EQ(countOf(split->constraints, "coincident Arc2.start Line2"), 1);
        // The constraint stays on the same physical point, whichever way the arc ran.
        const bool clockwise = std::get<Arc>(a.geometry).sweepAngle < 0;
        EXPECT_EQ(countOf(split->constraints,
                          clockwise ? "distance Arc2.end Point1" : "distance Arc1.start Point1"),
                  1);

        Result<EditResult> shortened = trimEntity(s.entities, s.constraints, "Arc1", gp_Pnt2d(-5, 0.5));
        ASSERT_TRUE(shortened.ok()) << shortened.error();
        EXPECT_NEAR(geometryIn<Arc>(*shortened, "Arc1").startAngle, 0.0, 1e-6);
        EXPECT_NEAR(geometryIn<Arc>(*shortened, "Arc1").sweepAngle, 120.0, 1e-6);
        shortened = trimEntity(s.entities, s.constraints, "Arc1", gp_Pnt2d(5, 0.5));
        ASSERT_TRUE(shortened.ok()) << shortened.error();
        EXPECT_NEAR(geometryIn<Arc>(*shortened, "Arc1").startAngle, 60.0, 1e-6);
        EXPECT_NEAR(geometryIn<Arc>(*shortened, "Arc1").sweepAngle, 120.0, 1e-6);
    }
}

TEST(TrimEntity, ShapeSidesAreTrimmedAfterAnExplosion)
{
    SketchLists s;
    s.entities = {rectangle("Rectangle1", 0, 0, 10, 4), line("Line1", 6, -2, 6, 8)};
    Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, "Rectangle1", gp_Pnt2d(3, 4.2));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    const EditResult& e = *trimmed;
    EXPECT_EQ(e.message, "Trimmed Rectangle1.");
    EXPECT_EQ(e.removed, (std::vector<std::string>{"Rectangle1"}));
    EXPECT_TRUE(e.added.empty());
    // Line2 bottom, Line3 right, Line4 top, Line5 left: the top keeps its right part.
    const Line& top = geometryIn<Line>(e, "Line4");
    EXPECT_TRUE(near2d(top.start, 6, 4, 1e-6) && near2d(top.end, 10, 4, 1e-6));
    EXPECT_EQ(countOf(e.constraints, "coincident Line4.start Line1"), 1);
    EXPECT_EQ(countOf(e.constraints, "coincident Line4.start Line5.end"), 0);  // that end went

    // Diagonally off a corner no side has a projection of the point: the nearest end decides.
    trimmed = trimEntity(s.entities, s.constraints, "Rectangle1", gp_Pnt2d(-3, 5));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    EXPECT_EQ(trimmed->message, "Trimmed Rectangle1.");
    EXPECT_EQ(findEntity(trimmed->entities, "Rectangle1"), nullptr);

    // A side nothing crosses is deleted under its piece's name.
    trimmed = trimEntity(s.entities, s.constraints, "Rectangle1", gp_Pnt2d(-0.5, 2));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    EXPECT_EQ(trimmed->message, "Deleted Line5 (nothing crosses it).");
    EXPECT_EQ(trimmed->removed, (std::vector<std::string>{"Rectangle1", "Line5"}));
}

TEST(TrimEntity, SplinesCutWithoutTiesAndConstructionStaysConstruction)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 30, 0),
                  spline("Spline1", {gp_Pnt2d(8, -5), gp_Pnt2d(10, 0), gp_Pnt2d(12, 5)}),
                  line("Line2", 20, -5, 20, 5)};
    s.entities[0].construction = true;
    Result<EditResult> trimmed = trimEntity(s.entities, s.constraints, "Line1", gp_Pnt2d(15, 0));
    ASSERT_TRUE(trimmed.ok()) << trimmed.error();
    EXPECT_NEAR(geometryIn<Line>(*trimmed, "Line1").end.X(), 10.0, 0.05);
    EXPECT_TRUE(testing::entityIn(*trimmed, "Line3").construction);
    EXPECT_EQ(countKind(trimmed->constraints, ConstraintKind::Coincident), 1);  // on Line2 only
    EXPECT_EQ(countOf(trimmed->constraints, "coincident Line3.start Line2"), 1);
}

TEST(TrimEntity, Refusals)
{
    std::vector<Entity> entities = {
        point("Point1", 0, 0),      spline("Spline1", {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}),
        line("Edge1", 0, 0, 5, 5),  line("Line1", 0, 0, 10, 0),
        line("Line2", 5, -1, 5, 1), point("P", 0, 20),
        point("Q", 10, 20)};
    entities[2].source = "Body1/Extrude1.end";
    const std::string kinds =
        "Trim works on lines, circles and arcs, and the sides of rectangles, polygons and slots.";
    // Conflicting constraints elsewhere in the sketch make the final solve fail.
    const std::vector<Constraint> conflict = {constraint(ConstraintKind::Fix, {"P"}, 0, {0, 20}, "Fix1"),
                                              constraint(ConstraintKind::Fix, {"Q"}, 0, {10, 20}, "Fix2"),
                                              constraint(ConstraintKind::Distance, {"P", "Q"}, 5)};
    struct Case {
        const char* name;
        std::vector<Constraint> constraints;
        const char* message;
    };
    const Case cases[] = {
        {"Line9", {}, "No entity named 'Line9'."},
        {"Edge1", {}, "Edge1 is projected; it follows its source."},
        {"Point1", {}, kinds.c_str()},
        {"Spline1", {}, kinds.c_str()},
        {"Line1", conflict,
         "That would leave the sketch's constraints unsatisfiable: The constraints conflict: they can't all "
         "hold at "
         "once."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimEntity(entities, c.constraints, c.name, gp_Pnt2d(2, 0)).error(), c.message) << c.name;
    }
}

}  // namespace
}  // namespace cad::sketch
