// The sketch operation commands: the shared factory's checks in their order, the record kept as
// given, one undo step per run, and refusals (the operations', the entity check's and the mirror
// line's) that change nothing.
#include "core/sketch_commands/sketch_operation_command.h"

#include <gtest/gtest.h>

#include <cmath>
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
    // A circle picked exactly where it is cut would become an arc of no sweep: it fails the entity
    // check. A move so far that a line's ends would fall together is beyond the model's range.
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
         "move_entities: give both x and y (a point in the sketch)."},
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

TEST_F(SketchOperationCommandTest, TheFactoryReadsWhatEachNewOperationNeeds)
{
    std::string many;
    for (int i = 0; i <= 10000; ++i) {
        many += "Line1;";
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Refusal refusals[] = {
        {"mirror takes no point",
         rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", "YAxis"}, {"x", 1.0}}),
         "mirror: unknown argument 'x'. Expected one of: sketch, entities, line."},
        {"group takes a list", rec("group", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "group: unknown argument 'entity'. Expected one of: sketch, entities."},
        {"text_to_outlines takes one",
         rec("text_to_outlines", {{"sketch", "Sketch1"}, {"entities", "Text1"}}),
         "text_to_outlines: unknown argument 'entities'. Expected one of: sketch, entity."},
        {"sketch a number", rec("offset", {{"sketch", 1.0}, {"entities", "Line1"}, {"distance", 1.0}}),
         "offset: missing string argument 'sketch'."},
        {"no entities", rec("offset", {{"sketch", "Sketch1"}, {"distance", 1.0}}),
         "offset: say which entities."},
        {"no entity", rec("text_to_outlines", {{"sketch", "Sketch1"}, {"entity", " ; "}}),
         "text_to_outlines: say which entity."},
        {"too many to offset", rec("offset", {{"sketch", "Sketch1"}, {"entities", many}, {"distance", 1.0}}),
         "offset: too many entities: give at most 10000."},
        {"too many to mirror", rec("mirror", {{"sketch", "Sketch1"}, {"entities", many}, {"line", "XAxis"}}),
         "mirror: too many entities: give at most 10000."},
        {"too many to group", rec("group", {{"sketch", "Sketch1"}, {"entities", many}}),
         "group: too many entities: give at most 10000."},
        {"too many to ungroup", rec("ungroup", {{"sketch", "Sketch1"}, {"entities", many}}),
         "ungroup: too many entities: give at most 10000."},
        {"x alone",
         rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", 1.0}, {"x", 1.0}}),
         "offset: give both x and y (a point in the sketch)."},
        {"point before distance", rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"y", "far"}}),
         "offset: give both x and y (a point in the sketch)."},
        {"no distance", rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}}),
         "offset: missing length argument 'distance'."},
        {"distance a word",
         rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", "wide"}}),
         "offset: missing length argument 'distance'."},
        {"distance a flag", rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", true}}),
         "offset: missing length argument 'distance'."},
        {"distance NaN", rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", nan}}),
         "offset: missing length argument 'distance'."},
        {"distance infinite",
         rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", "1e999 mm"}}),
         "offset: missing length argument 'distance'."},
        {"no line", rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}}),
         "mirror: give the mirror line, e.g. \"Line3\" or \"YAxis\"."},
        {"line a number", rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", 3.0}}),
         "mirror: give the mirror line, e.g. \"Line3\" or \"YAxis\"."},
    };
    test::expectRefusals(stack, refusals);

    // Zero and negative distances, and blank lines, pass the factory: the operations judge them.
    for (const CommandRecord& record :
         {rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", 0.0}}),
          rec("offset",
              {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", "-2 cm"}, {"x", 1}, {"y", 2}}),
          rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", "   "}})}) {
        Result<std::unique_ptr<Command>> made = makeSketchOperationCommand(
            record, record.name == "offset" ? SketchOperation::Offset : SketchOperation::Mirror);
        ASSERT_TRUE(made.ok()) << made.error();
        const auto& command = dynamic_cast<const SketchOperationCommand&>(**made);
        EXPECT_EQ(command.record(), record);
        if (record.name == "mirror") {
            EXPECT_EQ(command.arguments().line, "   ");
        } else if (command.arguments().point) {
            EXPECT_DOUBLE_EQ(command.arguments().distance, -20.0);
        }
    }
}

TEST_F(SketchOperationCommandTest, NewOperationsRefuseWithoutChange)
{
    // A line running into a 1 degree arc at a right angle, offset toward the arc's centre so that
    // the arc's copy keeps a sweep of 5e-7 degrees: no valid arc, so the command refuses.
    const double a = sketch::toRadians(1.0 - 5e-7);
    const double t = 10 * std::sin(a) / (1 + std::sin(a));
    sketch1().setEntities({lineEntity("Line1", 2, 0, 10, 0),
                           {"Arc1", sketch::Arc{{0, 0}, 10, 0, 1}},
                           {"Text1", sketch::Text{}},
                           lineEntity("Line3", 20, 0, 30, 0)});
    const Refusal refusals[] = {
        {"sliver arc", rec("offset", {{"sketch", "Sketch1"}, {"entities", "Line1; Arc1"}, {"distance", t}}),
         "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn)."},
        {"zero",
         rec("offset",
             {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"distance", 1e-8}, {"x", 0}, {"y", 5}}),
         "The offset distance must not be zero."},
        {"blank line", rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", "   "}}),
         "'   ' isn't a line reference."},
        {"nothing after the point",
         rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", "Line3."}}),
         "'Line3.' isn't a line reference."},
        {"nothing before the point",
         rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", ".left"}}),
         "'.left' isn't a line reference."},
        {"not a line", rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1"}, {"line", "Arc1"}}),
         "'Arc1' isn't a line to mirror across."},
        {"text mirrored",
         rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1;Text1"}, {"line", "Line3"}}),
         "Text can't be mirrored (its letters would read backwards): convert it to outlines first."},
        {"not text", rec("text_to_outlines", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "'Line1' isn't text."},
        {"path-like", rec("group", {{"sketch", "Sketch1"}, {"entities", "Line1; Sketch1/../Line9"}}),
         "No entity named '../Line9'."},
        {"not grouped", rec("ungroup", {{"sketch", "Sketch1"}, {"entities", "Line1; Arc1"}}),
         "Those aren't grouped."},
        {"no sketch", rec("group", {{"sketch", "Sketch9"}, {"entities", "Line1"}}),
         "No sketch named 'Sketch9' exists."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(SketchOperationCommandTest, NewOperationsAreOneUndoStepEach)
{
    sketch1().setEntities({lineEntity("Line1", 1, 1, 3, 2), test::circleEntity("Circle1", 10, 0, 2)});
    const CommandRecord records[] = {
        rec("offset", {{"sketch", "Sketch1"}, {"entities", "Sketch1/Line1"}, {"distance", "2 mm"}}),
        rec("mirror", {{"sketch", "Sketch1"}, {"entities", "Line1; Circle1"}, {"line", " YAxis "}}),
        rec("group", {{"sketch", "Sketch1"}, {"entities", "Line1;Line2"}}),
        rec("ungroup", {{"sketch", "Sketch1"}, {"entities", "Line2"}}),
        rec("group", {{"sketch", "Sketch1"}, {"entities", "Circle2"}}),
    };
    for (const CommandRecord& record : records) {
        ASSERT_TRUE(test::runUndoRedo(stack, record)) << record.toText();
        EXPECT_EQ(stack.undoSteps().back().commands.back()->record(), record);
    }
    EXPECT_TRUE(
        sketch::testing::near2d(line("Line2").start, 1 - 2 / std::sqrt(5.0), 1 + 4 / std::sqrt(5.0), 1e-9));
    EXPECT_TRUE(sketch::testing::near2d(line("Line3").end, -3, 2, 1e-9));
    EXPECT_TRUE(sketch1().findEntity("Line1")->group.empty());
    EXPECT_EQ(sketch1().findEntity("Circle2")->group, "Group1");
}

}  // namespace
}  // namespace cad
