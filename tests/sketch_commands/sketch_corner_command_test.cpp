// Sketch corners: which corner a point reference means, where the cuts, the arc and the bevel go
// and when they don't fit, and the corner commands through the stack: constraints carried to the
// corner point, the new ties, construction arcs, conflicts, the factory's checks and the record.
#include "core/sketch_commands/sketch_corner_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/sketch_commands/sketch_corners.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using sketch::Reference;
using sketch::testing::near2d;
using test::lineEntity;
using test::rec;
using test::Refusal;
using test::storedConstraint;

std::vector<sketch::Entity> squareCorner()
{
    return {lineEntity("Line1", 0, 0, 10, 0),
            lineEntity("Line2", 10, 0, 10, 10),
            test::pointEntity("Point3", 10, 0),
            {"Arc1", sketch::Arc{{10, -5}, 5, 90, 90}}};
}

TEST(FindCorner, APointWhereExactlyTwoLineEndsMeet)
{
    const std::vector<sketch::Entity> square = squareCorner();
    struct Case {
        const char* name;
        std::vector<sketch::Entity> entities;
        Reference reference;
        std::optional<std::pair<Reference, Reference>> corner;
    };
    const Reference end1{"Line1", "end"};
    const Reference start2{"Line2", "start"};
    std::vector<sketch::Entity> three = square;
    three.push_back(lineEntity("Line3", 10, 0, 20, 5));
    std::vector<sketch::Entity> dot = square;
    dot.push_back(lineEntity("Line3", 10, 0, 10, 0));
    const Case cases[] = {
        {"the first line's end", square, end1, std::pair{end1, start2}},
        {"the second line's start", square, start2, std::pair{start2, end1}},
        {"a point there", square, {"Point3", ""}, std::pair{end1, start2}},
        {"an arc's end there", square, {"Arc1", "start"}, std::pair{end1, start2}},
        {"a whole line", square, {"Line1", ""}, std::nullopt},
        {"a lone end", square, {"Line1", "start"}, std::nullopt},
        {"no such entity", square, {"Line9", "end"}, std::nullopt},
        {"three ends", three, end1, std::nullopt},
        {"a line of no length there", dot, end1, std::nullopt},
        {"a T-junction",
         {lineEntity("Line1", 0, 0, 10, 0), lineEntity("Line2", 5, 0, 5, 5)},
         {"Line2", "start"},
         std::nullopt},
        {"1e-6 apart",
         {lineEntity("Line1", 0, 0, 10, 0), lineEntity("Line2", 10, 1e-6, 10, 10)},
         end1,
         std::nullopt},
        {"5e-8 apart",
         {lineEntity("Line1", 0, 0, 10, 0), lineEntity("Line2", 10, 5e-8, 10, 10)},
         end1,
         std::pair{end1, start2}},
        {"both ends of one line", {lineEntity("Line1", 0, 0, 0, 0)}, {"Line1", "start"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<sketch::Corner> corner = sketch::findCorner(c.reference, c.entities);
        ASSERT_EQ(corner.has_value(), c.corner.has_value());
        if (corner) {
            EXPECT_EQ(corner->first, c.corner->first);
            EXPECT_EQ(corner->second, c.corner->second);
            EXPECT_TRUE(near2d(corner->position, 10, 0));
        }
    }
}

TEST(RoundCorner, CutsArcsAndBevelsOfASquareCorner)
{
    const std::vector<sketch::Entity> square = squareCorner();
    const sketch::Corner corner{{"Line1", "end"}, {"Line2", "start"}, gp_Pnt2d(10, 0)};

    const Result<sketch::RoundedCorner> fillet = sketch::roundCorner(corner, square, true, 5, std::nullopt);
    ASSERT_TRUE(fillet.ok()) << fillet.error();
    EXPECT_TRUE(near2d(fillet->firstEnd, 5, 0));
    EXPECT_TRUE(near2d(fillet->secondEnd, 10, 5));
    const auto& arc = std::get<sketch::Arc>(fillet->geometry);
    EXPECT_TRUE(near2d(arc.center, 5, 5));
    EXPECT_DOUBLE_EQ(arc.radius, 5);
    EXPECT_NEAR(arc.startAngle, -90, 1e-9);
    EXPECT_NEAR(arc.sweepAngle, 90, 1e-9);

    // From the other line the arc runs the other way round, still from the first line's cut.
    const sketch::Corner swapped{corner.second, corner.first, corner.position};
    const Result<sketch::RoundedCorner> reverse = sketch::roundCorner(swapped, square, true, 5, std::nullopt);
    ASSERT_TRUE(reverse.ok()) << reverse.error();
    EXPECT_NEAR(std::get<sketch::Arc>(reverse->geometry).startAngle, 0, 1e-9);
    EXPECT_NEAR(std::get<sketch::Arc>(reverse->geometry).sweepAngle, -90, 1e-9);

    const Result<sketch::RoundedCorner> bevel = sketch::roundCorner(corner, square, false, 3, 5.0);
    ASSERT_TRUE(bevel.ok()) << bevel.error();
    const auto& line = std::get<sketch::Line>(bevel->geometry);
    EXPECT_TRUE(near2d(line.start, 7, 0));
    EXPECT_TRUE(near2d(line.end, 10, 5));
    EXPECT_TRUE(sketch::roundCorner(corner, square, false, 3, 10 - 2e-6).ok());
}

TEST(RoundCorner, Refusals)
{
    const std::vector<sketch::Entity> square = squareCorner();
    const sketch::Corner corner{{"Line1", "end"}, {"Line2", "start"}, gp_Pnt2d(10, 0)};
    const std::vector<sketch::Entity> sixty = {lineEntity("Line1", 0, 0, 7.5, 0),
                                               lineEntity("Line2", 0, 0, 5, 5 * std::sqrt(3.0))};
    const sketch::Corner sixtyCorner{{"Line1", "start"}, {"Line2", "start"}, gp_Pnt2d(0, 0)};
    const std::vector<sketch::Entity> straight = {lineEntity("Line1", 0, 0, 10, 0),
                                                  lineEntity("Line2", 10, 0, 20, 0)};
    const std::vector<sketch::Entity> folded = {lineEntity("Line1", 0, 0, 10, 0),
                                                lineEntity("Line2", 10, 0, 3, 0)};
    const char* inLine = "The lines at that corner are in line with each other; there is no corner to round.";
    struct Case {
        const char* name;
        const std::vector<sketch::Entity>& entities;
        sketch::Corner corner;
        bool fillet;
        double size;
        std::optional<double> distance2;
        const char* message;
    };
    const Case cases[] = {
        {"an arc",
         square,
         {{"Arc1", "start"}, {"Line2", "start"}, {10, 0}},
         true,
         1,
         {},
         "The corner must join two lines."},
        {"collinear", straight, corner, true, 1, {}, inLine},
        {"folded back", folded, corner, false, 1, {}, inLine},
        {"radius 0", square, corner, true, 0, {}, "The radius must be greater than zero."},
        {"negative radius", square, corner, true, -2, {}, "The radius must be greater than zero."},
        {"no distance", square, corner, false, 0, {}, "The chamfer distance must be greater than zero."},
        {"negative distance2", square, corner, false, 1, -1.0,
         "The chamfer distance must be greater than zero."},
        {"radius of the whole line",
         square,
         corner,
         true,
         10,
         {},
         "That radius is too large for these lines (the largest that fits is about 10.000000 mm)."},
        {"sixty degrees",
         sixty,
         sixtyCorner,
         true,
         5,
         {},
         "That radius is too large for these lines (the largest that fits is about 4.330127 mm)."},
        {"distance2 the whole line", square, corner, false, 3, 10.0,
         "That chamfer is longer than the lines it cuts."},
        {"within the margin",
         square,
         corner,
         false,
         10 - 5e-7,
         {},
         "That chamfer is longer than the lines it cuts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<sketch::RoundedCorner> rounded =
            sketch::roundCorner(c.corner, c.entities, c.fillet, c.size, c.distance2);
        ASSERT_FALSE(rounded.ok());
        EXPECT_EQ(rounded.error(), c.message);
    }
}

class SketchCornerCommandTest : public test::ConstraintCommandTest {
protected:
    SketchCornerCommandTest()
    {
        sketch1().setEntities({lineEntity("Line1", 0, 0, 20, 0), lineEntity("Line2", 20, 0, 20, 10),
                               lineEntity("Line3", 15, -5, 25, 5)});
        sketch::Constraint length =
            storedConstraint("Length1", ConstraintKind::Length, {{"Line1", ""}}, 20.0);
        length.label = gp_Pnt2d(0, -4);
        length.expression = Expression{"20 mm", units::Length::Millimeters, true};
        sketch1().setConstraints({
            storedConstraint("Coincident1", ConstraintKind::Coincident,
                             {{"Line2", "start"}, {"Line1", "end"}}),
            storedConstraint("Horizontal1", ConstraintKind::Horizontal, {{"Line1", ""}}),
            storedConstraint("Midpoint1", ConstraintKind::Midpoint, {{"Line1", "end"}, {"Line3", ""}}),
            length,
        });
    }

    static CommandRecord fillet(const char* corner, double radius)
    {
        return rec("sketch_fillet", {{"sketch", "Sketch1"}, {"corner", corner}, {"radius", radius}});
    }
};

TEST_F(SketchCornerCommandTest, TheCornerPointTakesOverTheOldCornersConstraints)
{
    ASSERT_TRUE(test::runUndoRedo(stack, fillet("Line2.start", 4)));
    const std::vector<sketch::Constraint>& constraints = sketch1().constraints();
    ASSERT_EQ(constraints.size(), 10u);
    EXPECT_EQ(constraints[0].kind, ConstraintKind::Horizontal);
    EXPECT_EQ(constraints[1].refs, (std::vector<Reference>{{"Point1", ""}, {"Line3", ""}}));
    const sketch::Constraint& distance = constraints[2];
    EXPECT_EQ(distance.id, "Length1");
    EXPECT_EQ(distance.kind, ConstraintKind::Distance);
    EXPECT_EQ(distance.refs, (std::vector<Reference>{{"Point1", ""}, {"Line1", "start"}}));
    EXPECT_EQ(distance.value, 20.0);
    EXPECT_TRUE(distance.expression.has_value());
    EXPECT_TRUE(distance.label.has_value());
    std::vector<std::string> ids;
    for (std::size_t i = 3; i < constraints.size(); ++i) {
        ids.push_back(constraints[i].id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"Coincident1", "Coincident2", "Coincident3", "Coincident4",
                                             "Tangent1", "Tangent2", "Radius1"}));
    // Line2 was named, so it is the first line: the arc starts on it.
    EXPECT_EQ(constraints[5].refs, (std::vector<Reference>{{"Arc1", "start"}, {"Line2", "start"}}));
    EXPECT_TRUE(near2d(line("Line2").start, 20, 4, 1e-7));
    EXPECT_TRUE(near2d(line("Line1").end, 16, 0, 1e-7));
    EXPECT_TRUE(sketch1().findEntity("Point1")->construction);
    EXPECT_FALSE(sketch1().findEntity("Arc1")->construction);
}

TEST_F(SketchCornerCommandTest, ConstructionLinesGiveAConstructionCurve)
{
    for (const bool both : {true, false}) {
        SCOPED_TRACE(both);
        std::vector<sketch::Entity> entities = sketch1().entities();
        entities[0].construction = true;
        entities[1].construction = both;
        sketch1().setEntities(entities);
        ASSERT_TRUE(test::runUndoRedo(
            stack,
            rec("sketch_chamfer", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}, {"distance", 2.0}})));
        EXPECT_EQ(sketch1().findEntity("Line4")->construction, both);
        EXPECT_EQ(sketch1().constraints().back().kind, ConstraintKind::EqualDistance);
        stack.undo();
    }
}

