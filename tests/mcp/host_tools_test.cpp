// The host's tools: undo and redo of whole tool calls, and a new document guarded against
// losing unsaved changes.
#include <gtest/gtest.h>

#include "core/commands/command_stack.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class HostToolsTest : public HandlerFixture {};

TEST_F(HostToolsTest, UndoAndRedoNameTheStepAndSayWhenThereIsNone)
{
    const Json nothing = call("undo");
    EXPECT_TRUE(isError(nothing));
    EXPECT_EQ(text(nothing), "Nothing to undo.");

    call("test_add_box");
    const DocumentSnapshot after = takeSnapshot(host.document());
    const Json undone = call("undo");
    EXPECT_FALSE(isError(undone));
    EXPECT_EQ(text(undone), "Undid test_add_box.");
    EXPECT_TRUE(host.document().objects().empty());

    const Json redone = call("redo");
    EXPECT_FALSE(isError(redone));
    EXPECT_EQ(text(redone), "Redid test_add_box.");
    EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));

    const Json noRedo = call("redo");
    EXPECT_TRUE(isError(noRedo));
    EXPECT_EQ(text(noRedo), "Nothing to redo.");
}

TEST_F(HostToolsTest, NewProjectIsRefusedWhileThereAreUnsavedChanges)
{
    call("test_add_box");
    const DocumentSnapshot before = takeSnapshot(host.document());
    const Json refused = call("new_project");
    EXPECT_TRUE(isError(refused));
    EXPECT_EQ(
        text(refused),
        "The open document has unsaved changes. Save it first (save_project), or ask the user to save or "
        "discard them.");
    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_EQ(host.commandStack().undoSteps().size(), 1u);

    // Undone back to the saved state, the document may be replaced; the redo step goes with it.
    call("undo");
    const Json started = call("new_project");
    EXPECT_FALSE(isError(started));
    EXPECT_EQ(text(started), "Started a new document.");
    EXPECT_TRUE(host.commandStack().redoSteps().empty());
}

TEST_F(HostToolsTest, NewProjectEmptiesASavedDocumentAndItsHistory)
{
    call("test_add_box");
    call("test_add_box");
    host.commandStack().markSaved();
    const Json started = call("new_project");
    ASSERT_FALSE(isError(started)) << text(started);
    EXPECT_TRUE(host.document().objects().empty());
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
    EXPECT_FALSE(host.commandStack().hasUnsavedChanges());
    // Names start over in the new document.
    EXPECT_EQ(text(call("test_add_box")), "Added Box1.");
}

}  // namespace
}  // namespace cad::test
