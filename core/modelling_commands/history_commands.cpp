// roll_back, suppress_feature and move_step: their factories, the check that a moved step still
// comes after everything it uses, and bringing a moved feature's body up to date.
#include "core/modelling_commands/history_commands.h"

#include <algorithm>
#include <unordered_map>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/element_history.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"

namespace cad {
namespace {

/// Adds the names the reference texts in `value` (a parameter value, at any depth) point into:
/// their feature parts and the steps their faces, edges and vertices were made by, so a fillet
/// of "Edge(Extrude1.end, Extrude1.side.Line1)" uses Extrude1.
void addReferencedSteps(const Json& value, std::vector<std::string>& names)
{
    if (value.is_string()) {
        for (const std::string& item : splitReferences(value.get_ref<const std::string&>())) {
            const ReferenceParts parts = splitReferenceParts(item);
            if (!parts.feature.empty()) {
                names.push_back(parts.feature);
            }
            for (std::string& step : stepsOfElement(parts.element.empty() ? parts.object : parts.element)) {
                names.push_back(std::move(step));
            }
        }
    } else if (value.is_structured()) {
        for (const Json& item : value) {
            addReferencedSteps(item, names);
        }
    }
}

GeometryObject* bodyListing(Document& document, const DocumentObject& object)
{
    if (dynamic_cast<const FeatureObject*>(&object) == nullptr) {
        return nullptr;
    }
    return document.bodyOfFeature(object.name());
}

/// Each body's rebuild failure as it reads: its first feature with an error, "<feature>: <error>";
/// bodies that build are left out. By body name.
std::unordered_map<std::string, std::string> bodyFailures(const Document& document)
{
    std::unordered_map<std::string, std::string> failures;
    for (const auto& object : document.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body == nullptr) continue;
        for (const std::string& name : body->features()) {
            const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(name));
            if (feature != nullptr && !feature->error().empty()) {
                failures.emplace(body->name(), name + ": " + feature->error());
                break;
            }
        }
    }
    return failures;
}

}  // namespace

// ---- roll_back ----------------------------------------------------------------------------

RollBackCommand::RollBackCommand(std::string to) : to_(std::move(to)) {}

CommandRecord RollBackCommand::record() const
{
    CommandRecord record("roll_back");
    record.set("to", to_);
    return record;
}

CommandResult RollBackCommand::execute(Document& document)
{
    std::string target;
    if (!to_.empty()) {
        const DocumentObject* step = document.findByName(to_);
        if (step == nullptr) {
            return CommandResult::failure(document.lookupError(to_));
        }
        if (!isHistoryStep(*step)) {
            return CommandResult::failure(text::excerpt(to_) + " isn't a step of the history.");
        }
        target = step->name();
    }
    previous_ = document.rollback();
    document.setRollback(target, true);
    if (target.empty()) {
        return CommandResult::success("The whole history is built.");
    }
    return CommandResult::success("Rolled back to before " + text::excerpt(target) + ".");
}

void RollBackCommand::undo(Document& document)
{
    document.setRollback(previous_, true);
}

// ---- suppress_feature ---------------------------------------------------------------------

SuppressFeatureCommand::SuppressFeatureCommand(std::string feature, bool suppressed)
    : feature_(std::move(feature)), suppressed_(suppressed)
{
}

CommandRecord SuppressFeatureCommand::record() const
{
    CommandRecord record("suppress_feature");
    record.set("feature", feature_).set("suppressed", suppressed_);
    return record;
}

CommandResult SuppressFeatureCommand::execute(Document& document)
{
    const auto* feature = document.findAs<FeatureObject>(feature_);
    if (feature == nullptr) {
        return CommandResult::failure("No feature named '" + text::excerpt(feature_) + "'.");
    }
    wasSuppressed_ = feature->suppressed();
    return apply(document, suppressed_);
}

