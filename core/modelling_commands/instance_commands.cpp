// The instance commands: add_instance places another copy of a component, move_instance moves and
// turns one, ground_instance fixes or releases one; and the move both placing commands read.
#include <optional>
#include <set>

#include <gp_Vec.hxx>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/modelling_commands/assembly_command.h"

namespace cad {
namespace {

constexpr double kPi = 3.141592653589793;

/// Whether an instance inside `outer` (directly, or inside a component placed there) is an
/// instance of `inner`.
bool componentContains(const Document& document, const std::string& outer, const std::string& inner)
{
    std::vector<std::string> work{outer};
    std::set<std::string> seen{outer};
    while (!work.empty()) {
        const std::string current = std::move(work.back());
        work.pop_back();
        for (const auto& object : document.objects()) {
            const auto* instance = dynamic_cast<const InstanceObject*>(object.get());
            if (instance == nullptr || instance->component() != current) {
                continue;
            }
            if (instance->componentId == inner) {
                return true;
            }
            if (seen.insert(instance->componentId).second) {
                work.push_back(instance->componentId);
            }
        }
    }
    return false;
}

/// Why an instance of `component` can't go into the component being edited, if it can't.
std::optional<std::string> placingInsideItself(const Document& document, const ComponentObject& component)
{
    const std::string& edited = document.activeComponent();
    if (edited.empty()) {
        return std::nullopt;
    }
    const auto* editedComponent = dynamic_cast<const ComponentObject*>(document.objectNamed(edited));
    const std::string editedName = text::excerpt(editedComponent ? editedComponent->displayName() : edited);
    if (component.name() == edited) {
        return editedName + " is being edited: it can't hold an instance of itself.";
    }
    if (componentContains(document, component.name(), edited)) {
        return text::excerpt(component.displayName()) + " contains " + editedName +
               ", which is being edited: it can't hold an instance of " +
               text::excerpt(component.displayName()) + ".";
    }
    return std::nullopt;
}

InstanceObject* instanceNamed(Document& document, std::string_view text)
{
    return document.findAs<InstanceObject>(text);
}

}  // namespace

Result<gp_Trsf> instanceMoveFromRecord(const Document& document, const CommandRecord& record)
{
    double shift[3] = {0.0, 0.0, 0.0};
    const std::string_view keys[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        Result<double> value = readLength(record, keys[i], 0.0);
        if (!value) {
            return Error{value.error()};
        }
        shift[i] = *value;
    }
    gp_Trsf turn;
    if (record.find("angle") != nullptr) {
        Result<double> angle = readDegrees(record, "angle", false, 0.0);
        if (!angle) {
            return Error{angle.error()};
        }
        const std::string axis = record.string("axis").value_or("Z");
        Result<ResolvedReference> resolved = resolveReference(document, axis);
        if (!resolved) {
            return Error{resolved.error()};
        }
        const std::optional<gp_Ax1> line = referenceLine(*resolved);
        if (!line) {
            return Error{"'" + text::excerpt(axis) + "' isn't a line to turn about."};
        }
        turn.SetRotation(*line, *angle * kPi / 180.0);
    }
    gp_Trsf move;
    move.SetTranslation(gp_Vec(shift[0], shift[1], shift[2]));
    return move * turn;
}

Result<gp_Trsf> movedInstancePlacement(const Document& document, const gp_Trsf& placement,
                                       const CommandRecord& record)
{
    Result<gp_Trsf> move = instanceMoveFromRecord(document, record);
    if (!move) {
        return Error{move.error()};
    }
    const std::string axis = record.string("axis").value_or("Z");
    if (axis != "X" && axis != "Y" && axis != "Z") {
        // A line in space: the instance turns about that line where it lies, then shifts.
        return *move * placement;
    }
    // A turn about the datum direction through the instance's own origin, then the shift.
    gp_Trsf turn = *move;
    turn.SetTranslationPart(gp_Vec(0.0, 0.0, 0.0));
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(move->TranslationPart()));
    gp_Trsf toOrigin;
    toOrigin.SetTranslation(gp_Vec(placement.TranslationPart()));
    return shift * toOrigin * turn * toOrigin.Inverted() * placement;
}

