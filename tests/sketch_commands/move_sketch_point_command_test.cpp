// move_sketch_point through the registry and the stack: the dragged point lands on its target
// and constrained geometry follows; drags the constraints forbid change nothing.
#include "core/sketch_commands/move_sketch_point_command.h"

#include <gtest/gtest.h>

#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::testing::near2d;
using test::rec;

CommandRecord drag(CommandValue point, CommandValue x, CommandValue y)
{
    return rec(
        "move_sketch_point",
        {{"sketch", "Sketch1"}, {"point", std::move(point)}, {"x", std::move(x)}, {"y", std::move(y)}});
}

class MoveSketchPointTest : public test::ConstraintCommandTest {
protected:
    MoveSketchPointTest() { sketch1().setEntities({test::lineEntity("Line1", 0, 0, 10, 0)}); }

    void fixStartWithLength()
    {
        run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Line1.start"}}));
        run(rec("add_constraint",
                {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", 10.0}}));
        stack.clear();
    }
};

TEST_F(MoveSketchPointTest, AFreeEndLandsOnTheTargetAndTheStartStays)
{
    ASSERT_TRUE(test::runUndoRedo(stack, drag(" Line1.end ", 10.0, "2cm")));
    EXPECT_TRUE(near2d(line("Line1").end, 10, 20, 1e-6));
    EXPECT_TRUE(near2d(line("Line1").start, 0, 0, 1e-6));
    EXPECT_EQ(stack.undoSteps().back().records.front(), drag("Line1.end", 10.0, 20.0));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(run(drag("Line1.end", 10.0, 20.0)), "Moved Line1.end.");
}

TEST_F(MoveSketchPointTest, TheConstrainedLineTurnsAboutItsFixedStart)
{
    fixStartWithLength();
    ASSERT_TRUE(test::runUndoRedo(stack, drag("Line1.end", 8.0, 6.0)));
    EXPECT_TRUE(near2d(line("Line1").end, 8, 6, 1e-5));
    EXPECT_TRUE(near2d(line("Line1").start, 0, 0, 1e-6));
    EXPECT_TRUE(test::failsWithoutChange(stack, drag("Line1.end", 20.0, 0.0),
                                         "The constraints don't allow that position."));
}

TEST_F(MoveSketchPointTest, Refusals)
{
    sketch::Entity projected = test::lineEntity("Line2", 0, 5, 10, 5);
    projected.source = "Body1/Extrude1.end";
    sketch1().addEntity(projected);
    const test::Refusal refusals[] = {
        {"a whole line", drag("Line1", 1.0, 1.0), "Only points can be dragged."},
        {"no such point", drag("Line7.end", 1.0, 1.0), "Only points can be dragged."},
        {"projected", drag("Line2.end", 1.0, 1.0),
         "Line2 is projected: it follows what it was projected from."},
        {"blank point", drag("  ", 1.0, 1.0),
         "move_sketch_point: 'point' must be a reference like \"Line1.end\"."},
        {"no point", rec("move_sketch_point", {{"sketch", "Sketch1"}, {"x", 1.0}, {"y", 1.0}}),
         "move_sketch_point: missing string argument 'point'."},
        {"no y", rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line1.end"}, {"x", 1.0}}),
         "move_sketch_point: give the new position in 'x' and 'y'."},
        {"bad y", drag("Line1.end", 1.0, false), "move_sketch_point: 'y' must be a length."},
        {"unknown argument",
         rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line1.end"}, {"z", 1.0}}),
         "move_sketch_point: unknown argument 'z'. Expected one of: sketch, point, x, y."},
    };
    test::expectRefusals(stack, refusals);
}

}  // namespace
}  // namespace cad
