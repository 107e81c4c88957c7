// The shell kind's parameters and its build through the shell builder.
#include "core/features/shell_feature.h"

#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/features/shell.h"

namespace cad {
namespace {

Result<geometry::NamedShape> buildShell(const Document& document, const Json& params,
                                        const geometry::NamedShape& before, const std::string& featureName,
                                        const geometry::NameMemorySource& memories)
{
    const ShellParams p = shellParamsOf(params);
    if (const DocumentObject* feature = document.objectNamed(featureName)) {
        if (Result<void> pinned = checkPinnedNames(document, *feature, p.faces); !pinned.ok()) {
            return Error{pinned.error()};
        }
    }
    return geometry::shell(before, p.faces, p.thickness, p.outward, featureName, memories);
}

}  // namespace

Json shellParamsJson(const ShellParams& params)
{
    Json json = Json::object();
    json["faces"] = params.faces;
    json["thickness"] = params.thickness;
    setObjectExpression(json, "thickness", params.thicknessExpression);
    if (params.outward) {
        json["outward"] = true;
    }
    return json;
}

ShellParams shellParamsOf(const Json& params)
{
    ShellParams p;
    p.faces = jsonReferenceList(params, "faces");
    if (!params.is_object()) {
        return p;
    }
    if (const auto thickness = params.find("thickness");
        thickness != params.end() && thickness->is_number()) {
        p.thickness = thickness->get<double>();
    }
    if (const auto outward = params.find("outward"); outward != params.end() && outward->is_boolean()) {
        p.outward = outward->get<bool>();
    }
    if (const auto expressions = params.find("expressions");
        expressions != params.end() && expressions->is_object()) {
        if (const auto entry = expressions->find("thickness"); entry != expressions->end()) {
            p.thicknessExpression = expressionFromJson(*entry);
        }
    }
    return p;
}

void registerShellKind(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"Shell", "Shell", nullptr, buildShell, false});
}

}  // namespace cad
