// Adding, removing and re-adding a created feature, and editing a feature's settings with the
// rebuild taken back on failure.
#include "core/modelling_commands/feature_edit_steps.h"

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {

FeatureEditCommand::FeatureEditCommand(CommandRecord record, bool edit)
    : record_(std::move(record)), edit_(edit)
{
}

FeatureEditCommand::~FeatureEditCommand() = default;

CommandResult FeatureEditCommand::execute(Document& document)
{
    if (edit_) return edit(document);
    if (keptFeature_) {
        restoreAddedFeature(document, body_, previousFeatures_, keptFeature_);
        return CommandResult::success();
    }
    return create(document);
}

void FeatureEditCommand::undo(Document& document)
{
    if (edit_) {
        undoEdit(document);
    } else {
        removeAddedFeature(document, body_, feature_, previousFeatures_, keptFeature_);
    }
}

Result<void> FeatureEditCommand::nameNewFeature(const Document& document, const std::string& base)
{
    feature_ = textArgument(record_, "name");
    if (!feature_.empty() && document.isNameTaken(feature_)) {
        return Error{"An object named '" + text::excerpt(feature_) + "' already exists."};
    }
    if (feature_.empty()) feature_ = document.uniqueName(base);
    return {};
}

Result<void> checkFeatureEditArguments(const CommandRecord& record)
{
    if (textArgument(record, "feature").empty()) {
        return Error{record.name + ": missing string argument 'feature'."};
    }
    for (const auto& [key, value] : record.arguments) {
        if (key != "feature") return {};
    }
    return Error{record.name + ": nothing to change."};
}

bool hasArgument(const CommandRecord& record, std::string_view name)
{
    return record.find(name) != nullptr;
}

std::string textArgument(const CommandRecord& record, std::string_view name)
{
    return record.string(name).value_or(std::string());
}

Result<void> addFeatureToBody(Document& document, GeometryObject& body,
                              std::unique_ptr<FeatureObject> feature, std::vector<std::string>& previous)
{
    const std::string name = feature->name();
    const ObjectId id = document.addObject(std::move(feature), -1)->id();
    const SavedBodyState saved = saveBodyState(document, body);
    body.setFeatures(document.insertBeforeRollback(saved.features, name));
    const Result<void> rebuilt = body.rebuild(document);
    if (!rebuilt.ok()) {
        const std::string message = rebuilt.error();
        restoreBodyState(document, body, saved);
        document.takeObject(id);
        return Error{message};
    }
    previous = saved.features;
    document.notifyChanged(body);
    return {};
}

void removeAddedFeature(Document& document, const std::string& bodyName, const std::string& featureName,
                        const std::vector<std::string>& previous, std::unique_ptr<DocumentObject>& kept)
{
    if (auto* body = document.findAs<GeometryObject>(bodyName)) {
        body->setFeatures(previous);
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
    if (const DocumentObject* feature = document.objectNamed(featureName)) {
        kept = document.takeObject(feature->id()).object;
    }
}

void restoreAddedFeature(Document& document, const std::string& bodyName,
                         const std::vector<std::string>& previous, std::unique_ptr<DocumentObject>& kept)
{
    const std::string name = kept->name();
    document.addObject(std::move(kept), -1);
    if (auto* body = document.findAs<GeometryObject>(bodyName)) {
        body->setFeatures(document.insertBeforeRollback(previous, name));
        (void)body->rebuild(document);
        document.notifyChanged(*body);
    }
}

CommandResult editParamFeature(Document& document, ParamFeature& feature, Json params,
                               std::optional<Json>& previous)
{
    GeometryObject* body = document.bodyOfFeature(feature.name());
    if (body == nullptr) {
        return CommandResult::failure(text::toValidUtf8(feature.name()) + " doesn't belong to a body.");
    }
    Json kept = feature.params();
    const SavedBodyState saved = saveBodyState(document, *body);
    feature.setParams(std::move(params));
    const Result<void> rebuilt = body->rebuildFrom(document, feature.name());
    if (!rebuilt.ok()) {
        const std::string message = rebuilt.error();
        feature.setParams(std::move(kept));
        restoreBodyState(document, *body, saved);
        return CommandResult::failure(message);
    }
    previous = std::move(kept);
    document.notifyChanged(*body);
    document.notifyChanged(feature);
    return CommandResult::success("Edited " + text::toValidUtf8(feature.name()) + ".");
}

void undoParamEdit(Document& document, const std::string& featureName, const std::optional<Json>& previous)
{
    auto* feature = document.findAs<ParamFeature>(featureName);
    GeometryObject* body = feature != nullptr ? document.bodyOfFeature(feature->name()) : nullptr;
    if (body == nullptr || !previous) {
        return;
    }
    feature->setParams(*previous);
    (void)body->rebuildFrom(document, feature->name());
    document.notifyChanged(*body);
    document.notifyChanged(*feature);
}

}  // namespace cad