void SuppressFeatureCommand::undo(Document& document)
{
    (void)apply(document, wasSuppressed_);
}

CommandResult SuppressFeatureCommand::apply(Document& document, bool value)
{
    auto* feature = document.findAs<FeatureObject>(feature_);
    if (feature == nullptr) {
        return CommandResult::failure("No feature named '" + text::excerpt(feature_) + "'.");
    }
    const std::unordered_map<std::string, std::string> failingBefore = bodyFailures(document);
    feature->setSuppressed(value);
    std::string failure;
    if (GeometryObject* body = document.bodyOfFeature(feature->name())) {
        if (const Result<void> rebuilt = body->rebuild(document); !rebuilt.ok()) {
            failure = rebuilt.error();
        }
        document.notifyChanged(*body);
    }
    document.notifyChanged(*feature);
    // The bodies built from this one (mirrors, patterns, combines...) fail in the document's
    // update after the rebuild: their new failures are told too, in document order.
    const std::unordered_map<std::string, std::string> failingAfter = bodyFailures(document);
    for (const auto& object : document.objects()) {
        const auto now = failingAfter.find(object->name());
        if (now == failingAfter.end() || now->second == failure) continue;
        const auto before = failingBefore.find(object->name());
        if (before != failingBefore.end() && before->second == now->second) continue;
        failure += (failure.empty() ? "" : " ") + now->second;
    }
    std::string message = (value ? "Suppressed " : "Brought back ") + text::excerpt(feature->name()) + ".";
    if (!failure.empty()) {
        message += " Now failing: " + failure;
    }
    return CommandResult::success(std::move(message));
}

// ---- move_step ----------------------------------------------------------------------------

MoveStepCommand::MoveStepCommand(std::string step, std::string before)
    : step_(std::move(step)), before_(std::move(before))
{
}

CommandRecord MoveStepCommand::record() const
{
    CommandRecord record("move_step");
    record.set("step", step_);
    if (!before_.empty()) {
        record.set("before", before_);
    }
    return record;
}

CommandResult MoveStepCommand::execute(Document& document)
{
    moved_ = false;
    if (std::string refusal = checkStepMove(document, step_, before_); !refusal.empty()) {
        return CommandResult::failure(std::move(refusal));
    }
    DocumentObject* step = document.findByName(step_);
    const DocumentObject* before = before_.empty() ? nullptr : document.findByName(before_);
    CAD_ASSERT(step != nullptr && (before_.empty() || before != nullptr));
    if (before == step) {
        return CommandResult::success();
    }

    oldIndex_ = document.indexOf(step);
    const auto target =
        before != nullptr ? document.indexOf(before) : static_cast<std::ptrdiff_t>(document.objects().size());
    body_.clear();
    bodyFeatures_.clear();
    if (const GeometryObject* body = bodyListing(document, *step)) {
        body_ = body->name();
        bodyFeatures_ = body->features();
    }
    movedId_ = step->id();
    moved_ = true;
    document.moveObject(movedId_, target > oldIndex_ ? target - 1 : target);
    refreshMovedStep(document, *step);
    if (before == nullptr) {
        return CommandResult::success("Moved " + text::excerpt(step->name()) + " to the end.");
    }
    return CommandResult::success("Moved " + text::excerpt(step->name()) + " before " +
                                  text::excerpt(before->name()) + ".");
}

void MoveStepCommand::undo(Document& document)
{
    if (!moved_) {
        return;
    }
    moved_ = false;
    DocumentObject* step = document.findById(movedId_);
    if (step == nullptr) {
        return;
    }
    document.moveObject(movedId_, oldIndex_);
    // The body gets back the very list it had, which need not have followed the document order.
    auto* body = dynamic_cast<GeometryObject*>(document.objectNamed(body_));
    if (body == nullptr) {
        refreshMovedStep(document, *step);
        return;
    }
    body->setFeatures(bodyFeatures_);
    (void)body->rebuild(document);
    document.notifyChanged(*body);
    document.notifyChanged(*step);
}

