// The registrar of the sheet-metal kinds, what their parameters refer to, and the SheetRules,
// EdgeFlange and Hem builds.
#include "core/sheetmetal/sheet_metal_kinds.h"

#include "core/document/document.h"
#include "core/document/references.h"
#include "core/sheetmetal/edge_flange.h"
#include "core/sheetmetal/sheet_flange.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad {
namespace {

std::vector<std::string> sketchInputs(const Json& params)
{
    return referencedObjects(jsonReferenceList(params, "sketch"));
}

std::vector<std::string> edgeInputs(const Json& params)
{
    const std::string edge = jsonText(params, "edge");
    return edge.empty() ? std::vector<std::string>() : referencedObjects({edge});
}

std::vector<std::string> faceInputs(const Json& params)
{
    const std::string face = jsonText(params, "face");
    return face.empty() ? std::vector<std::string>() : referencedObjects({face});
}

std::vector<std::string> noInputs(const Json& /*params*/)
{
    return {};
}

Result<geometry::NamedShape> buildSheetRules(const Document& document, const Json& params,
                                             const geometry::NamedShape& before,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& /*memories*/)
{
    if (before.shape.IsNull()) return Error{"Sheet-metal rules need a body to apply to."};
    const Result<SheetRules> rules =
        sheetRulesOfParams(document, document.bodyOfFeature(featureName), "SheetRules", params);
    if (!rules) return Error{rules.error()};
    return before;
}

Result<geometry::NamedShape> buildEdge(const Document& document, const Json& params,
                                       const geometry::NamedShape& before, const std::string& featureName,
                                       const geometry::NameMemorySource& memories, bool isHem)
{
    const Result<sheet::FlangeSetup> setup = sheet::flangeSetup(document, params, before, isHem, featureName);
    if (!setup) return Error{setup.error()};
    return sheet::buildFlange(*setup, before, featureName, memories);
}

Result<geometry::NamedShape> buildEdgeFlange(const Document& document, const Json& params,
                                             const geometry::NamedShape& before,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& memories)
{
    return buildEdge(document, params, before, featureName, memories, false);
}

Result<geometry::NamedShape> buildHem(const Document& document, const Json& params,
                                      const geometry::NamedShape& before, const std::string& featureName,
                                      const geometry::NameMemorySource& memories)
{
    return buildEdge(document, params, before, featureName, memories, true);
}

}  // namespace

void registerSheetMetalKinds(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"SheetFlange", "Flange", sketchInputs, buildSheetFlange, true});
    kinds.push_back({"EdgeFlange", "EdgeFlange", edgeInputs, buildEdgeFlange, false});
    kinds.push_back({"SheetRules", "SheetMetal", noInputs, buildSheetRules, false});
    kinds.push_back({"Hem", "Hem", edgeInputs, buildHem, false});
    kinds.push_back({"Unfold", "Unfold", faceInputs, buildUnfold, false});
    kinds.push_back({"Fold", "Fold", noInputs, buildFold, false});
}

}  // namespace cad
