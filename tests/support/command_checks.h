// Checks every command's tests make: a failing command changes nothing, and a successful one
// is a single undo step that undo and redo take back and forth exactly.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"

namespace cad::test {

/// Runs `record`, which must fail (with exactly `message` when one is given) and leave the
/// document's state and the undo and redo histories as they were.
::testing::AssertionResult failsWithoutChange(CommandStack& stack, const CommandRecord& record,
                                              std::string_view message = {});

/// Runs `record`, which must succeed and add one undo step; then undoes and redoes it twice,
/// comparing the document with its state before the run after each undo and with its state
/// after the run after each redo. Leaves the command done. Use outside undo groups.
::testing::AssertionResult runUndoRedo(CommandStack& stack, const CommandRecord& record);

}  // namespace cad::test
