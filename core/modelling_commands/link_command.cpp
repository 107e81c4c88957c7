// link_to_file, embed and update_links: one command class with three kinds, keeping the objects
// it moved and snapshots of the components it changed for its undo.
#include "core/modelling_commands/link_command.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/assembly_objects.h"
#include "core/document/feature_object.h"
#include "core/document/file_hash.h"
#include "core/modelling_commands/assembly_command.h"
#include "core/project/linked_part.h"
#include "core/project/project_archive.h"

namespace cad {
namespace {

namespace fs = std::filesystem;

/// The path link_to_file writes: ".ksd" appended unless the file name ends in exactly ".ksd",
/// made absolute against the current folder.
std::string partFilePath(const std::string& given)
{
    fs::path path(given);
    if (path.extension() != ".ksd") path += ".ksd";
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal().string();
}

/// Whether two paths name the same file (the same file on disk, or the same resolved path).
bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::equivalent(a, b, error) && !error) return true;
    const fs::path left = fs::weakly_canonical(fs::absolute(a, error), error);
    const fs::path right = fs::weakly_canonical(fs::absolute(b, error), error);
    return !left.empty() && left == right;
}

/// Puts taken objects back at their positions, the last taken first.
void putBack(Document& document, std::vector<TakenObject>& taken)
{
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        document.addObject(std::move(it->object), it->position);
    }
    taken.clear();
}

}  // namespace

void LinkCommand::snapshot(const ComponentObject& component)
{
    snapshots_.push_back(LinkSnapshot{component.name(), component.link(), component.linkedBodies()});
}

CommandResult LinkCommand::execute(Document& document)
{
    const std::string text = record_.string("component").value_or(std::string());
    ComponentObject* component = nullptr;
    if (!text.empty()) {
        component = dynamic_cast<ComponentObject*>(document.findByNameExact(text));
        if (component == nullptr)
            return CommandResult::failure("No component named '" + text::excerpt(text) + "'.");
    }
    switch (kind_) {
        case Kind::LinkToFile:
            return linkToFile(document, *component);
        case Kind::Embed:
            return embed(document, *component);
        case Kind::UpdateLinks:
            return updateLinks(document, component);
    }
    return CommandResult::failure("Unknown link command.");
}

CommandResult LinkCommand::linkToFile(Document& document, ComponentObject& component)
{
    const std::string shown = component.displayName();
    if (component.link()) {
        return CommandResult::failure(shown + " is already linked to " + component.link()->path + ".");
    }
    const std::string path = partFilePath(record_.string("path").value_or(std::string()));
    if (!document.projectPath().empty() && sameFile(path, document.projectPath())) {
        return CommandResult::failure("Can't write " + shown + " to " + path +
                                      ": it is the open project's own file. Choose another file.");
    }
    // Another file at the path is never replaced; only the one this command wrote itself (a redo
    // after an undo that found it changed) may be written again.
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error)) &&
        (writtenHash_.empty() || fileContentHash(path) != writtenHash_)) {
        return CommandResult::failure(
            "Can't write " + shown + " to " + path +
            ": a file is already there. Choose another file, or remove that one first.");
    }
    std::vector<const DocumentObject*> members;
    for (const auto& object : document.objects()) {
        if (object->component() != component.name()) continue;
        if (object->typeName() == "Instance") {
            return CommandResult::failure(shown +
                                          " holds other components' instances; link the parts themselves.");
        }
        members.push_back(object.get());
    }
    for (const DocumentObject* member : members) {
        std::vector<std::string> uses = member->dependencies();
        if (const auto* feature = dynamic_cast<const FeatureObject*>(member)) {
            for (std::string& input : feature->inputs()) uses.push_back(std::move(input));
        }
        for (const std::string& name : uses) {
            const DocumentObject* used = document.objectNamed(name);
            if (used == nullptr) continue;
            const bool inside = std::find(members.begin(), members.end(), used) != members.end();
            if (!inside) {
                return CommandResult::failure(member->name() + " uses " + name + ", which isn't part of " +
                                              shown + ".");
            }
        }
    }

    Document part;
    part.setLengthUnit(document.lengthUnit());
    part.mergeNameCounters(document.nameCounters());
    std::vector<TakenObject> taken;
    for (const DocumentObject* member : members) {
        TakenObject out = document.takeObject(member->id());
        out.object->setComponent({});
        taken.push_back(std::move(out));
    }
    for (TakenObject& out : taken) {
        const std::ptrdiff_t position = out.position;
        part.addObject(std::move(out.object));
        out.position = position;
    }
    part.recomputeAll();
    const Result<void> saved = saveProject(part, path, "KestravaCAD");
    for (TakenObject& out : taken) {
        out.object = part.takeObject(part.objects().front()->id()).object;
        out.object->setComponent(component.name());
    }
    if (!saved.ok()) {
        putBack(document, taken);
        return CommandResult::failure(saved.error());
    }
    Result<LinkedPart> read = readLinkedPart(path);
    if (!read.ok()) {
        putBack(document, taken);
        return CommandResult::failure(read.error());
    }
    taken_ = std::move(taken);
    snapshot(component);
    writtenHash_ = read->hash;
    component.setLink(ComponentLink{path, read->hash, ""});
    component.setLinkedBodies(std::move(read->bodies));
    record_.set("path", path);
    document.notifyChanged(component);
    return CommandResult::success("Linked " + shown + " to " + path + ".");
}

