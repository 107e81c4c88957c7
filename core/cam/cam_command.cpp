// The CAM commands: factories that check and merge the arguments, execution that evaluates before
// changing anything, undo and redo.
#include "core/cam/cam_command.h"

#include <algorithm>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/cam/cam_arguments.h"
#include "core/cam/cam_objects.h"
#include "core/cam/cam_params.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/selection.h"
#include "core/cam/setup_evaluation.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/expression.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"

namespace cad {
namespace {

constexpr std::int32_t kSetup = 0;
constexpr std::int32_t kOperation = 1;

/// Tells the document that a setup or operation changed. What recomputes then are operations,
/// which leave the model as it is: operations that pick the same areas in the same setup share
/// one selection of them.
void notifyDependents(Document& document, DocumentObject& object)
{
    const cam::AreaSelectionMemo memo;
    document.notifyChanged(object);
}

/// The checks every factory starts with: argument names, and a new object's name.
Result<std::string> checkRecord(const CommandRecord& record, const std::vector<ParamSpec>& params,
                                bool editing)
{
    if (Result<void> names = checkArgumentNames(record, params); !names.ok()) {
        return Error{names.error()};
    }
    if (editing) {
        return std::string();
    }
    return readNewObjectName(record, "name");
}

Result<std::unique_ptr<Command>> makeEdit(const CommandRecord& record, std::int32_t kind)
{
    const bool setup = kind == kSetup;
    if (Result<std::string> checked =
            checkRecord(record, setup ? camSetupParams(true) : camOperationParams(true), true);
        !checked.ok()) {
        return Error{checked.error()};
    }
    const char* key = setup ? "setup" : "operation";
    const std::string name = record.string(key).value_or(std::string());
    if (name.empty()) {
        return Error{text::excerpt(record.name) + ": missing '" + key + "'."};
    }
    Result<Json> changes =
        setup ? mergeSetupArguments(record, Json::object()) : mergeOperationArguments(record, Json::object());
    if (!changes.ok()) {
        return Error{changes.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<CamCommand>(record, kind, name, std::move(changes).value(), true));
}

/// The reference texts of a definition that name geometry: the setup's orientation and the
/// operation's picks.
std::vector<std::string> geometryTexts(const Json& definition)
{
    std::vector<std::string> texts = definitionTexts(definition, "geometry");
    if (std::string orientation = memberText(definition, "orientation"); !orientation.empty()) {
        texts.push_back(std::move(orientation));
    }
    return texts;
}

/// "Created <name>." or "Changed <name>." with the notes after it.
std::string withNotes(std::string message, const std::vector<std::string>& notes)
{
    for (const std::string& note : notes) {
        message += " " + note;
    }
    return message;
}

}  // namespace

CamCommand::CamCommand(CommandRecord record, std::int32_t kind, std::string name, Json definition,
                       bool editing)
    : record_(std::move(record)),
      kind_(kind),
      name_(std::move(name)),
      definition_(std::move(definition)),
      editing_(editing)
{
}

CamCommand::~CamCommand() = default;

CommandResult CamCommand::execute(Document& document)
{
    if (kept_) {
        document.addObject(std::move(kept_), -1);
        return CommandResult::success();
    }
    if (!previous_) {
        if (Result<void> canonical = canonicalizeCamReferences(document, definition_, record_);
            !canonical.ok()) {
            return CommandResult::failure(canonical.error());
        }
    }
    if (editing_) {
        return edit(document);
    }
    return kind_ == kSetup ? addSetup(document) : addOperation(document);
}

CommandResult CamCommand::addSetup(Document& document)
{
    const units::Length unit = document.lengthUnit();
    const double allowance = unit == units::Length::Inches || unit == units::Length::Feet ? 1.27 : 1.0;
    if (memberText(definition_, "stock", "box") != "fixed_box") {
        for (const char* key : {"stock_side", "stock_top"}) {
            if (!definition_.contains(key)) {
                definition_[key] = allowance;
                record_.set(key, allowance);
            }
        }
    }
    if (!definition_.contains("origin") && !definition_.contains("origin_box") &&
        !definition_.contains("origin_point")) {
        definition_["origin_box"] = "stock";
        definition_["origin_point"] = "top_front_left";
        record_.set("origin_box", std::string("stock"));
        record_.set("origin_point", std::string("top_front_left"));
    }
    Result<cam::SetupOutput> evaluated = evaluateCamSetup(document, definition_);
    if (!evaluated.ok()) {
        return CommandResult::failure(evaluated.error());
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::excerpt(name_) + "' already exists.");
    }
    if (name_.empty()) {
        name_ = document.uniqueName("Setup");
        record_.set("name", name_);
    }
    std::unique_ptr<CamSetup> setup = CamSetup::create(name_, definition_);
    setup->setEntityPins(repinned(document, {}, geometryTexts(definition_)));
    setup->update(document);
    document.addObject(std::move(setup), -1);
    return CommandResult::success("Created " + text::excerpt(name_) + ".");
}

CommandResult CamCommand::addOperation(Document& document)
{
    if (!definition_.contains("setup")) {
        std::vector<std::string> setups;
        for (const auto& object : document.objects()) {
            if (dynamic_cast<const CamSetup*>(object.get()) != nullptr) {
                setups.push_back(object->name());
            }
        }
        if (setups.empty()) {
            return CommandResult::failure("Add a setup first (add_setup).");
        }
        if (setups.size() > 1) {
            return CommandResult::failure("Say which setup the operation belongs to ('setup').");
        }
        definition_["setup"] = setups.front();
        record_.set("setup", setups.front());
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::excerpt(name_) + "' already exists.");
    }
    const std::string name =
        name_.empty() ? document.uniqueName(cam::strategyLabel(memberText(definition_, "strategy"))) : name_;
    Result<cam::EvaluatedOperation> evaluated = evaluateCamOperation(document, name, definition_);
    if (!evaluated.ok()) {
        return CommandResult::failure(evaluated.error());
    }
    if (name_.empty()) {
        name_ = name;
        record_.set("name", name_);
    }
    // The evaluation just made is the object's first update: the same definition against the same
    // document gives the same result, so it is kept rather than computed twice.
    std::unique_ptr<CamOperation> operation = CamOperation::create(name_, definition_);
    operation->setEntityPins(repinned(document, {}, geometryTexts(definition_)));
    const std::string message = withNotes("Created " + text::excerpt(name_) + ".", evaluated->notes);
    operation->output = std::move(evaluated->output);
    operation->notes = std::move(evaluated->notes);
    operation->plannedAround = std::move(evaluated->plannedAround);
    operation->updateCount = 1;
    document.addObject(std::move(operation), -1);
    return CommandResult::success(message);
}

