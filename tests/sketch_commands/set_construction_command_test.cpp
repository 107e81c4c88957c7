// set_construction through the registry and the stack: the flag changes in place and undo writes
// the replaced flag back; nothing else of the sketch changes.
#include "core/sketch_commands/set_construction_command.h"

#include <gtest/gtest.h>

#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using test::rec;

CommandRecord marking(CommandValue construction, const char* entity = "Line1",
                      const char* sketchName = "Sketch1")
{
    return rec("set_construction",
               {{"sketch", sketchName}, {"entity", entity}, {"construction", std::move(construction)}});
}

class SetConstructionTest : public test::ConstraintCommandTest {
protected:
    SetConstructionTest()
    {
        sketch::Entity projected = test::lineEntity("Line2", 0, 5, 10, 5);
        projected.source = "Body1/Extrude1.end";
        // The horizontal constraint does not hold: setting a flag must not solve.
        sketch1().setEntities({test::lineEntity("Line1", 0, 0, 10, 1), projected});
        sketch1().setConstraints(
            {test::storedConstraint("Horizontal1", sketch::ConstraintKind::Horizontal, {{"Line1", ""}})});
    }

    bool isConstruction(const char* name) { return sketch1().findEntity(name)->construction; }
};

TEST_F(SetConstructionTest, MarksAndUnmarks)
{
    ASSERT_TRUE(test::runUndoRedo(stack, marking(true)));
    EXPECT_TRUE(isConstruction("Line1"));
    EXPECT_EQ(line("Line1").end.Y(), 1.0);
    EXPECT_EQ(stack.undoSteps().back().records.front(), marking(true));
    ASSERT_TRUE(stack.undo());
    EXPECT_FALSE(isConstruction("Line1"));
    EXPECT_EQ(run(marking(true, "Line1", "sketch1")), "Line1 is now construction geometry.");
    EXPECT_EQ(run(marking(false)), "Line1 is now normal geometry.");
    EXPECT_FALSE(isConstruction("Line1"));
    EXPECT_TRUE(stack.undo());
    EXPECT_TRUE(isConstruction("Line1"));
}

TEST_F(SetConstructionTest, ClearingAnAlreadyNormalEntityStaysNormalOnUndo)
{
    ASSERT_TRUE(test::runUndoRedo(stack, marking(false)));
    ASSERT_TRUE(stack.undo());
    EXPECT_FALSE(isConstruction("Line1"));
}

TEST_F(SetConstructionTest, AProjectedEntityKeepsItsSource)
{
    ASSERT_TRUE(test::runUndoRedo(stack, marking(true, "Line2")));
    EXPECT_TRUE(isConstruction("Line2"));
    EXPECT_EQ(sketch1().findEntity("Line2")->source, "Body1/Extrude1.end");
}

TEST_F(SetConstructionTest, UndoPassesOverAVanishedEntity)
{
    run(marking(true));
    sketch1().eraseEntity("Line1");
    EXPECT_TRUE(stack.undo());
    EXPECT_EQ(sketch1().findEntity("Line1"), nullptr);
}

TEST_F(SetConstructionTest, Refusals)
{
    const test::Refusal refusals[] = {
        {"one", marking(std::int64_t{1}), "set_construction: 'construction' must be true or false."},
        {"text", marking("true"), "set_construction: 'construction' must be true or false."},
        {"absent", rec("set_construction", {{"sketch", "Sketch1"}, {"entity", "Line1"}}),
         "set_construction: missing argument 'construction'."},
        {"no entity", rec("set_construction", {{"sketch", "Sketch1"}, {"construction", true}}),
         "set_construction: missing string argument 'entity'."},
        {"no sketch", rec("set_construction", {{"entity", "Line1"}, {"construction", true}}),
         "set_construction: missing string argument 'sketch'."},
        {"other case", marking(true, "line1"), "Sketch1 has no entity named 'line1'."},
        {"unknown sketch", marking(true, "Line1", "Sketch9"), "No sketch named 'Sketch9' exists."},
        {"extra argument",
         rec("set_construction",
             {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"construction", true}, {"value", 1.0}}),
         "set_construction: unknown argument 'value'. Expected one of: sketch, entity, construction."},
    };
    test::expectRefusals(stack, refusals);
}

}  // namespace
}  // namespace cad