TEST_F(SketchCornerCommandTest, RefusalsChangeNothing)
{
    // Both lines fixed where they are: their trimmed ends can't leave the corner.
    std::vector<sketch::Constraint> fixed = sketch1().constraints();
    for (const char* name : {"Line1", "Line2"}) {
        Result<sketch::Constraint> fix =
            sketch::makeConstraint(ConstraintKind::Fix, {{name, ""}}, std::nullopt, sketch1().entities());
        ASSERT_TRUE(fix.ok()) << fix.error();
        fix->id = std::string("Fix") + name;
        fixed.push_back(*fix);
    }
    sketch1().setConstraints(fixed);
    ASSERT_TRUE(test::failsWithoutChange(stack, fillet("Line1.end", 3)));
    const CommandResult conflict = stack.run(fillet("Line1.end", 3));
    EXPECT_EQ(conflict.message.rfind("That fillet conflicts with the sketch's constraints: ", 0), 0u)
        << conflict.message;

    const Refusal refusals[] = {
        {"unknown argument",
         rec("sketch_chamfer", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}, {"radius", 1.0}}),
         "sketch_chamfer: unknown argument 'radius'. Expected one of: sketch, corner, distance, distance2."},
        {"no sketch name", rec("sketch_fillet", {{"corner", "Line1.end"}, {"radius", 1.0}}),
         "sketch_fillet: missing string argument 'sketch'."},
        {"no corner", rec("sketch_fillet", {{"sketch", "Sketch1"}, {"radius", 1.0}}),
         "sketch_fillet: 'corner' must name a line end such as \"Line1.end\"."},
        {"corner a number", rec("sketch_fillet", {{"sketch", "Sketch1"}, {"corner", 3.0}, {"radius", 1.0}}),
         "sketch_fillet: 'corner' must name a line end such as \"Line1.end\"."},
        {"corner ends in a dot",
         rec("sketch_chamfer", {{"sketch", "Sketch1"}, {"corner", "Line1."}, {"distance", 1.0}}),
         "sketch_chamfer: 'corner' must name a line end such as \"Line1.end\"."},
        {"no distance", rec("sketch_chamfer", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}}),
         "sketch_chamfer: missing length argument 'distance'."},
        {"radius a flag",
         rec("sketch_fillet", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}, {"radius", true}}), nullptr},
    };
    test::expectRefusals(stack, refusals);
    {
        SCOPED_TRACE("no sketch");
        EXPECT_TRUE(test::failsWithoutChange(
            stack, rec("sketch_fillet", {{"sketch", "a/b"}, {"corner", "Line1.end"}, {"radius", 1.0}}),
            "No sketch named 'a/b' exists."));
    }
}

TEST_F(SketchCornerCommandTest, TheRecordHoldsMillimetres)
{
    Result<std::unique_ptr<Command>> made =
        registry.find("sketch_fillet")
            ->factory(
                rec("sketch_fillet", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}, {"radius", "0.25in"}}));
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ((*made)->record(),
              rec("sketch_fillet", {{"sketch", "Sketch1"}, {"corner", "Line1.end"}, {"radius", 6.35}}));
    made =
        registry.find("sketch_chamfer")
            ->factory(rec("sketch_chamfer",
                          {{"distance2", "2 cm"}, {"corner", " Point3 "}, {"distance", 1}, {"sketch", "S"}}));
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ((*made)->record(),
              rec("sketch_chamfer",
                  {{"sketch", "S"}, {"corner", "Point3"}, {"distance", 1.0}, {"distance2", 20.0}}));
}

}  // namespace
}  // namespace cad
