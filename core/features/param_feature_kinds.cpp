// The kind registry and its lookup, the build of a parametric feature through its kind's row, and
// the parameter readers the kinds share.
#include "core/features/param_feature_kinds.h"

#include <deque>
#include <optional>
#include <string>

#include "core/base/json_reader.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/body_operation_kinds.h"
#include "core/features/boolean_step.h"
#include "core/features/extrude_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/hole_feature.h"
#include "core/features/pattern_kinds.h"
#include "core/features/shell_feature.h"
#include "core/features/sweep_kinds.h"
#include "core/features/thread_feature.h"
#include "core/sheetmetal/sheet_metal_kinds.h"

namespace cad {
namespace {

Result<geometry::NamedShape> combineByOperation(const Json& params, const geometry::NamedShape& before,
                                                geometry::NamedShape tool,
                                                const geometry::NameMemorySource& memories)
{
    const std::string operation = params.value("operation", std::string("new_body"));
    if (operation == "new_body") {
        return tool;
    }
    geometry::CombineOperation code = geometry::CombineOperation::Join;
    const char* missingBody = nullptr;
    if (operation == "join") {
        code = geometry::CombineOperation::Join;
        missingBody = "Join needs an existing body to add to.";
    } else if (operation == "cut") {
        code = geometry::CombineOperation::Cut;
        missingBody = "Cut needs an existing body to cut from.";
    } else if (operation == "intersect") {
        code = geometry::CombineOperation::Intersect;
        missingBody = "Intersect needs an existing body.";
    } else {
        return Error{"Unknown operation '" + operation + "' (new_body, join, cut or intersect)."};
    }
    if (before.shape.IsNull()) {
        return Error{missingBody};
    }
    return geometry::combineWithBody(before, tool, code, geometry::memoryOf(memories, "combine"));
}

/// The first input of a feature combined into its own body that is itself made from that body:
/// the copy it gives would change with every run of the body, which would never settle.
std::optional<std::string> inputMadeFromOwnBody(const Document& document, const ParamFeatureKind& kind,
                                                const Json& params, const std::string& featureName)
{
    if (kind.dependencies == nullptr || !params.contains("operation") ||
        jsonText(params, "operation") == "new_body") {
        return std::nullopt;
    }
    const GeometryObject* own = document.bodyOfFeature(featureName);
    if (own == nullptr) {
        return std::nullopt;
    }
    for (const std::string& name : kind.dependencies(params)) {
        const auto* input = document.findAs<GeometryObject>(name);
        if (input != nullptr && input != own && madeFromBody(document, *input, *own)) {
            return name;
        }
    }
    return std::nullopt;
}

/// The rows added by addFeatureKind; a deque, so rows handed out stay where they are.
std::deque<ParamFeatureKind>& addedFeatureKinds()
{
    static std::deque<ParamFeatureKind> kinds;
    return kinds;
}

}  // namespace

std::vector<ParamFeatureKind> makeParamFeatureKinds()
{
    std::vector<ParamFeatureKind> kinds;
    registerSweepKinds(kinds);
    registerPatternKinds(kinds);
    registerSheetMetalKinds(kinds);
    registerBodyOperationKinds(kinds);
    registerShellKind(kinds);
    registerEdgeBlendKinds(kinds);
    registerExtrudeKind(kinds);
    registerHoleKind(kinds);
    registerThreadKind(kinds);
    return kinds;
}

const std::vector<ParamFeatureKind>& paramFeatureKinds()
{
    static const std::vector<ParamFeatureKind> kinds = makeParamFeatureKinds();
    return kinds;
}

const ParamFeatureKind* findFeatureKind(std::string_view type)
{
    for (const ParamFeatureKind& kind : paramFeatureKinds()) {
        if (kind.type == type) {
            return &kind;
        }
    }
    for (const ParamFeatureKind& kind : addedFeatureKinds()) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

bool addFeatureKind(ParamFeatureKind kind)
{
    if (kind.type.empty() || kind.build == nullptr || findFeatureKind(kind.type) != nullptr) {
        return false;
    }
    addedFeatureKinds().push_back(std::move(kind));
    return true;
}

namespace {

/// buildParamFeature with the kind's tool made beforehand when `tool` holds one (a kind that
/// combines by the operation then skips its build).
Result<geometry::NamedShape> buildKind(const Document& document, std::string_view type, const Json& params,
                                       const geometry::NamedShape& before, const std::string& featureName,
                                       const geometry::NameMemorySource& memories,
                                       std::optional<geometry::NamedShape> tool)
{
    const ParamFeatureKind* kind = findFeatureKind(type);
    if (kind == nullptr) {
        return Error{"Unknown feature type '" + std::string(type) + "'."};
    }
    try {
        if (tool && kind->combineByOperation) {
            return combineByOperation(params, before, std::move(*tool), memories);
        }
        Result<geometry::NamedShape> built = kind->build(document, params, before, featureName, memories);
        if (!built.ok() || !kind->combineByOperation) {
            return built;
        }
        if (const std::optional<std::string> input =
                inputMadeFromOwnBody(document, *kind, params, featureName)) {
            return Error{"'" + text::excerpt(*input) +
                         "' is made from this body, so this body can't be built from it."};
        }
        return combineByOperation(params, before, std::move(built).value(), memories);
    } catch (const Json::exception& failure) {
        return Error{jsonFaultText(failure)};
    }
}

}  // namespace

Result<geometry::NamedShape> buildParamFeature(const Document& document, std::string_view type,
                                               const Json& params, const geometry::NamedShape& before,
                                               const std::string& featureName,
                                               const geometry::NameMemorySource& memories)
{
    return buildKind(document, type, params, before, featureName, memories, std::nullopt);
}

Result<geometry::NamedShape> buildFeatureTool(const Document& document, std::string_view type,
                                              const Json& params, const geometry::NamedShape& before,
                                              const std::string& featureName, NameMemories& memories)
{
    const ParamFeatureKind* kind = findFeatureKind(type);
    if (kind == nullptr || !kind->combineByOperation) {
        return Error{"Unknown feature type '" + std::string(type) + "'."};
    }
    const geometry::NameMemorySource source = [&memories](std::string_view step) {
        const auto found = memories.find(step);
        if (found != memories.end()) return &found->second;
        return &memories.emplace(std::string(step), geometry::NameMemory{}).first->second;
    };
    try {
        return kind->build(document, params, before, featureName, source);
    } catch (const Json::exception& failure) {
        return Error{jsonFaultText(failure)};
    }
}

std::string jsonText(const Json& params, std::string_view key)
{
    if (!params.is_object()) {
        return {};
    }
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

namespace {

template <class T>
void readTyped(const Json& params, std::string_view key, T& value, bool (Json::*is)() const noexcept)
{
    if (!params.is_object()) return;
    const auto found = params.find(key);
    if (found != params.end() && ((*found).*is)()) value = found->get<T>();
}

}  // namespace

void readParamValue(const Json& params, std::string_view key, double& value)
{
    readTyped(params, key, value, &Json::is_number);
}

void readParamValue(const Json& params, std::string_view key, bool& value)
{
    readTyped(params, key, value, &Json::is_boolean);
}

void readParamValue(const Json& params, std::string_view key, std::string& value)
{
    readTyped(params, key, value, &Json::is_string);
}

std::vector<std::string> jsonReferenceList(const Json& params, std::string_view key)
{
    if (!params.is_object()) {
        return {};
    }
    const auto found = params.find(key);
    if (found == params.end()) {
        return {};
    }
    if (found->is_string()) {
        return splitReferences(found->get_ref<const std::string&>());
    }
    std::vector<std::string> items;
    if (found->is_array()) {
        for (const Json& item : *found) {
            if (item.is_string()) {
                items.push_back(item.get<std::string>());
            }
        }
    }
    return items;
}

const ParamFeature* asFeatureOfKind(const DocumentObject* object, std::string_view kind)
{
    const auto* feature = dynamic_cast<const ParamFeature*>(object);
    return feature != nullptr && feature->kind() == kind ? feature : nullptr;
}

ParamFeature* findFeatureOfKind(Document& document, std::string_view text, std::string_view kind)
{
    return static_cast<ParamFeature*>(document.findMatching(
        text, [kind](const DocumentObject& object) { return asFeatureOfKind(&object, kind) != nullptr; }));
}

std::vector<std::string> ParamFeature::inputs() const
{
    const ParamFeatureKind* kind = findFeatureKind(this->kind());
    if (kind == nullptr || kind->dependencies == nullptr) {
        return {};
    }
    return kind->dependencies(params());
}

void ParamFeature::prepareTool(geometry::NamedShape tool, TopoDS_Shape basis, NameMemories memories) const
{
    preparedTool_ = PreparedTool{std::move(tool), std::move(basis), std::move(memories)};
}

void ParamFeature::prepareResult(geometry::NamedShape result, TopoDS_Shape basis) const
{
    preparedResult_ = PreparedResult{std::move(result), std::move(basis)};
}

std::optional<geometry::NamedShape> ParamFeature::takePreparedTool(const geometry::NamedShape& before) const
{
    std::optional<PreparedTool> prepared = std::move(preparedTool_);
    preparedTool_.reset();
    if (!prepared || !prepared->basis.IsEqual(before.shape)) {
        return std::nullopt;
    }
    for (const auto& [step, memory] : prepared->memories) {
        if (nameMemory(step).runs() != 0) {
            return std::nullopt;
        }
    }
    // The same run on the same inputs from the same empty memories: take its outcome whole.
    for (auto& [step, memory] : prepared->memories) {
        nameMemory(step) = std::move(memory);
    }
    return std::move(prepared->tool);
}

Result<geometry::NamedShape> ParamFeature::build(const Document& document,
                                                 const geometry::NamedShape& before) const
{
    if (preparedResult_) {
        PreparedResult prepared = std::move(*preparedResult_);
        preparedResult_.reset();
        if (prepared.basis.IsEqual(before.shape)) {
            preparedTool_.reset();
            return std::move(prepared.result);
        }
    }
    return buildKind(document, kind(), params(), before, name(), nameMemorySource(),
                     takePreparedTool(before));
}

}  // namespace cad
