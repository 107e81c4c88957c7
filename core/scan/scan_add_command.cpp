// Running an object builder once, and taking its object out and back on undo and redo.
#include "core/scan/scan_add_command.h"

#include "core/document/document.h"

namespace cad {

ScanAddCommand::ScanAddCommand(CommandRecord record, ScanObjectBuilder builder)
    : record_(std::move(record)), builder_(std::move(builder))
{
}

ScanAddCommand::~ScanAddCommand() = default;

CommandRecord ScanAddCommand::record() const
{
    return record_;
}

CommandResult ScanAddCommand::execute(Document& document)
{
    if (kept_) {
        document.addObject(std::move(kept_), -1);
        return CommandResult::success(message_);
    }
    std::string message;
    CommandRecord record = record_;
    Result<std::unique_ptr<DocumentObject>> built = builder_(document, record, message);
    if (!built) return CommandResult::failure(built.error());
    record_ = std::move(record);
    message_ = std::move(message);
    objectName_ = (*built)->name();
    document.addObject(std::move(built).value(), -1);
    if (DocumentObject* added = document.objectNamed(objectName_)) {
        added->update(document);
        document.notifyChanged(*added);
    }
    return CommandResult::success(message_);
}

void ScanAddCommand::undo(Document& document)
{
    DocumentObject* object = document.objectNamed(objectName_);
    if (object == nullptr) return;
    kept_ = document.takeObject(object->id()).object;
}

}  // namespace cad
