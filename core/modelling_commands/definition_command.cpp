// Execution, undo and redo of the definition commands, the reference write-back, the check that a
// definition does not lead back to its own object, and the shared argument readers.
#include "core/modelling_commands/definition_command.h"

#include <unordered_set>
#include <variant>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/expression.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"

namespace cad {
namespace {

/// The object a stored or typed name designates: the exact name first, then the wider lookup.
const DocumentObject* objectFor(const Document& document, std::string_view name)
{
    if (const DocumentObject* object = document.objectNamed(name)) {
        return object;
    }
    return document.findByName(name);
}

std::string argumentMessage(const CommandRecord& record, std::string_view key, std::string_view tail)
{
    return text::excerpt(record.name) + ": '" + text::excerpt(key) + "'" + std::string(tail);
}

}  // namespace

DefinitionCommand::DefinitionCommand(CommandRecord record, std::string name, Json definition, bool editing,
                                     const DefinitionFamily& family)
    : family_(family),
      record_(std::move(record)),
      name_(std::move(name)),
      definition_(std::move(definition)),
      editing_(editing)
{
}

DefinitionCommand::~DefinitionCommand() = default;

CommandResult DefinitionCommand::execute(Document& document)
{
    if (!keptObject_ && !oldDefinition_) {
        normalizeDefinitionReferences(document, definition_, record_);
    }
    return editing_ ? edit(document) : add(document);
}

CommandResult DefinitionCommand::add(Document& document)
{
    if (keptObject_) {
        document.addObject(std::move(keptObject_), -1);
        return CommandResult::success();
    }
    Result<GeometrySetter> evaluated = family_.evaluate(document, definition_);
    if (!evaluated) {
        return CommandResult::failure(evaluated.error());
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::excerpt(name_) + "' already exists.");
    }
    const std::string name = name_.empty() ? document.uniqueName(family_.baseWord) : name_;
    if (const std::optional<std::string> back =
            referenceLeadingBack(document, definitionReferences(definition_), name)) {
        return CommandResult::failure(text::excerpt(name) + " can't be defined from '" +
                                      text::excerpt(*back) + "': that would make it depend on itself.");
    }
    if (name_.empty()) {
        name_ = name;
        record_.set("name", name_);
    }
    std::unique_ptr<DefinitionObject> object = family_.makeObject(name_, definition_);
    object->setEntityPins(repinned(document, {}, definitionReferences(definition_)));
    (*evaluated)(*object);
    document.addObject(std::move(object), -1);
    return CommandResult::success("Created " + text::excerpt(name_) + ".");
}

CommandResult DefinitionCommand::edit(Document& document)
{
    DefinitionObject* object = family_.findObject(document, name_);
    if (object == nullptr) {
        return CommandResult::failure(family_.notFoundMessage(name_));
    }
    Json merged = object->params();
    setObjectExpressions(merged, definition_);
    const std::string name = object->name();
    if (const std::optional<std::string> back =
            referenceLeadingBack(document, definitionReferences(merged), name)) {
        return CommandResult::failure(text::excerpt(name) + " can't be defined from '" +
                                      text::excerpt(*back) + "': that would make it depend on itself.");
    }
    // References given now are picked again; the others keep the entities they were made on.
    EntityPins pins = repinned(document, object->entityPins(), definitionReferences(definition_));
    Result<GeometrySetter> evaluated = [&] {
        const PinnedResolution pinned(document, pins);
        return family_.evaluate(document, merged);
    }();
    if (!evaluated) {
        return CommandResult::failure(text::excerpt(name) + ": " + evaluated.error());
    }
    oldDefinition_ = object->params();
    oldPins_ = object->entityPins();
    restoreGeometry_ = family_.keepGeometry(*object);
    setObjectDefinition(*object, std::move(merged));
    object->setEntityPins(std::move(pins));
    (*evaluated)(*object);
    name_ = name;  // undo and redo find this very object again
    document.notifyChanged(*object);
    return CommandResult::success("Changed " + text::excerpt(name) + ".");
}

void DefinitionCommand::undo(Document& document)
{
    if (!editing_) {
        if (const DocumentObject* object = document.objectNamed(name_)) {
            keptObject_ = document.takeObject(object->id()).object;
        }
        return;
    }
    DefinitionObject* object = family_.findObject(document, name_);
    if (object == nullptr || !oldDefinition_ || !restoreGeometry_) {
        return;
    }
    setObjectDefinition(*object, *oldDefinition_);
    object->setEntityPins(oldPins_);
    restoreGeometry_(*object);
    document.notifyChanged(*object);
}

void normalizeDefinitionReferences(const Document& document, Json& definition, CommandRecord& record)
{
    if (!definition.is_object() || !definition.contains("references")) {
        return;
    }
    std::vector<std::string> items = definitionReferences(definition);
    for (std::string& item : items) {
        item = normalizeReference(document, item);
    }
    definition["references"] = items;
    record.set("references", joinReferences(items));
}

