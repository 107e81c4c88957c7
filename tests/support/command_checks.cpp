// The do / undo / redo and fail-without-change checks of command tests.
#include "tests/support/command_checks.h"

#include "tests/support/document_snapshot.h"

namespace cad::test {

::testing::AssertionResult failsWithoutChange(CommandStack& stack, const CommandRecord& record,
                                              std::string_view message)
{
    const DocumentSnapshot before = takeSnapshot(stack.document());
    const std::size_t undoCount = stack.undoSteps().size();
    const std::size_t redoCount = stack.redoSteps().size();
    const std::int64_t sequence = stack.currentSequence();

    const CommandResult result = stack.run(record);
    if (result.ok) {
        return ::testing::AssertionFailure() << record.toText() << " succeeded: " << result.message;
    }
    if (!message.empty() && result.message != message) {
        return ::testing::AssertionFailure() << record.toText() << " failed with \"" << result.message
                                             << "\", expected \"" << message << "\"";
    }
    if (stack.undoSteps().size() != undoCount || stack.redoSteps().size() != redoCount ||
        stack.currentSequence() != sequence) {
        return ::testing::AssertionFailure() << record.toText() << " failed but changed the undo history";
    }
    ::testing::AssertionResult same = sameState(before, takeSnapshot(stack.document()));
    if (!same) {
        return ::testing::AssertionFailure()
               << record.toText() << " failed but changed the document: " << same.message();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult runUndoRedo(CommandStack& stack, const CommandRecord& record)
{
    const DocumentSnapshot before = takeSnapshot(stack.document());
    const std::size_t undoCount = stack.undoSteps().size();
    const CommandResult result = stack.run(record);
    if (!result.ok) {
        return ::testing::AssertionFailure() << record.toText() << " failed: " << result.message;
    }
    if (stack.undoSteps().size() != undoCount + 1) {
        return ::testing::AssertionFailure() << record.toText() << " did not add one undo step";
    }
    const DocumentSnapshot after = takeSnapshot(stack.document());
    for (int round = 1; round <= 2; ++round) {
        if (!stack.undo()) {
            return ::testing::AssertionFailure() << "nothing to undo after " << record.toText();
        }
        ::testing::AssertionResult undone = sameState(before, takeSnapshot(stack.document()));
        if (!undone) {
            return ::testing::AssertionFailure()
                   << "undo " << round << " of " << record.toText()
                   << " did not give back the state before: " << undone.message();
        }
        const CommandResult redone = stack.redo();
        if (!redone.ok) {
            return ::testing::AssertionFailure()
                   << "redo " << round << " of " << record.toText() << " failed: " << redone.message;
        }
        ::testing::AssertionResult again = sameState(after, takeSnapshot(stack.document()));
        if (!again) {
            return ::testing::AssertionFailure() << "redo " << round << " of " << record.toText()
                                                 << " did not give the state after: " << again.message();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace cad::test