CommandResult CamCommand::edit(Document& document)
{
    DefinitionObject* object = nullptr;
    if (kind_ == kSetup) {
        object = document.findAs<CamSetup>(name_);
    } else {
        object = document.findAs<CamOperation>(name_);
    }
    if (object == nullptr) {
        return CommandResult::failure((kind_ == kSetup ? "No setup named '" : "No operation named '") +
                                      text::excerpt(name_) + "'.");
    }
    const std::string name = object->name();
    Json merged = object->params();
    setObjectExpressions(merged, definition_);
    if (kind_ == kSetup && record_.string("post") == std::string()) {
        // An empty post takes the setup's own away: its machine's writes the programs again.
        merged.erase("post");
    }
    std::vector<std::string> notes;
    // Geometry picked now is picked again; the rest keeps the entities it was made on.
    EntityPins pins = repinned(document, object->entityPins(), geometryTexts(definition_));
    // The evaluation that checks the new definition is also the object's update: the same
    // definition against the same document gives the same result, so it is kept.
    if (auto* setup = dynamic_cast<CamSetup*>(object)) {
        Result<cam::SetupOutput> evaluated = [&] {
            const PinnedResolution pinned(document, pins);
            return evaluateCamSetup(document, merged);
        }();
        if (!evaluated.ok()) {
            return CommandResult::failure(text::excerpt(name) + ": " + evaluated.error());
        }
        previous_ = exchangeObjectDefinition(*object, std::move(merged));
        setup->output = std::move(evaluated).value();
        setup->error.clear();
        ++setup->updateCount;
    } else {
        auto* operation = dynamic_cast<CamOperation*>(object);
        Result<cam::EvaluatedOperation> evaluated = [&] {
            const PinnedResolution pinned(document, pins);
            return evaluateCamOperation(document, name, merged);
        }();
        if (!evaluated.ok()) {
            return CommandResult::failure(text::excerpt(name) + ": " + evaluated.error());
        }
        notes = evaluated->notes;
        operation->journalComputedState();
        previous_ = exchangeObjectDefinition(*object, std::move(merged));
        operation->output = std::move(evaluated->output);
        operation->notes = std::move(evaluated->notes);
        operation->plannedAround = std::move(evaluated->plannedAround);
        operation->error.clear();
        ++operation->updateCount;
    }
    previousPins_ = object->entityPins();
    object->setEntityPins(std::move(pins));
    name_ = name;  // undo and redo find this very object again
    notifyDependents(document, *object);
    return CommandResult::success(withNotes("Changed " + text::excerpt(name) + ".", notes));
}

