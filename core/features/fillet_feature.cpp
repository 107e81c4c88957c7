// The fillet and chamfer kinds' parameters and their builds through the edge builder.
#include "core/features/fillet_feature.h"

#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/features/blend_edges.h"

namespace cad {
namespace {

std::vector<std::string> noInputs(const Json&)
{
    return {};
}

/// The settings of a feature of `kind`, or the message of a pinned edge name that no longer fits.
Result<EdgeFeatureParams> blendSettings(const Document& document, const Json& params, std::string_view kind,
                                        const std::string& featureName)
{
    EdgeFeatureParams p = edgeFeatureParamsOf(params, kind);
    if (const DocumentObject* feature = document.objectNamed(featureName)) {
        if (Result<void> pinned = checkPinnedNames(document, *feature, p.edges); !pinned.ok()) {
            return Error{pinned.error()};
        }
    }
    return p;
}

Result<geometry::NamedShape> buildFillet(const Document& document, const Json& params,
                                         const geometry::NamedShape& before, const std::string& featureName,
                                         const geometry::NameMemorySource& memories)
{
    Result<EdgeFeatureParams> p = blendSettings(document, params, "Fillet", featureName);
    if (!p.ok()) return Error{p.error()};
    return geometry::filletEdges(before, p->edges, p->size, featureName, p->tangentChain, memories);
}

Result<geometry::NamedShape> buildChamfer(const Document& document, const Json& params,
                                          const geometry::NamedShape& before, const std::string& featureName,
                                          const geometry::NameMemorySource& memories)
{
    Result<EdgeFeatureParams> p = blendSettings(document, params, "Chamfer", featureName);
    if (!p.ok()) return Error{p.error()};
    return geometry::chamferEdges(before, p->edges, p->size, featureName, p->tangentChain, memories);
}

}  // namespace

std::string edgeSizeKey(std::string_view kind)
{
    return kind == "Chamfer" ? "distance" : "radius";
}

Json edgeFeatureParamsJson(const EdgeFeatureParams& params, std::string_view kind)
{
    const std::string sizeKey = edgeSizeKey(kind);
    Json json = Json::object();
    json["edges"] = params.edges;
    json[sizeKey] = params.size;
    setObjectExpression(json, sizeKey, params.sizeExpression);
    if (!params.tangentChain) {
        json["tangent_chain"] = false;
    }
    return json;
}

EdgeFeatureParams edgeFeatureParamsOf(const Json& params, std::string_view kind)
{
    EdgeFeatureParams p;
    p.edges = jsonReferenceList(params, "edges");
    if (!params.is_object()) {
        return p;
    }
    const std::string sizeKey = edgeSizeKey(kind);
    if (const auto size = params.find(sizeKey); size != params.end() && size->is_number()) {
        p.size = size->get<double>();
    }
    if (const auto chain = params.find("tangent_chain"); chain != params.end() && chain->is_boolean()) {
        p.tangentChain = chain->get<bool>();
    }
    if (const auto expressions = params.find("expressions");
        expressions != params.end() && expressions->is_object()) {
        if (const auto entry = expressions->find(sizeKey); entry != expressions->end()) {
            p.sizeExpression = expressionFromJson(*entry);
        }
    }
    return p;
}

void registerEdgeBlendKinds(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"Fillet", "Fillet", noInputs, buildFillet, false});
    kinds.push_back({"Chamfer", "Chamfer", noInputs, buildChamfer, false});
}

}  // namespace cad
