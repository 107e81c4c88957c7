// What CAM setups and operations read, read from their definitions without ever throwing, and
// their updates.
#include "core/cam/cam_objects.h"

#include <algorithm>
#include <memory>

#include "core/base/json_members.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/setup_evaluation.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/references.h"
#include "core/document/update_journal.h"

namespace cad {
namespace {

/// What an operation's last update computed, as a command that is taken back gives it back.
struct ComputedState {
    cam::OperationOutput output;
    std::vector<std::string> notes;
    std::string error;
    std::int32_t updateCount = 0;
    std::vector<std::string> plannedAround;

    void restore(CamOperation& operation) const
    {
        operation.output = output;
        operation.notes = notes;
        operation.error = error;
        operation.updateCount = updateCount;
        operation.plannedAround = plannedAround;
    }
};

void appendUnlisted(std::vector<std::string>& names, std::string name)
{
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

bool sameTransform(const gp_Trsf& a, const gp_Trsf& b)
{
    for (int row = 1; row <= 3; ++row) {
        for (int column = 1; column <= 4; ++column) {
            if (a.Value(row, column) != b.Value(row, column)) {
                return false;
            }
        }
    }
    return true;
}

bool sameSetupOutput(const cam::SetupOutput& a, const cam::SetupOutput& b)
{
    return a.machine == b.machine && a.post == b.post && sameTransform(a.frame, b.frame) &&
           a.workZero == b.workZero && a.stockMin == b.stockMin && a.stockMax == b.stockMax &&
           a.modelMin == b.modelMin && a.modelMax == b.modelMax && a.cylinder == b.cylinder &&
           a.cylinderRadius == b.cylinderRadius;
}

bool sameOperationOutput(const cam::OperationOutput& a, const cam::OperationOutput& b)
{
    return a.name == b.name && a.tool == b.tool && a.rpm == b.rpm && a.clockwise == b.clockwise &&
           a.coolant == b.coolant && a.clearance == b.clearance && a.toolpath == b.toolpath &&
           a.warnings == b.warnings && a.stop == b.stop && a.optionalStop == b.optionalStop &&
           a.stopMessage == b.stopMessage;
}

}  // namespace

std::unique_ptr<CamSetup> CamSetup::create(std::string name, Json definition)
{
    return std::make_unique<CamSetup>(std::move(name), std::move(definition));
}

std::vector<std::string> CamSetup::dependencies() const
{
    std::vector<std::string> names = definitionTexts(params(), "bodies");
    appendUnlisted(names, referencedObjectName(memberText(params(), "orientation")));
    return names;
}

bool CamSetup::update(const Document& document)
{
    const PinnedResolution pinned(document, entityPins());
    ++updateCount;
    Result<cam::SetupOutput> evaluated = evaluateCamSetup(document, params());
    const bool wasFailing = !error.empty();
    if (evaluated.ok()) {
        const bool same = !wasFailing && sameSetupOutput(output, *evaluated);
        output = std::move(evaluated).value();
        error.clear();
        return !same;
    }
    const bool same = error == evaluated.error();
    error = evaluated.error();
    return !same;
}

std::array<double, 6> CamSetup::stockInWork() const
{
    const cam::Point3& zero = output.workZero;
    return {output.stockMin.x - zero.x, output.stockMin.y - zero.y, output.stockMin.z - zero.z,
            output.stockMax.x - zero.x, output.stockMax.y - zero.y, output.stockMax.z - zero.z};
}

gp_Trsf CamSetup::workToModel() const
{
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(output.workZero.x, output.workZero.y, output.workZero.z));
    return output.frame.Inverted() * shift;
}

std::unique_ptr<CamOperation> CamOperation::create(std::string name, Json definition)
{
    return std::make_unique<CamOperation>(std::move(name), std::move(definition));
}

std::vector<std::string> CamOperation::dependencies() const
{
    std::vector<std::string> names;
    if (std::string setup = setupName(); !setup.empty()) {
        names.push_back(std::move(setup));
    }
    for (std::string& object : referencedObjects(definitionTexts(params(), "geometry"))) {
        appendUnlisted(names, std::move(object));
    }
    if (std::string rest = memberText(params(), "rest_from"); !rest.empty()) {
        names.push_back(std::move(rest));
    }
    for (const std::string& before : plannedAround) {
        appendUnlisted(names, before);
    }
    return names;
}

bool CamOperation::update(const Document& document)
{
    UpdateJournal* journal = UpdateJournal::active();
    if (journal != nullptr && journal->replay(*this)) {
        return true;
    }
    // The running command keeps the state before for taking it back. The update replaces the
    // output, so the output moves there rather than being copied, and is compared from there.
    std::shared_ptr<const ComputedState> before;
    if (journal != nullptr && !journal->replaying() && !journal->remembers(*this)) {
        auto state = std::make_shared<const ComputedState>(
            ComputedState{std::move(output), notes, error, updateCount, plannedAround});
        output = cam::OperationOutput();
        journal->remember(
            *this, [state](DocumentObject& object) { state->restore(static_cast<CamOperation&>(object)); });
        before = std::move(state);
    }
    const cam::OperationOutput& previous = before ? before->output : output;
    const PinnedResolution pinned(document, entityPins());
    ++updateCount;
    Result<cam::EvaluatedOperation> evaluated = evaluateCamOperation(document, name(), params());
    const bool wasFailing = !error.empty();
    if (evaluated.ok()) {
        const bool same =
            !wasFailing && notes == evaluated->notes && sameOperationOutput(previous, evaluated->output);
        output = std::move(evaluated->output);
        notes = std::move(evaluated->notes);
        plannedAround = std::move(evaluated->plannedAround);
        error.clear();
        return !same;
    }
    const bool same = error == evaluated.error();
    output = cam::OperationOutput();
    notes.clear();
    error = evaluated.error();
    return !same;
}

void CamOperation::journalComputedState() const
{
    UpdateJournal* journal = UpdateJournal::active();
    if (journal == nullptr || journal->replaying() || journal->remembers(*this)) {
        return;
    }
    // Computing a toolpath may take long: a command taken back gives this state back as it is.
    const auto state = std::make_shared<const ComputedState>(
        ComputedState{output, notes, error, updateCount, plannedAround});
    journal->remember(
        *this, [state](DocumentObject& object) { state->restore(static_cast<CamOperation&>(object)); });
}

std::string CamOperation::setupName() const
{
    return memberText(params(), "setup");
}

std::string CamOperation::strategyName() const
{
    return memberText(params(), "strategy");
}

std::vector<const CamOperation*> operationsOfSetup(const Document& document, std::string_view setup)
{
    std::vector<const CamOperation*> operations;
    for (const auto& object : document.objects()) {
        const auto* operation = dynamic_cast<const CamOperation*>(object.get());
        if (operation != nullptr && operation->setupName() == setup) {
            operations.push_back(operation);
        }
    }
    return operations;
}

}  // namespace cad