CommandResult AssemblyCommand::addInstance(Document& document)
{
    const std::string text = record_.string("component").value_or(std::string());
    const auto* component = document.findAs<ComponentObject>(text);
    if (component == nullptr) {
        return CommandResult::failure("No component named '" + text::excerpt(text) + "'.");
    }
    if (const std::optional<std::string> refusal = placingInsideItself(document, *component)) {
        return CommandResult::failure(*refusal);
    }
    Result<gp_Trsf> move = instanceMoveFromRecord(document, record_);
    if (!move) {
        return CommandResult::failure(move.error());
    }
    const std::string name = document.uniqueName(component->name() + ":");
    auto instance = std::make_unique<InstanceObject>(name, component->name(), *move);
    instance->update(document);
    document.addObject(std::move(instance), -1);
    created_ = {name};
    return CommandResult::success("Added " + text::excerpt(name) + ".");
}

CommandResult AssemblyCommand::moveInstance(Document& document)
{
    const std::string text = record_.string("instance").value_or(std::string());
    InstanceObject* instance = instanceNamed(document, text);
    if (instance == nullptr) {
        return CommandResult::failure("No instance named '" + text::excerpt(text) + "'.");
    }
    if (instance->grounded) {
        return CommandResult::failure(text::excerpt(instance->name()) +
                                      " is grounded; unground it to move it.");
    }
    const gp_Trsf old = instance->placement;
    Result<gp_Trsf> next = movedInstancePlacement(document, old, record_);
    if (!next) {
        return CommandResult::failure(next.error());
    }
    savedPlacement_ = old;
    target_ = instance->name();
    instance->placement = *next;
    instance->update(document);
    document.notifyChanged(*instance);
    settleAssembly(document);
    if (!instance->placedBy.empty()) {
        return CommandResult::success("Moved " + text::excerpt(instance->name()) + " (but " +
                                      text::excerpt(instance->placedBy) + " holds it).");
    }
    return CommandResult::success("Moved " + text::excerpt(instance->name()) + ".");
}

CommandResult AssemblyCommand::groundInstance(Document& document)
{
    const std::string text = record_.string("instance").value_or(std::string());
    InstanceObject* instance = instanceNamed(document, text);
    if (instance == nullptr) {
        return CommandResult::failure("No instance named '" + text::excerpt(text) + "'.");
    }
    const bool grounded = record_.boolean("grounded").value_or(true);
    savedGrounded_ = instance->grounded;
    target_ = instance->name();
    instance->grounded = grounded;
    instance->update(document);
    document.notifyChanged(*instance);
    settleAssembly(document);
    return CommandResult::success((grounded ? "Grounded " : "Released ") + text::excerpt(instance->name()) +
                                  ".");
}

Result<std::unique_ptr<Command>> makeAddInstanceCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"component", "x", "y", "z", "axis", "angle"};
    static constexpr std::string_view required[] = {"component"};
    return makeAssemblyCommand(AssemblyCommand::Kind::AddInstance, record, accepted, required);
}

Result<std::unique_ptr<Command>> makeMoveInstanceCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"instance", "x", "y", "z", "axis", "angle"};
    static constexpr std::string_view required[] = {"instance"};
    return makeAssemblyCommand(AssemblyCommand::Kind::MoveInstance, record, accepted, required);
}

Result<std::unique_ptr<Command>> makeGroundInstanceCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"instance", "grounded"};
    static constexpr std::string_view required[] = {"instance"};
    Result<std::unique_ptr<Command>> command =
        makeAssemblyCommand(AssemblyCommand::Kind::GroundInstance, record, accepted, required);
    if (command && record.find("grounded") != nullptr && !record.boolean("grounded")) {
        return Error{"ground_instance: 'grounded' must be true or false."};
    }
    return command;
}

}  // namespace cad