CommandResult LinkCommand::embed(Document& document, ComponentObject& component)
{
    const std::string shown = component.displayName();
    if (!component.link()) return CommandResult::failure(shown + " isn't linked to a file.");
    if (kept_.empty()) {
        Result<std::unique_ptr<Document>> read =
            readProject(component.link()->path,
                        [&document](std::string_view name) { return document.isNameTaken(name); });
        if (!read.ok()) return CommandResult::failure(read.error());
        snapshot(component);
        embedded_.clear();
        Document& source = *read.value();
        while (!source.objects().empty()) {
            std::unique_ptr<DocumentObject> object = source.takeObject(source.objects().front()->id()).object;
            if (object->typeName() == "Component" || object->typeName() == "Instance") continue;
            object->setComponent(component.name());
            embedded_.push_back(object->name());
            document.addObject(std::move(object), -1);
        }
    } else {
        snapshot(component);
        for (std::unique_ptr<DocumentObject>& object : kept_) document.addObject(std::move(object), -1);
        kept_.clear();
    }
    component.setLink(std::nullopt);
    component.setLinkedBodies({});
    document.recomputeAll();
    document.notifyChanged(component);
    return CommandResult::success("Embedded " + shown + ".");
}

CommandResult LinkCommand::updateLinks(Document& document, ComponentObject* only)
{
    int count = 0;
    std::string errors;
    for (std::size_t i = 0; i < document.objects().size(); ++i) {
        auto* component = dynamic_cast<ComponentObject*>(document.objects()[i].get());
        if (component == nullptr || !component->link() || (only != nullptr && component != only)) continue;
        Result<LinkedPart> read = readLinkedPart(component->link()->path);
        if (!read.ok()) {
            if (!errors.empty()) errors += ' ';
            errors += read.error();
            continue;
        }
        snapshot(*component);
        component->setLink(ComponentLink{component->link()->path, read->hash, ""});
        component->setLinkedBodies(std::move(read->bodies));
        document.notifyChanged(*component);
        ++count;
    }
    settleAssembly(document);
    if (count == 0 && !errors.empty()) return CommandResult::failure(errors);
    std::string message = "Updated " + std::to_string(count) + " linked part" + (count == 1 ? "" : "s") + ".";
    if (!errors.empty()) message += " " + errors;
    return CommandResult::success(std::move(message));
}

void LinkCommand::undo(Document& document)
{
    for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
        auto* component = dynamic_cast<ComponentObject*>(document.objectNamed(it->component));
        if (component != nullptr) {
            component->setLink(it->link);
            component->setLinkedBodies(it->linkedBodies);
        }
    }
    if (kind_ == Kind::LinkToFile) {
        putBack(document, taken_);
        document.recomputeAll();
        // The part file goes with the link, unless someone changed it since it was written.
        const std::string path = record_.string("path").value_or(std::string());
        std::error_code error;
        if (!path.empty() && !writtenHash_.empty() && fileContentHash(path) == writtenHash_ &&
            fs::remove(path, error)) {
            writtenHash_.clear();
        }
    } else if (kind_ == Kind::Embed) {
        for (auto it = embedded_.rbegin(); it != embedded_.rend(); ++it) {
            DocumentObject* object = document.objectNamed(*it);
            if (object == nullptr) continue;
            kept_.insert(kept_.begin(), document.takeObject(object->id()).object);
        }
        document.recomputeAll();
    }
    for (const LinkSnapshot& snapshot : snapshots_) {
        if (const DocumentObject* object = document.objectNamed(snapshot.component))
            document.notifyChanged(*object);
    }
    snapshots_.clear();
}

namespace {

bool hasText(const CommandRecord& record, std::string_view key)
{
    const std::optional<std::string> text = record.string(key);
    return text && !text->empty();
}

}  // namespace

Result<std::unique_ptr<Command>> makeLinkToFileCommand(const CommandRecord& record)
{
    if (const Result<void> names = checkArgumentNames(record, {"component", "path"}); !names.ok()) {
        return Error{names.error()};
    }
    if (!hasText(record, "component") || !hasText(record, "path")) {
        return Error{"link_to_file: give the component and the file to write."};
    }
    if (Result<void> usable = checkPathText("link_to_file", "path", *record.string("path")); !usable) {
        return Error{usable.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<LinkCommand>(LinkCommand::Kind::LinkToFile, record));
}

Result<std::unique_ptr<Command>> makeEmbedCommand(const CommandRecord& record)
{
    if (const Result<void> names = checkArgumentNames(record, {"component"}); !names.ok()) {
        return Error{names.error()};
    }
    if (!hasText(record, "component")) return Error{"embed: give the component."};
    return std::unique_ptr<Command>(std::make_unique<LinkCommand>(LinkCommand::Kind::Embed, record));
}

Result<std::unique_ptr<Command>> makeUpdateLinksCommand(const CommandRecord& record)
{
    if (const Result<void> names = checkArgumentNames(record, {"component"}); !names.ok()) {
        return Error{names.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<LinkCommand>(LinkCommand::Kind::UpdateLinks, record));
}

}  // namespace cad