void CamCommand::undo(Document& document)
{
    if (!editing_) {
        if (const DocumentObject* object = document.objectNamed(name_)) {
            kept_ = document.takeObject(object->id()).object;
        }
        return;
    }
    DefinitionObject* object = nullptr;
    if (kind_ == kSetup) {
        object = document.findAs<CamSetup>(name_);
    } else {
        object = document.findAs<CamOperation>(name_);
    }
    if (object == nullptr || !previous_) {
        return;
    }
    setObjectDefinition(*object, *previous_);
    object->setEntityPins(previousPins_);
    object->update(document);
    notifyDependents(document, *object);
}

Result<void> checkArgumentNames(const CommandRecord& record, const std::vector<ParamSpec>& params)
{
    std::vector<std::string_view> names;
    names.reserve(params.size());
    for (const ParamSpec& param : params) {
        names.push_back(param.name);
    }
    return checkArgumentNames(record, std::span<const std::string_view>(names));
}

Result<void> canonicalizeCamReferences(const Document& document, Json& definition, CommandRecord& record)
{
    if (definition.contains("bodies")) {
        std::vector<std::string> names;
        for (const std::string& text : definitionTexts(definition, "bodies")) {
            const GeometryObject* body = document.findAs<GeometryObject>(text);
            if (body == nullptr) {
                return Error{"No body named '" + text::excerpt(text) + "'."};
            }
            names.push_back(body->name());
        }
        definition["bodies"] = names;
        record.set("bodies", joinReferences(names));
    }
    if (const std::string orientation = memberText(definition, "orientation"); !orientation.empty()) {
        const std::string canonical = normalizeReference(document, orientation);
        definition["orientation"] = canonical;
        record.set("orientation", canonical);
    }
    if (definition.contains("geometry")) {
        std::vector<std::string> items = definitionTexts(definition, "geometry");
        for (std::string& item : items) {
            item = normalizeReference(document, item);
        }
        definition["geometry"] = items;
        record.set("geometry", joinReferences(items));
    }
    return {};
}

Result<std::unique_ptr<Command>> makeAddSetupCommand(const CommandRecord& record)
{
    Result<std::string> name = checkRecord(record, camSetupParams(false), false);
    if (!name.ok()) {
        return Error{name.error()};
    }
    Result<Json> definition = mergeSetupArguments(record, Json::object());
    if (!definition.ok()) {
        return Error{definition.error()};
    }
    if (!definition->contains("machine")) {
        return Error{text::excerpt(record.name) + ": give the 'machine'."};
    }
    if (!definition->contains("bodies")) {
        return Error{text::excerpt(record.name) + ": give the 'bodies' to machine."};
    }
    return std::unique_ptr<Command>(std::make_unique<CamCommand>(record, kSetup, std::move(name).value(),
                                                                 std::move(definition).value(), false));
}

Result<std::unique_ptr<Command>> makeAddOperationCommand(const CommandRecord& record)
{
    Result<std::string> name = checkRecord(record, camOperationParams(false), false);
    if (!name.ok()) {
        return Error{name.error()};
    }
    const std::string command = text::excerpt(record.name);
    if (record.find("strategy") == nullptr) {
        return Error{command + ": give the 'strategy'."};
    }
    if (record.find("tool") == nullptr && record.string("strategy") != std::optional<std::string>("stop")) {
        return Error{command + ": give the 'library' and 'tool'."};
    }
    Result<Json> definition = mergeOperationArguments(record, Json::object());
    if (!definition.ok()) {
        return Error{definition.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<CamCommand>(record, kOperation, std::move(name).value(),
                                                                 std::move(definition).value(), false));
}

Result<std::unique_ptr<Command>> makeEditSetupCommand(const CommandRecord& record)
{
    return makeEdit(record, kSetup);
}

Result<std::unique_ptr<Command>> makeEditOperationCommand(const CommandRecord& record)
{
    return makeEdit(record, kOperation);
}

void registerAddSetup(CommandRegistry& registry)
{
    registry.add(
        "add_setup",
        "Add a CAM setup: a machine (copied into the project), the bodies to machine, the stock around "
        "them and the work zero. Operations then belong to it.",
        makeAddSetupCommand, camSetupParams(false));
}

void registerEditSetup(CommandRegistry& registry)
{
    registry.add("edit_setup",
                 "Change a CAM setup (only the arguments given change); its operations regenerate.",
                 makeEditSetupCommand, camSetupParams(true));
}

void registerAddOperation(CommandRegistry& registry)
{
    registry.add(
        "add_operation",
        "Add a machining operation to a setup: a strategy, a tool from a library (copied in), what to "
        "machine, heights, passes and linking. Its toolpath regenerates when the model or setup changes. "
        "Lengths in mm unless given with units.",
        makeAddOperationCommand, camOperationParams(false));
}

void registerEditOperation(CommandRegistry& registry)
{
    registry.add("edit_operation", "Change a machining operation (only the arguments given change).",
                 makeEditOperationCommand, camOperationParams(true));
}

}  // namespace cad
