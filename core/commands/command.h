// The command interface: one undoable edit of a document, and the result it reports.
#pragma once

#include <string>
#include <utility>

#include "core/commands/command_record.h"

namespace cad {

class Document;

/// Whether an edit was made, and the text for the user: the error when `ok` is false, an
/// optional report (possibly empty) when it is true.
struct CommandResult {
    bool ok = false;
    std::string message;

    static CommandResult success(std::string message = {}) { return {true, std::move(message)}; }
    static CommandResult failure(std::string message) { return {false, std::move(message)}; }
};

/// One undoable edit. Commands are made by the registry's factories and owned through
/// std::unique_ptr. The stack calls `undo` only after a successful `execute`, and may execute the
/// same object again afterwards (redo), so the two alternate any number of times.
///
/// `execute` is all or nothing: when it reports failure the document must be exactly as it was
/// before the call, so a command that fails part way rolls back its own partial work first.
/// `undo` restores exactly the state before the matching `execute` and cannot fail.
class Command {
public:
    virtual ~Command() = default;

    /// The record that describes the command as it ran; a name chosen during execution for a
    /// new object is reported under the key "name".
    virtual CommandRecord record() const = 0;
    /// Performs the edit on the document.
    virtual CommandResult execute(Document& document) = 0;
    /// Reverts what the last successful `execute` of this object did.
    virtual void undo(Document& document) = 0;
};

}  // namespace cad
