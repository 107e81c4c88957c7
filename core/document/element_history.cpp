// Creators and modifiers of a picked element.
#include "core/document/element_history.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/named_shape.h"
#include "core/document/references.h"

namespace cad {

namespace {

/// The face names an element name stands on: the list inside "Edge(A, B)" or "Vertex(A, B, C)"
/// (commas inside a face's own parentheses do not count), else the name itself, which a face
/// such as "Fillet1.round(Edge(A, B))" is too.
std::vector<std::string> faceNamesOf(const std::string& name)
{
    const bool listsFaces = (name.starts_with("Edge(") || name.starts_with("Vertex(")) && name.back() == ')';
    if (!listsFaces) {
        return {name};
    }
    const std::size_t open = name.find('(');
    std::vector<std::string> names;
    for (const std::string_view part :
         splitOutsideParentheses(std::string_view(name).substr(open + 1, name.size() - open - 2), ',')) {
        names.emplace_back(trimReference(part));
    }
    return names;
}

/// The history step a face name begins with: the text before the first "." cut before any "[".
std::string stepNameOf(const std::string& faceName)
{
    const std::string step = faceName.substr(0, faceName.find('.'));
    return step.substr(0, step.find('['));
}

void addOnce(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

std::vector<std::string> creatorsOf(const Document& document, const std::vector<std::string>& faceNames)
{
    std::vector<std::string> creators;
    for (const std::string& faceName : faceNames) {
        const DocumentObject* step = document.objectNamed(stepNameOf(faceName));
        if (step == nullptr || !isHistoryStep(*step)) {
            continue;
        }
        if (const auto* feature = dynamic_cast<const FeatureObject*>(step)) {
            for (const std::string& input : featureInputs(*feature)) {
                const DocumentObject* object = document.objectNamed(input);
                if (object != nullptr && object->typeName() == "Sketch") {
                    addOnce(creators, input);
                }
            }
        }
        addOnce(creators, step->name());
    }
    return creators;
}

/// Whether one of the faces exists in `before` and is missing from, or another sub-shape in, `after`.
bool changesAny(const std::vector<std::string>& faceNames, const geometry::NamedShape& before,
                const geometry::NamedShape& after)
{
    for (const std::string& faceName : faceNames) {
        const TopoDS_Shape was = before.names.element(faceName);
        if (was.IsNull()) {
            continue;
        }
        const TopoDS_Shape now = after.names.element(faceName);
        if (now.IsNull() || !now.IsSame(was)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> stepsOfElement(std::string_view elementName)
{
    std::vector<std::string> steps;
    if (elementName.empty()) {
        return steps;
    }
    for (const std::string& faceName : faceNamesOf(std::string(elementName))) {
        const std::string step = stepNameOf(faceName);
        if (!step.empty()) {
            addOnce(steps, step);
        }
    }
    return steps;
}

ElementHistory elementHistory(const Document& document, const GeometryObject& body,
                              const TopoDS_Shape& element)
{
    ElementHistory history;
    const std::string name = body.shape().names.nameOf(element);
    if (name.empty()) {
        return history;
    }
    const std::vector<std::string> faceNames = faceNamesOf(name);
    history.creators = creatorsOf(document, faceNames);

    const auto active = [&](const std::string& featureName) {
        const DocumentObject* object = document.objectNamed(featureName);
        return object != nullptr && document.isFeatureActive(*object);
    };
    const std::vector<std::string>& features = body.features();
    for (std::size_t i = 0; i < features.size(); ++i) {
        const std::string& feature = features[i];
        if (!active(feature) ||
            std::find(history.creators.begin(), history.creators.end(), feature) != history.creators.end()) {
            continue;
        }
        const geometry::NamedShape* before = document.recordedFeatureState(feature);
        if (before == nullptr) {
            continue;
        }
        const geometry::NamedShape* after = &body.shape();
        for (std::size_t j = i + 1; j < features.size(); ++j) {
            const geometry::NamedShape* next = document.recordedFeatureState(features[j]);
            if (next != nullptr && active(features[j])) {
                after = next;
                break;
            }
        }
        if (changesAny(faceNames, *before, *after)) {
            addOnce(history.modifiers, feature);
        }
    }

    const auto byPosition = [&](const std::string& a, const std::string& b) {
        const auto position = [&](const std::string& n) {
            const std::ptrdiff_t at = document.indexOf(document.objectNamed(n));
            return at < 0 ? 0 : at;
        };
        return position(a) < position(b);
    };
    std::stable_sort(history.creators.begin(), history.creators.end(), byPosition);
    std::stable_sort(history.modifiers.begin(), history.modifiers.end(), byPosition);
    return history;
}

}  // namespace cad
