// set_visibility: shows or hides one object.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Sets an object's visibility (also when it has it already) and tells the document; undo puts
/// the earlier state back on the same object.
class SetVisibilityCommand : public Command {
public:
    SetVisibilityCommand(std::string object, bool visible) : object_(std::move(object)), visible_(visible) {}

    /// set_visibility with "object" as given and "visible".
    CommandRecord record() const override;
    /// "Showing <object>." or "Hid <object>." with the text as given; the lookup message when it
    /// designates no object.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::string object_;
    bool visible_ = true;
    bool previousVisible_ = true;
    ObjectId changedId_ = 0;
};

/// The factory of set_visibility: a non-empty text `object` and a boolean `visible`.
Result<std::unique_ptr<Command>> makeSetVisibilityCommand(const CommandRecord& record);

}  // namespace cad
