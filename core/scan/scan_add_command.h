// The command that adds one object made from scan work (a scan, a fitted primitive, a sketch, a
// body or a deviation analysis): the builder runs once, undo takes the object out and keeps it,
// redo puts the very same object back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Makes the new object from the document and the record; may write what it resolved (the exact
/// names, the chosen name) into the record, and writes its success message.
using ScanObjectBuilder = std::function<Result<std::unique_ptr<DocumentObject>>(
    Document& document, CommandRecord& record, std::string& message)>;

class ScanAddCommand : public Command {
public:
    ScanAddCommand(CommandRecord record, ScanObjectBuilder builder);
    ~ScanAddCommand() override;

    /// The record as the builder rewrote it.
    CommandRecord record() const override;
    /// First run: the builder's object added at the end (before the rollback marker), updated
    /// and announced, with the builder's message; the builder's failure changes nothing. After
    /// an undo: the kept object itself added back, with the same message.
    CommandResult execute(Document& document) override;
    /// Takes the object out and keeps it; nothing when it is no longer in the document.
    void undo(Document& document) override;

private:
    CommandRecord record_;
    ScanObjectBuilder builder_;
    std::string objectName_;
    std::string message_;
    std::unique_ptr<DocumentObject> kept_;
};

}  // namespace cad
