// Saving and restoring what a body rebuild changes.
#include "core/modelling_commands/body_state.h"

#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"

namespace cad {

SavedBodyState saveBodyState(const Document& document, const GeometryObject& body)
{
    SavedBodyState saved{body.features(), body.shape(), {}};
    for (const std::string& name : body.features()) {
        if (const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(name))) {
            saved.errors.emplace_back(name, feature->error());
        }
    }
    return saved;
}

void restoreBodyState(Document& document, GeometryObject& body, const SavedBodyState& saved)
{
    body.setFeatures(saved.features);
    if (body.rebuild(document).ok()) {
        return;
    }
    body.setShape(saved.shape);
    for (const auto& [name, error] : saved.errors) {
        if (auto* feature = dynamic_cast<FeatureObject*>(document.objectNamed(name))) {
            feature->setError(error);
        }
    }
}

std::string withBuildNote(const Document& document, std::string reply, std::string_view featureName)
{
    const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(featureName));
    if (feature != nullptr && !feature->note().empty()) reply += " " + feature->note();
    return reply;
}

}  // namespace cad
