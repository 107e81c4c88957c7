// The registrar of the Revolve, Sweep and Loft rows, and the Revolve and Sweep builds: resolving
// profile, axis and path references and handing them to the geometry.
#include "core/features/sweep_kinds.h"

#include "core/base/text_utils.h"
#include "core/document/references.h"
#include "core/document/sketch_references.h"
#include "core/features/pipe_sweep.h"
#include "core/features/revolution.h"

namespace cad {
namespace {

/// The closed regions the "sketch" parameter names: sketches, single regions or flat faces.
Result<geometry::ProfileRegions> profileOf(const Document& document, const Json& params)
{
    return resolveProfile(document, jsonReferenceList(params, "sketch"));
}

}  // namespace

void registerSweepKinds(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"Revolve", "Revolve", revolveInputs, buildRevolve, true});
    kinds.push_back({"Sweep", "Sweep", sweepInputs, buildSweep, true});
    kinds.push_back({"Loft", "Loft", loftInputs, buildLoft, true});
}

std::vector<std::string> revolveInputs(const Json& params)
{
    std::vector<std::string> references = jsonReferenceList(params, "sketch");
    references.push_back(jsonText(params, "axis"));
    return referencedObjects(references);
}

Result<geometry::NamedShape> buildRevolve(const Document& document, const Json& params,
                                          const geometry::NamedShape& /*before*/,
                                          const std::string& featureName,
                                          const geometry::NameMemorySource& memories)
{
    const Result<geometry::ProfileRegions> profile = profileOf(document, params);
    if (!profile.ok()) {
        return Error{profile.error()};
    }
    const std::string axisText = jsonText(params, "axis");
    if (axisText.empty()) {
        return Error{"Pick the axis to revolve about."};
    }
    const Result<ResolvedReference> axis = resolveReference(document, axisText);
    if (!axis.ok()) {
        return Error{axis.error()};
    }
    if (!axis->axis.has_value() || axis->radius > 0.0) {
        return Error{"'" + text::excerpt(axisText) + "' isn't a straight line or axis."};
    }
    const double angle = params.value("angle", 360.0);
    const bool symmetric = params.value("symmetric", false);
    const double startAngle = symmetric ? -angle * 0.5 : 0.0;
    return geometry::revolveFaces(*profile, *axis->axis, angle, startAngle, featureName, memories);
}

std::vector<std::string> sweepInputs(const Json& params)
{
    std::vector<std::string> references = jsonReferenceList(params, "sketch");
    for (std::string& item : jsonReferenceList(params, "path")) {
        references.push_back(std::move(item));
    }
    return referencedObjects(references);
}

Result<geometry::NamedShape> buildSweep(const Document& document, const Json& params,
                                        const geometry::NamedShape& /*before*/,
                                        const std::string& featureName,
                                        const geometry::NameMemorySource& memories)
{
    const Result<geometry::ProfileRegions> profile = profileOf(document, params);
    if (!profile.ok()) {
        return Error{profile.error()};
    }
    const std::vector<std::string> pathTexts = jsonReferenceList(params, "path");
    if (pathTexts.empty()) {
        return Error{"Pick the path to sweep along."};
    }
    std::vector<TopoDS_Shape> path;
    path.reserve(pathTexts.size());
    for (const std::string& item : pathTexts) {
        Result<ResolvedReference> resolved = resolveReference(document, item);
        if (!resolved.ok()) {
            return Error{resolved.error()};
        }
        if (resolved->shape.IsNull()) {
            return Error{"'" + text::excerpt(item) + "' isn't a curve."};
        }
        path.push_back(std::move(resolved->shape));
    }
    const bool follow = params.value("follow", true);
    return geometry::sweepFaces(*profile, path, follow, featureName, memories);
}

}  // namespace cad
