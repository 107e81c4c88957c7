// Questions about the feature history: history steps, the rollback marker, where a new feature
// goes in a body's list, and which bodies are used up as Combine tools.
#include <algorithm>

#include "core/base/text_utils.h"
#include "core/document/consumed_tools.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/document_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"

namespace cad {

namespace {

// A boolean parameter; missing or of another type counts as false.
bool flag(const Json& params, const char* key)
{
    if (!params.is_object()) {
        return false;
    }
    const auto it = params.find(key);
    return it != params.end() && it->is_boolean() && it->get<bool>();
}

const ParamFeature* paramFeatureOfKind(const DocumentObject* object, std::string_view kind)
{
    const auto* feature = dynamic_cast<const ParamFeature*>(object);
    return feature != nullptr && feature->kind() == kind ? feature : nullptr;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text::isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && text::isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether a Combine's "tools" (a ";"-separated text or an array of texts) names `body`.
bool toolsName(const Json& tools, std::string_view body)
{
    if (tools.is_string()) {
        std::string_view list = tools.get_ref<const std::string&>();
        while (true) {
            const std::size_t end = list.find(';');
            const std::string_view piece = trimmed(list.substr(0, end));
            if (!piece.empty() && piece == body) {
                return true;
            }
            if (end == std::string_view::npos) {
                return false;
            }
            list.remove_prefix(end + 1);
        }
    }
    if (tools.is_array()) {
        return std::any_of(tools.begin(), tools.end(), [body](const Json& tool) {
            return tool.is_string() && tool.get_ref<const std::string&>() == body;
        });
    }
    return false;
}

}  // namespace

bool isHistoryStep(const DocumentObject& object)
{
    if (const ParamFeature* pattern = paramFeatureOfKind(&object, "PatternBody")) {
        if (pattern->params().is_object() && pattern->params().contains("set")) {
            return false;
        }
    }
    if (dynamic_cast<const FeatureObject*>(&object) != nullptr) {
        return true;
    }
    const std::string_view kind = object.typeName();
    if (kind == "Sketch" || kind == "Plane" || kind == "PatternSet") {
        return true;
    }
    const auto* body = dynamic_cast<const GeometryObject*>(&object);
    return body != nullptr && body->hasBaseShape();
}

std::vector<std::string> namesUsedBy(const DocumentObject& object)
{
    const auto* feature = dynamic_cast<const FeatureObject*>(&object);
    return feature != nullptr ? featureInputs(*feature) : object.dependencies();
}

bool Document::isRolledBack(const DocumentObject& object) const
{
    if (rollback_.empty() || !isHistoryStep(object)) {
        return false;
    }
    const DocumentObject* marker = objectNamed(rollback_);
    if (marker == nullptr) {
        return false;
    }
    const std::ptrdiff_t position = indexOf(&object);
    return position >= 0 && position >= indexOf(marker);
}

bool Document::isFeatureActive(const DocumentObject& object) const
{
    const auto* feature = dynamic_cast<const FeatureObject*>(&object);
    return feature != nullptr && !feature->suppressed() && !isRolledBack(*feature);
}

void Document::setRollback(std::string name, bool recompute)
{
    if (!name.empty() && objectNamed(name) == nullptr) {
        name.clear();
    }
    if (name == rollback_) {
        return;
    }
    rollback_ = std::move(name);
    if (!recompute) {
        return;
    }
    recomputeAll();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        notifyObservers(*objects_[i]);
    }
}

std::vector<std::string> Document::insertBeforeRollback(std::vector<std::string> features,
                                                        std::string_view name) const
{
    auto at = std::find_if(features.begin(), features.end(), [this](const std::string& feature) {
        const DocumentObject* object = objectNamed(feature);
        return object != nullptr && isRolledBack(*object);
    });
    if (at == features.end()) {
        at = std::find_if(features.begin(), features.end(), [this](const std::string& feature) {
            const ParamFeature* fold = paramFeatureOfKind(objectNamed(feature), "Fold");
            return fold != nullptr && flag(fold->params(), "open");
        });
    }
    features.insert(at, std::string(name));
    return features;
}

bool Document::isConsumedTool(const DocumentObject& object, std::string_view disregard) const
{
    if (dynamic_cast<const GeometryObject*>(&object) == nullptr) {
        return false;
    }
    return std::any_of(
        objects_.begin(), objects_.end(), [&](const std::unique_ptr<DocumentObject>& candidate) {
            const ParamFeature* combine = paramFeatureOfKind(candidate.get(), "Combine");
            if (combine == nullptr || combine->name() == disregard || flag(combine->params(), "keep") ||
                !isFeatureActive(*combine) || !combine->params().is_object()) {
                return false;
            }
            const auto tools = combine->params().find("tools");
            return tools != combine->params().end() && toolsName(*tools, object.name());
        });
}

std::unordered_set<std::string> consumedTools(const Document& document, std::string_view disregard)
{
    std::unordered_set<std::string> names;
    for (const std::unique_ptr<DocumentObject>& candidate : document.objects()) {
        const ParamFeature* combine = paramFeatureOfKind(candidate.get(), "Combine");
        // The same test as isConsumedTool's.
        if (combine == nullptr || combine->name() == disregard || flag(combine->params(), "keep") ||
            !document.isFeatureActive(*combine) || !combine->params().is_object()) {
            continue;
        }
        const auto tools = combine->params().find("tools");
        if (tools == combine->params().end()) {
            continue;
        }
        if (tools->is_string()) {
            std::string_view list = tools->get_ref<const std::string&>();
            while (true) {
                const std::size_t end = list.find(';');
                if (const std::string_view piece = trimmed(list.substr(0, end)); !piece.empty()) {
                    names.emplace(piece);
                }
                if (end == std::string_view::npos) {
                    break;
                }
                list.remove_prefix(end + 1);
            }
        } else if (tools->is_array()) {
            for (const Json& tool : *tools) {
                if (tool.is_string()) {
                    names.insert(tool.get<std::string>());
                }
            }
        }
    }
    return names;
}

}  // namespace cad