std::vector<std::string> usedSteps(const Document& document, const DocumentObject& object)
{
    std::vector<std::string> steps;
    std::vector<std::string> names = namesUsedBy(object);
    if (const auto* feature = dynamic_cast<const ParamFeature*>(&object)) {
        addReferencedSteps(feature->params(), names);
    }
    for (std::string& name : names) {
        const DocumentObject* used = document.objectNamed(name);
        if (used != nullptr && used != &object && isHistoryStep(*used) &&
            dynamic_cast<const GeometryObject*>(used) == nullptr) {
            steps.push_back(std::move(name));
        }
    }
    return steps;
}

std::string checkStepMove(const Document& document, std::string_view step, std::string_view before)
{
    const DocumentObject* moved = document.findByName(step);
    if (moved == nullptr) {
        return document.lookupError(step);
    }
    if (!isHistoryStep(*moved)) {
        return text::excerpt(step) + " isn't a step of the history.";
    }
    const DocumentObject* target = nullptr;
    if (!before.empty()) {
        target = document.findByName(before);
        if (target == nullptr) {
            return document.lookupError(before);
        }
    }

    std::vector<const DocumentObject*> order;
    order.reserve(document.objects().size());
    for (const auto& object : document.objects()) {
        if (object.get() == target && target != moved) {
            order.push_back(moved);
        }
        if (object.get() != moved || target == moved) {
            order.push_back(object.get());
        }
    }
    if (target == nullptr) {
        order.push_back(moved);
    }
    std::unordered_map<const DocumentObject*, std::size_t> position;
    position.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        position.emplace(order[i], i);
    }

    for (std::size_t i = 0; i < order.size(); ++i) {
        const DocumentObject& object = *order[i];
        if (!isHistoryStep(object)) {
            continue;
        }
        for (const std::string& name : usedSteps(document, object)) {
            const DocumentObject* used = document.objectNamed(name);
            if (position.at(used) > i) {
                return text::excerpt(object.displayName()) + " uses " + text::excerpt(used->displayName()) +
                       ", which would come after it.";
            }
        }
    }
    return {};
}

void sortFeaturesByDocumentOrder(const Document& document, GeometryObject& body)
{
    std::vector<std::pair<std::ptrdiff_t, std::string>> keyed;
    keyed.reserve(body.features().size());
    for (const std::string& name : body.features()) {
        keyed.emplace_back(std::max<std::ptrdiff_t>(0, document.indexOf(document.objectNamed(name))), name);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> features;
    features.reserve(keyed.size());
    for (auto& [position, name] : keyed) {
        features.push_back(std::move(name));
    }
    body.setFeatures(std::move(features));
}

void refreshMovedStep(Document& document, const DocumentObject& object)
{
    if (GeometryObject* body = bodyListing(document, object)) {
        sortFeaturesByDocumentOrder(document, *body);
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
    document.notifyChanged(object);
}

// ---- factories ----------------------------------------------------------------------------

Result<std::unique_ptr<Command>> makeRollBackCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"to"}); !names) {
        return Error{names.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<RollBackCommand>(record.string("to").value_or("")));
}

Result<std::unique_ptr<Command>> makeSuppressFeatureCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"feature", "suppressed"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> feature = record.string("feature");
    if (!feature || feature->empty()) {
        return Error{"suppress_feature: missing 'feature'."};
    }
    Result<bool> suppressed = readBoolean(record, "suppressed", true);
    if (!suppressed) {
        return Error{suppressed.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<SuppressFeatureCommand>(*feature, *suppressed));
}

Result<std::unique_ptr<Command>> makeMoveStepCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"step", "before"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> step = record.string("step");
    if (!step || step->empty()) {
        return Error{"move_step: missing 'step'."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<MoveStepCommand>(*step, record.string("before").value_or("")));
}

}  // namespace cad
