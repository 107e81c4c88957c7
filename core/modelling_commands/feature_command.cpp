// Creating and editing parametric features: the checks and the rebuild of the first execute,
// taking back a failed step, and undo and redo with the very same objects.
#include "core/modelling_commands/feature_command.h"

#include <cstdint>
#include <map>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/expression.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/features/param_feature_kinds.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_arguments.h"

namespace cad {
namespace {

CommandResult nameTaken(const std::string& name)
{
    return CommandResult::failure("An object named '" + text::toValidUtf8(name) + "' already exists.");
}

}  // namespace

FeatureCommand::FeatureCommand(CommandRecord record, const FeatureSpec* spec, Json params,
                               std::string featureName, bool isEdit)
    : record_(std::move(record)),
      spec_(spec),
      params_(std::move(params)),
      featureName_(std::move(featureName)),
      isEdit_(isEdit)
{
}

FeatureCommand::~FeatureCommand() = default;

CommandRecord FeatureCommand::record() const
{
    return record_;
}

CommandResult FeatureCommand::execute(Document& document)
{
    if (isEdit_) {
        return executeEdit(document);
    }
    if (keptFeature_) {
        redoCreate(document);
        return CommandResult::success();
    }
    return executeCreate(document);
}

void FeatureCommand::undo(Document& document)
{
    if (isEdit_) {
        undoEdit(document);
    } else {
        undoCreate(document);
    }
}

// ---- Edit ------------------------------------------------------------------------------------

CommandResult FeatureCommand::executeEdit(Document& document)
{
    auto* feature = document.findAs<ParamFeature>(featureName_);
    if (feature == nullptr || feature->kind() != spec_->type) {
        return CommandResult::failure("No " + spec_->type + " feature named '" + text::excerpt(featureName_) +
                                      "'.");
    }
    GeometryObject* body = document.bodyOfFeature(feature->name());
    const bool first = !oldParams_.has_value();
    if (first) {
        normalizeFeatureReferences(document, *spec_, params_, record_);
        oldPins_ = feature->entityPins();
        newPins_ = oldPins_;
        pinEntities(document, featureReferenceTexts(*spec_, params_), newPins_);
    }
    Json merged = feature->params();
    setObjectExpressions(merged, params_);
    dropIgnoredReferences(spec_->type, merged, record_);
    Json previous = feature->params();
    feature->setEntityPins(newPins_);
    if (body == nullptr) {
        feature->setParams(std::move(merged));
    } else {
        const SavedBodyState saved = saveBodyState(document, *body);
        feature->setParams(std::move(merged));
        const Result<void> rebuilt = body->rebuild(document);
        if (!rebuilt.ok()) {
            feature->setParams(std::move(previous));
            feature->setEntityPins(oldPins_);
            restoreBodyState(document, *body, saved);
            if (first) {
                oldParams_.reset();
            }
            return CommandResult::failure(rebuilt.error());
        }
        document.notifyChanged(*body);
    }
    oldParams_ = std::move(previous);
    document.notifyChanged(*feature);
    return CommandResult::success(
        withBuildNote(document, "Changed " + text::toValidUtf8(feature->name()) + ".", feature->name()));
}

void FeatureCommand::undoEdit(Document& document)
{
    auto* feature = document.findAs<ParamFeature>(featureName_);
    if (feature == nullptr || !oldParams_) {
        return;
    }
    feature->setParams(*oldParams_);
    feature->setEntityPins(oldPins_);
    if (GeometryObject* body = document.bodyOfFeature(feature->name())) {
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
    document.notifyChanged(*feature);
}

// ---- Create ----------------------------------------------------------------------------------

CommandResult FeatureCommand::executeCreate(Document& document)
{
    normalizeFeatureReferences(document, *spec_, params_, record_);
    dropIgnoredReferences(spec_->type, params_, record_);
    const ParamFeatureKind* kind = findFeatureKind(spec_->type);
    if (kind == nullptr) {
        return CommandResult::failure("Unknown feature type " + spec_->type + ".");
    }
    const auto operation = params_.find("operation");
    newBody_ = spec_->makesBody &&
               (operation == params_.end() || (operation->is_string() && *operation == "new_body"));
    // A new body joins, cuts or intersects nothing: a `target` given with it means nothing and is
    // neither kept in the feature nor in the record, whatever text it held.
    if (newBody_) {
        params_.erase("target");
        record_.erase("target");
    }

    GeometryObject* target = nullptr;
    if (!newBody_) {
        std::string wanted;
        if (const auto given = params_.find("target"); given != params_.end() && given->is_string()) {
            wanted = given->get<std::string>();
        }
        if (wanted.empty()) {
            wanted = defaultTargetBody(document, params_);
        }
        target = document.findAs<GeometryObject>(wanted);
        if (target == nullptr) {
            return CommandResult::failure(
                wanted.empty() ? "Give the target body (it isn't clear which body this changes)."
                               : "No body named '" + text::excerpt(wanted) + "'.");
        }
    }
    if (!featureName_.empty() && document.isNameTaken(featureName_)) {
        const std::string taken = featureName_;
        featureName_.clear();
        return nameTaken(taken);
    }
    const std::string name = featureName_.empty() ? document.uniqueName(kind->label) : featureName_;
    givenBody_ = record_.string("body").value_or(std::string());
    if (newBody_ && !givenBody_.empty() &&
        (document.isNameTaken(givenBody_) || text::toLower(givenBody_) == text::toLower(name))) {
        featureName_.clear();
        return nameTaken(givenBody_);
    }
    featureName_ = name;
    if (target != nullptr) {
        targetBody_ = target->name();
        params_["target"] = targetBody_;
    }
    // A failed build takes the feature out again, and the name it used is free again.
    const std::map<std::string, std::int32_t> counters = document.nameCounters();
    auto feature = std::make_unique<ParamFeature>(featureName_, spec_->type, params_);
    EntityPins pins;
    pinEntities(document, featureReferenceTexts(*spec_, params_), pins);
    feature->setEntityPins(std::move(pins));
    const ObjectId featureId = document.addObject(std::move(feature), -1)->id();
    CommandResult result = newBody_ ? startBody(document, featureId) : addToBody(document, featureId);
    if (!result.ok) {
        document.setNameCounters(counters);
        featureName_.clear();
        targetBody_.clear();
        return result;
    }
    record_.set("name", featureName_);
    record_.set(newBody_ ? "body" : "target", targetBody_);
    return result;
}

CommandResult FeatureCommand::startBody(Document& document, ObjectId featureId)
{
    targetBody_ = givenBody_.empty() ? document.uniqueName("Body") : givenBody_;
    auto body = std::make_unique<GeometryObject>(targetBody_);
    body->setFeatures({featureName_});
    const Result<void> rebuilt = body->rebuild(document);
    if (!rebuilt.ok()) {
        document.takeObject(featureId);
        return CommandResult::failure(rebuilt.error());
    }
    document.addObject(std::move(body), -1);
    return CommandResult::success(withBuildNote(
        document,
        "Created " + text::toValidUtf8(targetBody_) + " with " + text::toValidUtf8(featureName_) + ".",
        featureName_));
}

CommandResult FeatureCommand::addToBody(Document& document, ObjectId featureId)
{
    auto* body = document.findAs<GeometryObject>(targetBody_);
    const SavedBodyState saved = saveBodyState(document, *body);
    body->setFeatures(document.insertBeforeRollback(saved.features, featureName_));
    const Result<void> rebuilt = body->rebuild(document);
    if (!rebuilt.ok()) {
        restoreBodyState(document, *body, saved);
        document.takeObject(featureId);
        return CommandResult::failure(rebuilt.error());
    }
    savedFeatures_ = saved.features;
    document.notifyChanged(*body);
    return CommandResult::success(withBuildNote(
        document, "Added " + text::toValidUtf8(featureName_) + " to " + text::toValidUtf8(targetBody_) + ".",
        featureName_));
}

void FeatureCommand::undoCreate(Document& document)
{
    if (newBody_) {
        if (const DocumentObject* body = document.objectNamed(targetBody_)) {
            keptBody_ = document.takeObject(body->id()).object;
        }
    } else if (auto* body = document.findAs<GeometryObject>(targetBody_)) {
        body->setFeatures(savedFeatures_);
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
    if (const DocumentObject* feature = document.objectNamed(featureName_)) {
        keptFeature_ = document.takeObject(feature->id()).object;
    }
}

void FeatureCommand::redoCreate(Document& document)
{
    document.addObject(std::move(keptFeature_), -1);
    if (newBody_) {
        if (keptBody_) {
            if (auto* body = dynamic_cast<GeometryObject*>(keptBody_.get())) {
                (void)body->rebuild(document);
            }
            document.addObject(std::move(keptBody_), -1);
        }
        return;
    }
    if (auto* body = document.findAs<GeometryObject>(targetBody_)) {
        body->setFeatures(document.insertBeforeRollback(savedFeatures_, featureName_));
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
}

}  // namespace cad
