// The sketch operation commands: the shared factory's checks in their order, the record kept as
// given, one undo step per run, and refusals (the operations' and the entity check's) that change
// nothing.
#include "core/sketch_commands/sketch_operation_command.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/sketch/sketch_curves.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad {
namespace {

using test::ConstraintCommandTest;
using test::lineEntity;
using test::rec;
using test::Refusal;

class SketchOperationCommandTest : public ConstraintCommandTest {
protected:
    SketchOperationCommandTest()
    {
        sketch1().setEntities({lineEntity("Line1", 0, 0, 30, 0),
                               lineEntity("Line2", 10, -5, 10, 5),
                               lineEntity("Line3", 20, -5, 20, 5),
                               {"Rectangle1", sketch::Rectangle{40, 0, 10, 5}}});
    }
};

TEST_F(SketchOperationCommandTest, TheFactoryChecksArgumentsInOrder)
{
    std::string many;
    for (int i = 0; i <= 10000; ++i) {
        many += "Line1;";
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Refusal refusals[] = {
        {"unknown argument", rec("explode", {{"sketch", "Sketch1"}, {"entity", "Rectangle1"}, {"x", 1.0}}),
         "explode: unknown argument 'x'. Expected one of: sketch, entity."},
        {"names before sketch", rec("trim", {{"sketch", 3.0}, {"entities", "Line1"}}),
         "trim: unknown argument 'entities'. Expected one of: sketch, entity, x, y."},
        {"sketch a number", rec("trim", {{"sketch", 3.0}, {"entity", "Line1"}, {"x", 1.0}, {"y", 0.0}}),
         "trim: missing string argument 'sketch'."},
        {"sketch empty",
         rec("move_entities", {{"sketch", ""}, {"entities", "Line1"}, {"x", 1.0}, {"y", 0.0}}),
         "move_entities: missing string argument 'sketch'."},
        {"only separators", rec("trim", {{"sketch", "Sketch1"}, {"entity", ";"}, {"x", 1.0}, {"y", 0.0}}),
         "trim: say which entity."},
        {"entity not a text",
         rec("extend", {{"sketch", "Sketch1"}, {"entity", true}, {"x", 1.0}, {"y", 0.0}}),
         "extend: say which entity."},
        {"only a prefix",
         rec("move_entities", {{"sketch", "Sketch1"}, {"entities", " Sketch1/ ; "}, {"x", 1.0}}),
         "move_entities: say which entities."},
        {"no entities", rec("move_entities", {{"sketch", "Sketch1"}, {"x", 1.0}, {"y", 0.0}}),
         "move_entities: say which entities."},
        {"too many",
         rec("move_entities", {{"sketch", "Sketch1"}, {"entities", many}, {"x", 1.0}, {"y", 0.0}}),
         "move_entities: too many entities: give at most 10000."},
        {"x not a length",
         rec("move_entities", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"x", "abc"}, {"y", 5.0}}),
         "move_entities: give both x and y (a point in the sketch)."},
        {"y alone", rec("extend", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"y", 5.0}}),
         "extend: give both x and y (a point in the sketch)."},
        {"x a flag", rec("trim", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"x", false}, {"y", 5.0}}),
         "trim: give both x and y (a point in the sketch)."},
        {"x NaN", rec("trim", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"x", nan}, {"y", 5.0}}),
         "trim: give both x and y (a point in the sketch)."},
        {"x infinite text",
         rec("trim", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"x", "inf"}, {"y", 5.0}}),
         "trim: give both x and y (a point in the sketch)."},
        {"no pick", rec("trim", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "trim: give x and y: the spot on the curve that was clicked."},
        {"no pick", rec("extend", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "extend: give x and y: the spot on the curve that was clicked."},
        {"no vector", rec("move_entities", {{"sketch", "Sketch1"}, {"entities", "Line1"}}),
         "move_entities: give x and y: how far to move."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(SketchOperationCommandTest, RunningRefusalsChangeNothing)
{
    // A circle picked exactly where it is cut would become an arc of no sweep, and a line moved
    // so far that its ends fall together: both fail the entity check.
    sketch1().setEntities({lineEntity("Line1", -8, 0, 8, 0), test::circleEntity("Circle1", 0, 0, 5),
                           lineEntity("Line3", 5, 5, 15, 5)});
    const std::vector<sketch::Crossing> cuts =
        sketch::crossings(sketch::circleCurve(gp_Pnt2d(0, 0), 5), sketch1().entities(), "Circle1");
    ASSERT_EQ(cuts.size(), 2u);
    const Refusal refusals[] = {
        {"no sketch", rec("explode", {{"sketch", "Sketch9"}, {"entity", "Line1"}}),
         "No sketch named 'Sketch9' exists."},
        {"simple curve", rec("explode", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "Line1 is already a simple curve."},
        {"dots", rec("trim", {{"sketch", "Sketch1"}, {"entity", ".."}, {"x", 0.0}, {"y", 0.0}}),
         "No entity named '..'."},
        {"path-like", rec("trim", {{"sketch", "Sketch1"}, {"entity", "../../Line9"}, {"x", 0.0}, {"y", 0.0}}),
         "No entity named '../Line9'."},
        {"no sweep",
         rec("trim", {{"sketch", "Sketch1"},
                      {"entity", "Circle1"},
                      {"x", cuts[0].point.X()},
                      {"y", cuts[0].point.Y()}}),
         "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn)."},
        {"far move",
         rec("move_entities", {{"sketch", "Sketch1"}, {"entities", "Line3"}, {"x", 1e308}, {"y", 0.0}}),
         "A line needs two distinct end points."},
        {"nothing in the way",
         rec("extend", {{"sketch", "Sketch1"}, {"entity", "Line3"}, {"x", 14.0}, {"y", 5.0}}),
         "There's nothing in the way of Line3's end to extend it to."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(SketchOperationCommandTest, EachOperationIsOneUndoStepAndKeepsItsRecord)
{
    const CommandRecord records[] = {
        // Single-entity operations take the first item; the record keeps every item.
        rec("trim", {{"sketch", "Sketch1"}, {"entity", "Line1; Line2"}, {"x", 15.0}, {"y", 0.0}}),
        rec("extend", {{"sketch", "Sketch1"}, {"entity", "Line4"}, {"x", 29.0}, {"y", 0.0}}),
        rec("explode", {{"sketch", "Sketch1"}, {"entity", "Sketch1/Rectangle1"}}),
        rec("move_entities",
            {{"sketch", "Sketch1"}, {"entities", "Line5; Line6;Line5"}, {"x", "1 cm"}, {"y", -2}}),
    };
    for (const CommandRecord& record : records) {
        ASSERT_TRUE(test::runUndoRedo(stack, record)) << record.toText();
        EXPECT_EQ(stack.undoSteps().back().commands.back()->record(), record);
    }
    // Line2 is untouched; the trimmed Line1 ends on it and its far piece Line4 reached the
    // rectangle, which broke into Line5 to Line8.
    EXPECT_TRUE(sketch::testing::near2d(line("Line1").end, 10, 0, 1e-6));
    EXPECT_TRUE(sketch::testing::near2d(line("Line2").start, 10, -5, 1e-6));
    EXPECT_TRUE(sketch::testing::near2d(line("Line4").start, 20, 0, 1e-6));
    // Line5 (the bottom) moved by (10, -2) once, though named twice; the others followed.
    EXPECT_TRUE(sketch::testing::near2d(line("Line5").start, 50, -2, 1e-6));
    EXPECT_TRUE(sketch::testing::near2d(line("Line6").end, 60, 3, 1e-6));
    EXPECT_NEAR(line("Line4").end.X(), 50.0, 1e-6);
    EXPECT_EQ(sketch1().findEntity("Rectangle1"), nullptr);
}

}  // namespace
}  // namespace cad
