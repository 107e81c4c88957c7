// rename_object: the label it gives, numbered past the names and labels of the object's class.
#include "core/modelling_commands/rename_object_command.h"

#include <charconv>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"

namespace cad {

std::int32_t nameClassOf(const DocumentObject& object)
{
    if (dynamic_cast<const SketchObject*>(&object) != nullptr) {
        return 1;
    }
    if (dynamic_cast<const GeometryObject*>(&object) != nullptr) {
        return 2;
    }
    if (dynamic_cast<const FeatureObject*>(&object) != nullptr) {
        return 3;
    }
    return 0;
}

RenameObjectCommand::RenameObjectCommand(std::string objectText, std::string name)
    : objectText_(std::move(objectText)), newName_(trimWhitespace(name))
{
}

CommandRecord RenameObjectCommand::record() const
{
    CommandRecord record("rename_object");
    record.set("object", resolvedName_.empty() ? objectText_ : resolvedName_);
    record.set("name", newName_);
    return record;
}

bool RenameObjectCommand::isLabelTaken(const Document& document, const DocumentObject& object,
                                       std::string_view label) const
{
    // Another object's ID is taken whatever its class: a label equal to it could never be looked
    // up, since lookups try names before labels. Labels are kept apart within a class.
    const std::int32_t nameClass = nameClassOf(object);
    for (const auto& other : document.objects()) {
        if (other.get() == &object) {
            continue;
        }
        if (text::equalsIgnoringCase(other->name(), label) ||
            (nameClassOf(*other) == nameClass && text::equalsIgnoringCase(other->label(), label))) {
            return true;
        }
    }
    return false;
}

CommandResult RenameObjectCommand::execute(Document& document)
{
    DocumentObject* object = document.findByName(objectText_);
    if (object == nullptr) {
        return CommandResult::failure(document.lookupError(objectText_));
    }
    std::string label = text::equalsIgnoringCase(newName_, object->name()) ? std::string() : newName_;
    std::string note;
    if (!label.empty()) {
        if (Result<void> allowed = checkLabel(label); !allowed) {
            return CommandResult::failure(allowed.error());
        }
        // A label addresses the object like its ID, so it passes the same check as a new name.
        if (Result<void> allowed = checkNewObjectName("rename_object", "name", label); !allowed) {
            return CommandResult::failure(allowed.error());
        }
        if (isLabelTaken(document, *object, label)) {
            for (std::int64_t number = 2;; ++number) {
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
                std::string candidate = newName_ + " " + std::string(digits, end);
                if (!isLabelTaken(document, *object, candidate)) {
                    label = std::move(candidate);
                    break;
                }
            }
            note = " ('" + text::excerpt(newName_) + "' was taken)";
        }
    }
    resolvedName_ = object->name();
    oldLabel_ = object->label();
    object->setLabel(label);
    document.notifyObservers(*object);
    if (label.empty()) {
        return CommandResult::success(text::toValidUtf8(resolvedName_) + " shows its ID again.");
    }
    return CommandResult::success("Renamed " + text::toValidUtf8(resolvedName_) + " to " +
                                  text::toValidUtf8(label) + note + ".");
}

void RenameObjectCommand::undo(Document& document)
{
    if (DocumentObject* object = document.objectNamed(resolvedName_)) {
        object->setLabel(oldLabel_);
        document.notifyObservers(*object);
    }
}

Result<std::unique_ptr<Command>> makeRenameObjectCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"object", "name"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> object = record.string("object");
    if (!object || object->empty()) {
        return Error{"rename_object: missing string argument 'object'."};
    }
    const std::optional<std::string> name = record.string("name");
    if (!name) {
        return Error{"rename_object: missing string argument 'name'."};
    }
    return std::unique_ptr<Command>(std::make_unique<RenameObjectCommand>(*object, *name));
}

}  // namespace cad