std::optional<std::string> referenceLeadingBack(const Document& document,
                                                const std::vector<std::string>& references,
                                                std::string_view name)
{
    for (const std::string& reference : references) {
        std::vector<std::string> work{referencedObjectName(reference)};
        std::unordered_set<std::string> seen;
        while (!work.empty()) {
            const std::string current = std::move(work.back());
            work.pop_back();
            if (current.empty() || !seen.insert(current).second) {
                continue;
            }
            const DocumentObject* object = objectFor(document, current);
            if (text::equalsIgnoringCase(current, name) ||
                (object != nullptr && text::equalsIgnoringCase(object->name(), name))) {
                return reference;
            }
            if (object != nullptr) {
                for (std::string& dependency : document.dependenciesOf(*object)) {
                    work.push_back(std::move(dependency));
                }
            }
        }
    }
    return std::nullopt;
}

Result<void> applyReferencesArgument(const CommandRecord& record, Json& definition)
{
    if (!record.find("references")) {
        return {};
    }
    const std::vector<std::string> items =
        splitReferences(record.string("references").value_or(std::string()));
    if (items.size() > kMaxDefinitionReferences) {
        return Error{
            argumentMessage(record, "references",
                            " takes at most " + std::to_string(kMaxDefinitionReferences) + " references.")};
    }
    definition["references"] = items;
    return {};
}

Result<void> applyNumberArgument(const CommandRecord& record, std::string_view key, Json& definition,
                                 bool keepExpression)
{
    const CommandValue* value = record.find(key);
    if (value == nullptr) {
        return {};
    }
    double number = 0.0;
    if (const auto* d = std::get_if<double>(value)) {
        number = *d;
    } else if (const auto* i = std::get_if<std::int64_t>(value)) {
        number = static_cast<double>(*i);
    } else if (const auto* text = std::get_if<std::string>(value)) {
        Result<double> parsed = units::parseNumber(*text);
        if (!parsed) {
            return Error{argumentMessage(record, key, " must be a number: " + parsed.error())};
        }
        number = *parsed;
    } else {
        return Error{argumentMessage(record, key, " must be a number.")};
    }
    const std::string name(key);
    definition[name] = number;
    if (keepExpression) {
        setObjectExpression(definition, name, record.expression(key, false));
    }
    return {};
}

Result<void> applyLengthArgument(const CommandRecord& record, std::string_view key, Json& definition,
                                 bool keepExpression)
{
    std::optional<Result<double>> length = record.length(key, units::Length::Millimeters);
    if (!length) {
        return {};
    }
    if (!length->ok()) {
        return Error{length->error()};
    }
    const std::string name(key);
    definition[name] = **length;
    if (keepExpression) {
        setObjectExpression(definition, name, record.expression(key, true));
    }
    return {};
}

Result<void> applyFlipArgument(const CommandRecord& record, Json& definition)
{
    if (!record.find("flip")) {
        return {};
    }
    const std::optional<bool> flip = record.boolean("flip");
    if (!flip) {
        return Error{argumentMessage(record, "flip", " must be true or false.")};
    }
    definition["flip"] = *flip;
    return {};
}

Result<std::unique_ptr<Command>> makeAddDefinitionCommand(const CommandRecord& record,
                                                          std::initializer_list<std::string_view> names,
                                                          std::string_view missingReferences, Json start,
                                                          DefinitionArgumentReader read,
                                                          const DefinitionFamily& family)
{
    std::vector<std::string_view> allowed(names);
    allowed.push_back("name");
    if (Result<void> checked = checkArgumentNames(record, allowed); !checked) {
        return Error{checked.error()};
    }
    if (!record.find("references")) {
        return Error{std::string(missingReferences)};
    }
    Result<Json> definition = read(record, std::move(start));
    if (!definition) {
        return Error{definition.error()};
    }
    Result<std::string> name = readNewObjectName(record);
    if (!name) {
        return Error{name.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<DefinitionCommand>(
        record, std::move(name).value(), std::move(definition).value(), false, family));
}

Result<std::unique_ptr<Command>> makeEditDefinitionCommand(const CommandRecord& record,
                                                           std::string_view objectKey,
                                                           std::initializer_list<std::string_view> names,
                                                           DefinitionArgumentReader read,
                                                           const DefinitionFamily& family)
{
    std::vector<std::string_view> allowed{objectKey};
    allowed.insert(allowed.end(), names.begin(), names.end());
    if (Result<void> checked = checkArgumentNames(record, allowed); !checked) {
        return Error{checked.error()};
    }
    std::string object = record.string(objectKey).value_or(std::string());
    if (object.empty()) {
        return Error{record.name + ": missing '" + std::string(objectKey) + "'."};
    }
    Result<Json> definition = read(record, Json::object());
    if (!definition) {
        return Error{definition.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<DefinitionCommand>(
        record, std::move(object), std::move(definition).value(), true, family));
}

}  // namespace cad
