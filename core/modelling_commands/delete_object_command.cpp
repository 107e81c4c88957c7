// delete_object: finding the deletion set, refusing it while others use it, taking the objects
// out, rebuilding the bodies that lost features, and putting everything back on undo.
#include "core/modelling_commands/delete_object_command.h"

#include <algorithm>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/modelling_commands/deletion.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"

namespace cad {
namespace {

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += text.empty() ? "" : ", ";
        text += name;
    }
    return text;
}

// Updates every object of class T and tells the document of each one that changed.
template <class T>
void updateAll(Document& document)
{
    std::vector<T*> objects;
    for (const auto& object : document.objects()) {
        if (auto* typed = dynamic_cast<T*>(object.get())) {
            objects.push_back(typed);
        }
    }
    for (T* object : objects) {
        if (object->update(document)) {
            document.notifyChanged(*object);
        }
    }
}

}  // namespace

DeleteObjectCommand::DeleteObjectCommand(std::string object, bool withDependents)
    : object_(std::move(object)), withDependents_(withDependents)
{
}

DeleteObjectCommand::~DeleteObjectCommand() = default;

CommandRecord DeleteObjectCommand::record() const
{
    CommandRecord record("delete_object");
    record.set("object", object_);
    if (withDependents_) {
        record.set("with_dependents", true);
    }
    return record;
}

CommandResult DeleteObjectCommand::execute(Document& document)
{
    const DocumentObject* object = document.findByName(object_);
    if (object == nullptr) {
        return CommandResult::failure(document.lookupError(object_));
    }

    // The set, found before anything changes.
    DeletionList list(document);
    collectDeletion(document, object->name(), list);
    addEmptiedBodies(list, document);
    for (std::vector<std::string> users = usersOutside(document, list); !users.empty();
         users = usersOutside(document, list)) {
        if (!withDependents_) {
            return CommandResult::failure(text::toValidUtf8(object_) + " is used by " +
                                          text::toValidUtf8(joined(users)) +
                                          "; delete that first, or delete with its dependents.");
        }
        for (const std::string& user : users) {
            collectDeletion(document, user, list);
        }
        addEmptiedBodies(list, document);
    }

    // Bodies that stay lose the features that go.
    savedFeatures_.clear();
    for (const std::string& name : list.names()) {
        if (dynamic_cast<const FeatureObject*>(document.objectNamed(name)) == nullptr) {
            continue;
        }
        const GeometryObject* found = list.bodyOf(name);
        if (found == nullptr || list.contains(found->name())) {
            continue;
        }
        auto* body = static_cast<GeometryObject*>(document.objectNamed(found->name()));
        const auto saved = std::find_if(savedFeatures_.begin(), savedFeatures_.end(),
                                        [&](const auto& entry) { return entry.first == body->name(); });
        if (saved == savedFeatures_.end()) {
            savedFeatures_.emplace_back(body->name(), body->features());
        }
        std::vector<std::string> features = body->features();
        std::erase(features, name);
        body->setFeatures(std::move(features));
    }

    rollback_ = document.rollback();
    removed_.clear();
    for (const std::string& name : list.names()) {
        if (const DocumentObject* taken = document.objectNamed(name)) {
            TakenObject out = document.takeObject(taken->id());
            removed_.emplace_back(std::move(out.object), out.position);
        }
    }

    std::string failures;
    for (const auto& [name, features] : savedFeatures_) {
        if (auto* body = dynamic_cast<GeometryObject*>(document.objectNamed(name))) {
            if (const Result<void> rebuilt = body->rebuild(document); !rebuilt.ok()) {
                failures += " " + rebuilt.error();
            }
            document.notifyChanged(*body);
        }
    }
    updateAll<InstanceObject>(document);
    // Scan analyses and fits stay behind with what they lost as their error.
    updateAll<DeviationObject>(document);
    updateAll<FitObject>(document);

    std::string message = "Deleted " + text::toValidUtf8(object_);
    if (withDependents_ && removed_.size() >= 2) {
        message += " and what used it";
    }
    message += ".";
    if (!failures.empty()) {
        message += " Now failing:" + failures;
    }
    return CommandResult::success(std::move(message));
}

void DeleteObjectCommand::undo(Document& document)
{
    for (auto it = removed_.rbegin(); it != removed_.rend(); ++it) {
        document.addObject(std::move(it->first), it->second);
    }
    removed_.clear();
    document.setRollback(rollback_, false);
    for (auto& [name, features] : savedFeatures_) {
        if (auto* body = dynamic_cast<GeometryObject*>(document.objectNamed(name))) {
            body->setFeatures(std::move(features));
            (void)body->rebuild(document);
            document.notifyChanged(*body);
        }
    }
    savedFeatures_.clear();
    updateAll<ConnectionObject>(document);
    updateAll<InstanceObject>(document);
    updateAll<DeviationObject>(document);
    updateAll<FitObject>(document);
}

Result<std::unique_ptr<Command>> makeDeleteObjectCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"object", "with_dependents"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> object = record.string("object");
    if (!object || object->empty()) {
        return Error{"delete_object: missing string argument 'object'."};
    }
    Result<bool> withDependents = readBoolean(record, "with_dependents", false);
    if (!withDependents) {
        return Error{withDependents.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<DeleteObjectCommand>(*object, *withDependents));
}

}  // namespace cad
