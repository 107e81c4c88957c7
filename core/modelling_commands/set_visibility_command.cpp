// set_visibility: finding the object and flipping its visibility back and forth.
#include "core/modelling_commands/set_visibility_command.h"

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"

namespace cad {

CommandRecord SetVisibilityCommand::record() const
{
    CommandRecord record("set_visibility");
    record.set("object", object_).set("visible", visible_);
    return record;
}

CommandResult SetVisibilityCommand::execute(Document& document)
{
    DocumentObject* object = document.findByName(object_);
    if (object == nullptr) {
        return CommandResult::failure(document.lookupError(object_));
    }
    changedId_ = object->id();
    previousVisible_ = object->visible();
    object->setVisible(visible_);
    document.notifyChanged(*object);
    return CommandResult::success((visible_ ? "Showing " : "Hid ") + text::toValidUtf8(object_) + ".");
}

void SetVisibilityCommand::undo(Document& document)
{
    if (DocumentObject* object = document.findById(changedId_)) {
        object->setVisible(previousVisible_);
        document.notifyChanged(*object);
    }
}

Result<std::unique_ptr<Command>> makeSetVisibilityCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"object", "visible"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> object = record.string("object");
    if (!object || object->empty()) {
        return Error{"set_visibility: missing string argument 'object'."};
    }
    const std::optional<bool> visible = record.boolean("visible");
    if (!visible) {
        return Error{"set_visibility: 'visible' must be true or false."};
    }
    return std::unique_ptr<Command>(std::make_unique<SetVisibilityCommand>(*object, *visible));
}

}  // namespace cad
