// Adding, removing and re-adding a created feature, and editing a feature's settings with the
// rebuild taken back on failure.
#include "core/modelling_commands/feature_edit_steps.h"

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/text_utils.h"
#include "core/features/hole_feature.h"
#include "core/features/thread_feature.h"
#include "core/modelling_commands/body_state.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {
namespace {

template <class Feature, class Spec>
CommandResult editFeature(Document& document, Feature& feature, Spec spec, std::optional<Spec>& previous)
{
    GeometryObject* body = document.bodyOfFeature(feature.name());
    if (body == nullptr) {
        return CommandResult::failure(text::toValidUtf8(feature.name()) + " doesn't belong to a body.");
    }
    Spec kept = feature.spec();
    const SavedBodyState saved = saveBodyState(document, *body);
    feature.setSpec(std::move(spec));
    const Result<void> rebuilt = body->rebuildFrom(document, feature.name());
    if (!rebuilt.ok()) {
        const std::string message = rebuilt.error();
        feature.setSpec(std::move(kept));
        restoreBodyState(document, *body, saved);
        return CommandResult::failure(message);
    }
    previous = std::move(kept);
    document.notifyChanged(*body);
    document.notifyChanged(feature);
    return CommandResult::success("Edited " + text::toValidUtf8(feature.name()) + ".");
}

template <class Feature, class Spec>
void undoEdit(Document& document, const std::string& featureName, const std::optional<Spec>& previous)
{
    auto* feature = document.findAs<Feature>(featureName);
    GeometryObject* body = feature != nullptr ? document.bodyOfFeature(feature->name()) : nullptr;
    if (body == nullptr || !previous) {
        return;
    }
    feature->setSpec(*previous);
    (void)body->rebuildFrom(document, feature->name());
    document.notifyChanged(*body);
    document.notifyChanged(*feature);
}

}  // namespace

FeatureEditCommand::FeatureEditCommand(CommandRecord record, bool edit) : record_(std::move(record)), edit_(edit)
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

CommandResult editHoleFeature(Document& document, HoleFeature& feature, HoleSpec spec,
                              std::optional<HoleSpec>& previous)
{
    return editFeature(document, feature, std::move(spec), previous);
}

CommandResult editThreadFeature(Document& document, ThreadFeature& feature, ThreadSpec spec,
                                std::optional<ThreadSpec>& previous)
{
    return editFeature(document, feature, std::move(spec), previous);
}

void undoHoleEdit(Document& document, const std::string& featureName, const std::optional<HoleSpec>& previous)
{
    undoEdit<HoleFeature>(document, featureName, previous);
}

void undoThreadEdit(Document& document, const std::string& featureName,
                    const std::optional<ThreadSpec>& previous)
{
    undoEdit<ThreadFeature>(document, featureName, previous);
}

}  // namespace cad
