// The snapshot command base: changes go to copies, failures leave no trace, undo and redo install
// the exact stored lists without running the change again, and removed entities leave patterns
// and text paths tidy.
#include "core/sketch_commands/sketch_snapshot_command.h"

#include <gtest/gtest.h>

#include "tests/sketch_commands/constraint_command_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad {
namespace {

using test::ConstraintCommandTest;
using test::lineEntity;
using test::rec;

/// Appends a point named after its run count, moves Line1 and adds a pattern; or changes the
/// lists and then refuses.
class CountingCommand : public SketchSnapshotCommand {
public:
    CountingCommand(int& runs, bool refuse) : SketchSnapshotCommand("sketch1"), runs_(runs), refuse_(refuse)
    {
    }

    CommandRecord record() const override { return CommandRecord("counting"); }

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override
    {
        ++runs_;
        EXPECT_NE(workingPatterns(), nullptr);
        entities.push_back(test::pointEntity("P" + std::to_string(runs_), runs_, 0));
        std::get<sketch::Line>(entities.front().geometry).end.SetY(0.1 * runs_);
        constraints.clear();
        workingPatterns()->push_back(
            {"Pattern9", "sketch_pattern_circular", {}, {"P" + std::to_string(runs_)}});
        if (refuse_) {
            return CommandResult::failure("Refused.");
        }
        return CommandResult::success("Ran " + std::to_string(runs_) + ".");
    }

private:
    int& runs_;
    bool refuse_;
};

class SketchSnapshotCommandTest : public ConstraintCommandTest {
protected:
    SketchSnapshotCommandTest()
    {
        // Line1 is not horizontal although a constraint says so: only a re-solve would move it.
        sketch1().setEntities({lineEntity("Line1", 0, 0, 10, 3), lineEntity("Line2", 0, 5, 10, 5),
                               lineEntity("Line3", 0, 8, 10, 8), lineEntity("Line4", 0, 9, 10, 9)});
        sketch1().setConstraints(
            {test::storedConstraint("Horizontal1", sketch::ConstraintKind::Horizontal, {{"Line1", ""}})});
        sketch1().setPatterns(
            {{"Pattern1", "sketch_pattern_rectangular", {{"count", 3.0}}, {"Line2", "Line3"}},
             {"Pattern2", "sketch_pattern_circular", {}, {"Line4"}}});
    }
};

TEST_F(SketchSnapshotCommandTest, RedoInstallsTheStoredResultWithoutApplyingAgain)
{
    int runs = 0;
    CountingCommand command(runs, false);
    const test::DocumentSnapshot before = test::takeSnapshot(document);
    EXPECT_EQ(command.execute(document).message, "Ran 1.");
    const test::DocumentSnapshot after = test::takeSnapshot(document);
    ASSERT_NE(sketch1().findEntity("P1"), nullptr);
    EXPECT_NE(sketch1().findPattern("Pattern9"), nullptr);

    for (int round = 0; round < 2; ++round) {
        command.undo(document);
        EXPECT_TRUE(test::sameState(before, test::takeSnapshot(document)));
        const CommandResult redone = command.execute(document);
        EXPECT_TRUE(redone.ok);
        EXPECT_EQ(redone.message, "Ran 1.");
        EXPECT_TRUE(test::sameState(after, test::takeSnapshot(document)));
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(SketchSnapshotCommandTest, ARefusedChangeLeavesNoTrace)
{
    int runs = 0;
    const test::DocumentSnapshot before = test::takeSnapshot(document);
    const CommandResult result = stack.executeAndRecord(std::make_unique<CountingCommand>(runs, true));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Refused.");
    EXPECT_TRUE(test::untouched(before, test::takeSnapshot(document)));
    EXPECT_TRUE(stack.undoSteps().empty());
}

TEST_F(SketchSnapshotCommandTest, UndoAndRedoRestoreTheExactListsWithoutSolving)
{
    const sketch::Line line1 = line("Line1");
    ASSERT_TRUE(
        test::runUndoRedo(stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line4"}})));
    ASSERT_TRUE(stack.undo());
    // Bit for bit: the unsolved line stays exactly where it was stored.
    EXPECT_EQ(line("Line1").end.Y(), line1.end.Y());
    EXPECT_EQ(line("Line1").end.X(), line1.end.X());
    ASSERT_NE(sketch1().findEntity("Line4"), nullptr);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(line("Line1").end.Y(), 3.0);
}

TEST_F(SketchSnapshotCommandTest, PatternsLoseDeletedCopiesAndEmptyPatternsGo)
{
    ASSERT_TRUE(
        test::runUndoRedo(stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line4"}})));
    ASSERT_TRUE(
        test::runUndoRedo(stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line2"}})));
    ASSERT_EQ(sketch1().patterns().size(), 1u);
    EXPECT_EQ(sketch1().patterns()[0].id, "Pattern1");
    EXPECT_EQ(sketch1().patterns()[0].copies, std::vector<std::string>{"Line3"});

    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.undo());
    ASSERT_EQ(sketch1().patterns().size(), 2u);
    EXPECT_EQ(sketch1().patterns()[0].copies, (std::vector<std::string>{"Line2", "Line3"}));
    EXPECT_EQ(sketch1().patterns()[1].copies, std::vector<std::string>{"Line4"});
}

TEST_F(SketchSnapshotCommandTest, ATextStopsFollowingADeletedCurveSoALaterCurveOfThatNameIsNotBound)
{
    sketch::Text text;
    text.text = "Label";
    text.path = "Line2";
    sketch1().addEntity({"Text1", text});
    sketch::Text orphan = text;
    orphan.path = "Line9";  // named nothing before the change: left as it is
    sketch1().addEntity({"Text2", orphan});
    const auto textOf = [this](const char* name) -> const sketch::Text& {
        return std::get<sketch::Text>(sketch1().findEntity(name)->geometry);
    };
    ASSERT_FALSE(textOf("Text1").pathPoints.empty());

    ASSERT_TRUE(
        test::runUndoRedo(stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line2"}})));
    EXPECT_EQ(textOf("Text1").path, "");
    EXPECT_TRUE(textOf("Text1").pathPoints.empty());
    EXPECT_EQ(textOf("Text2").path, "Line9");

    // A new curve that reuses the name does not pick the text up.
    sketch1().addEntity(lineEntity("Line2", 0, 0, 50, 50));
    EXPECT_TRUE(textOf("Text1").pathPoints.empty());
    sketch1().eraseEntity("Line2");

    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(textOf("Text1").path, "Line2");
    EXPECT_FALSE(textOf("Text1").pathPoints.empty());
}

TEST_F(SketchSnapshotCommandTest, UndoAfterTheSketchWasDeletedDoesNothing)
{
    run(rec("delete_constraint", {{"sketch", "Sketch1"}, {"constraint", "Horizontal1"}}));
    TakenObject taken = document.takeObject(sketch1().id());
    ASSERT_NE(taken.object, nullptr);
    const test::DocumentSnapshot empty = test::takeSnapshot(document);
    EXPECT_TRUE(stack.undo());
    EXPECT_TRUE(test::untouched(empty, test::takeSnapshot(document)));
    const CommandResult redone = stack.redo();
    EXPECT_FALSE(redone.ok);
    EXPECT_EQ(redone.message, "No sketch named 'Sketch1' exists.");
}

TEST_F(SketchSnapshotCommandTest, AMissingSketchIsNamedAsTyped)
{
    EXPECT_TRUE(test::failsWithoutChange(
        stack, rec("delete_constraint", {{"sketch", "Sketch9"}, {"constraint", "Horizontal1"}}),
        "No sketch named 'Sketch9' exists."));
}

}  // namespace
}  // namespace cad
