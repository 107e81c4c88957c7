// The assembly command's shared parts (factory checks, redo, undo, settling the assembly) and the
// two component commands, make_component and edit_component.
#include "core/modelling_commands/assembly_command.h"

#include <set>
#include <unordered_map>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"

namespace cad {
namespace {

/// The most items one make_component takes.
constexpr std::size_t kMaxComponentBodies = 10000;

/// Adds to `members` the sketches and planes at the top level that only `members` use (or, for
/// a sketch, that is drawn on a member and used by nothing outside), until none is left.
void pullInSketchesAndPlanes(const Document& document, std::set<std::string>& members)
{
    const std::unordered_map<std::string, std::vector<std::string>> users = document.dependentsByName();
    bool added = true;
    while (added) {
        added = false;
        for (const auto& object : document.objects()) {
            if (members.contains(object->name()) || !object->component().empty()) {
                continue;
            }
            const auto* sketch = dynamic_cast<const SketchObject*>(object.get());
            if (sketch == nullptr && object->typeName() != "Plane") {
                continue;
            }
            bool inside = sketch != nullptr && members.contains(sketch->support());
            bool outside = false;
            if (const auto it = users.find(object->name()); it != users.end()) {
                for (const std::string& user : it->second) {
                    (members.contains(user) ? inside : outside) = true;
                }
            }
            if (inside && !outside) {
                members.insert(object->name());
                added = true;
            }
        }
    }
}

}  // namespace

AssemblyCommand::AssemblyCommand(Kind kind, CommandRecord record) : kind_(kind), record_(std::move(record)) {}

AssemblyCommand::~AssemblyCommand() = default;

CommandResult AssemblyCommand::execute(Document& document)
{
    if (!kept_.empty()) {
        return redo(document);
    }
    switch (kind_) {
        case Kind::MakeComponent:
            return makeComponent(document);
        case Kind::AddInstance:
            return addInstance(document);
        case Kind::MoveInstance:
            return moveInstance(document);
        case Kind::GroundInstance:
            return groundInstance(document);
        case Kind::EditComponent:
            return editComponent(document);
        case Kind::AddConnection:
            return addConnection(document);
        case Kind::EditConnection:
            return editConnection(document);
    }
    return CommandResult::failure("Unknown assembly command.");
}

CommandResult AssemblyCommand::redo(Document& document)
{
    for (std::unique_ptr<DocumentObject>& object : kept_) {
        document.addObject(std::move(object), -1);
    }
    kept_.clear();
    for (const auto& [name, previous] : members_) {
        if (DocumentObject* object = document.objectNamed(name)) {
            object->setComponent(target_);
            document.notifyChanged(*object);
        }
    }
    settleAssembly(document);
    return CommandResult::success();
}

void AssemblyCommand::takeCreated(Document& document)
{
    for (auto name = created_.rbegin(); name != created_.rend(); ++name) {
        const DocumentObject* object = document.objectNamed(*name);
        if (object == nullptr) {
            continue;
        }
        kept_.insert(kept_.begin(), document.takeObject(object->id()).object);
    }
    for (const auto& [name, previous] : members_) {
        if (DocumentObject* object = document.objectNamed(name)) {
            object->setComponent(previous);
            document.notifyChanged(*object);
        }
    }
}

void AssemblyCommand::undo(Document& document)
{
    switch (kind_) {
        case Kind::MakeComponent:
        case Kind::AddInstance:
        case Kind::AddConnection:
            takeCreated(document);
            break;
        case Kind::MoveInstance:
            if (auto* instance = document.findAs<InstanceObject>(target_); instance && savedPlacement_) {
                instance->placement = *savedPlacement_;
                instance->update(document);
                document.notifyChanged(*instance);
            }
            break;
        case Kind::GroundInstance:
            if (auto* instance = document.findAs<InstanceObject>(target_); instance && savedGrounded_) {
                instance->grounded = *savedGrounded_;
                instance->update(document);
                document.notifyChanged(*instance);
            }
            break;
        case Kind::EditComponent:
            if (savedActiveComponent_) {
                document.setActiveComponent(*savedActiveComponent_);
            }
            return;
        case Kind::EditConnection:
            if (auto* connection = document.findAs<ConnectionObject>(target_); connection && savedParams_) {
                setObjectDefinition(*connection, *savedParams_);
                connection->setEntityPins(savedPins_);
                connection->update(document);
                document.notifyChanged(*connection);
            }
            break;
    }
    settleAssembly(document);
}

CommandResult AssemblyCommand::makeComponent(Document& document)
{
    const std::string bodies = record_.string("bodies").value_or(std::string());
    std::set<std::string> members;
    for (const std::string& item : splitReferences(bodies)) {
        const auto* body = document.findAs<GeometryObject>(item);
        if (body == nullptr) {
            return CommandResult::failure("No body named '" + text::excerpt(item) + "'.");
        }
        if (!body->component().empty()) {
            return CommandResult::failure(text::excerpt(body->name()) + " is already part of " +
                                          text::excerpt(body->component()) + ".");
        }
        members.insert(body->name());
        members.insert(body->features().begin(), body->features().end());
    }
    if (members.empty()) {
        return CommandResult::failure("Choose the bodies that make the component.");
    }
    pullInSketchesAndPlanes(document, members);

    const std::string name = document.uniqueName("Component");
    auto component = std::make_unique<ComponentObject>(name);
    if (const std::optional<std::string> given = record_.string("name")) {
        std::string label = trimWhitespace(*given);
        if (text::equalsIgnoringCase(label, name)) {
            label.clear();  // its own ID: it shows the ID
        } else if (document.isNameTaken(label)) {
            return CommandResult::failure("make_component: 'name' '" + text::excerpt(label) +
                                          "' is another object's name; pick another name.");
        }
        component->setLabel(std::move(label));
    }
    component->setComponent(document.activeComponent());

    members_.clear();
    for (const std::string& member : members) {
        if (DocumentObject* object = document.objectNamed(member)) {
            members_.emplace_back(member, object->component());
            object->setComponent(name);
        }
    }
    document.addObject(std::move(component), -1);

    const std::string instanceName = document.uniqueName(name + ":");
    auto instance = std::make_unique<InstanceObject>(instanceName, name, gp_Trsf());
    instance->update(document);
    document.addObject(std::move(instance), -1);

    created_ = {name, instanceName};
    target_ = name;
    for (const auto& [member, previous] : members_) {
        if (const DocumentObject* object = document.objectNamed(member)) {
            document.notifyChanged(*object);
        }
    }
    return CommandResult::success("Made " + text::excerpt(name) + " from " + std::to_string(members.size()) +
                                  " objects, with instance " + text::excerpt(instanceName) + ".");
}

CommandResult AssemblyCommand::editComponent(Document& document)
{
    std::string text = record_.string("component").value_or(std::string());
    if (!text.empty()) {
        const auto* component = document.findAs<ComponentObject>(text);
        if (component == nullptr) {
            return CommandResult::failure("No component named '" + text::excerpt(text) + "'.");
        }
        if (component->link()) {
            return CommandResult::failure(text::excerpt(component->displayName()) +
                                          " is linked to a file: open that file to change it.");
        }
        text = component->name();
    }
    savedActiveComponent_ = document.activeComponent();
    document.setActiveComponent(text);
    if (text.empty()) {
        return CommandResult::success("Back to the top level.");
    }
    return CommandResult::success("Editing " + text::excerpt(text) + ": new objects become part of it.");
}

Result<std::unique_ptr<Command>> makeAssemblyCommand(AssemblyCommand::Kind kind, const CommandRecord& record,
                                                     std::span<const std::string_view> accepted,
                                                     std::span<const std::string_view> required)
{
    if (Result<void> names = checkArgumentNames(record, accepted); !names) {
        return Error{names.error()};
    }
    for (const std::string_view name : required) {
        if (record.find(name) == nullptr) {
            return Error{text::excerpt(record.name) + ": missing '" + std::string(name) + "'."};
        }
    }
    return std::unique_ptr<Command>(std::make_unique<AssemblyCommand>(kind, record));
}

Result<std::unique_ptr<Command>> makeMakeComponentCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"bodies", "name"};
    static constexpr std::string_view required[] = {"bodies"};
    Result<std::unique_ptr<Command>> command =
        makeAssemblyCommand(AssemblyCommand::Kind::MakeComponent, record, accepted, required);
    if (!command) {
        return command;
    }
    if (splitReferences(record.string("bodies").value_or(std::string())).size() > kMaxComponentBodies) {
        return Error{"make_component: 'bodies' takes at most " + std::to_string(kMaxComponentBodies) +
                     " bodies."};
    }
    if (const std::optional<std::string> label = record.string("name")) {
        if (Result<void> usable = checkLabel(trimWhitespace(*label)); !usable) {
            return Error{usable.error()};
        }
        // The label addresses the component like its ID, so it passes the same check as a new name.
        if (Result<void> usable = checkNewObjectName("make_component", "name", trimWhitespace(*label));
            !usable) {
            return Error{usable.error()};
        }
    }
    return command;
}

Result<std::unique_ptr<Command>> makeEditComponentCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"component"};
    return makeAssemblyCommand(AssemblyCommand::Kind::EditComponent, record, accepted, {});
}

}  // namespace cad
