// Building the extrude feature: resolving its profile, thin walls, the extrusion direction and
// extent; its parameters as JSON and its row of the kind registry.
#include "core/features/extrude_feature.h"

#include <algorithm>

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/face_normal.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/features/extrusion.h"
#include "core/features/thin_wall.h"

namespace cad {
namespace {

using geometry::NamedShape;
using geometry::ProfileRegions;

constexpr const char* kKernelLeadIn = "The geometry kernel could not extrude the profiles: ";

/// The sketch the reference's object part names, or null (also for datums).
const SketchObject* sketchOfReference(const Document& document, const std::string& reference)
{
    const std::string object = referencedObjectName(reference);
    return object.empty() ? nullptr : document.findAs<SketchObject>(object);
}

int wallSide(const std::string& side)
{
    if (side == "outside") return geometry::kWallOutside;
    if (side == "center") return geometry::kWallCenter;
    return geometry::kWallInside;
}

/// The wall faces that replace the profile of a thin extrusion: bands along the resolved regions
/// and along the open curves of every reference that is a whole sketch.
Result<ProfileRegions> thinWallProfile(const Document& document, const std::vector<std::string>& references,
                                       const Result<ProfileRegions>& profile, const ExtrudeParams& params)
{
    std::vector<geometry::NamedEdge> openCurves;
    for (const std::string& reference : references) {
        if (const auto* sketch = document.findAs<SketchObject>(reference)) {
            for (geometry::NamedEdge& curve : geometry::sketchWires(sketch->frame(), sketch->entities())) {
                openCurves.push_back(std::move(curve));
            }
        }
    }
    if (!profile.ok() && openCurves.empty()) {
        return Error{profile.error()};
    }
    const ProfileRegions regions = profile.ok() ? profile.value() : ProfileRegions{};
    const SketchObject* planeSketch =
        references.empty() ? nullptr : sketchOfReference(document, references[0]);
    const gp_Ax3 plane = planeSketch != nullptr ? planeSketch->frame() : gp_Ax3();
    return geometry::thinWallFaces(plane, regions, openCurves, params.thickness, wallSide(params.thinSide));
}

/// The outward direction of a planar face, reversed with the face.
Result<gp_Dir> faceNormal(const TopoDS_Face& face)
{
    const std::optional<gp_Dir> normal = geometry::planarFaceNormal(face);
    if (!normal) {
        return Error{"A face to extrude must be flat."};
    }
    return *normal;
}

/// The direction the whole profile is extruded in, decided by its first reference: the plane
/// normal of its sketch, else the normal of the first region face. Nothing when there is neither.
Result<std::optional<gp_Dir>> profileNormal(const Document& document,
                                            const std::vector<std::string>& references,
                                            const ProfileRegions& profile)
{
    if (!references.empty()) {
        if (const SketchObject* sketch = sketchOfReference(document, references.front())) {
            return std::optional<gp_Dir>(sketch->frame().Direction());
        }
    }
    if (profile.regions.empty()) {
        return std::optional<gp_Dir>();
    }
    Result<gp_Dir> normal = faceNormal(profile.regions.front());
    if (!normal.ok()) {
        return Error{normal.error()};
    }
    return std::optional<gp_Dir>(*normal);
}

/// The distinct objects the profile references point into (datums name none).
std::vector<std::string> extrudeInputs(const Json& params)
{
    return referencedObjects(splitReferences(jsonText(params, "sketch")));
}

Result<NamedShape> buildExtrudeTool(const Document& document, const Json& params, const NamedShape&,
                                    const std::string& featureName,
                                    const geometry::NameMemorySource& memories)
{
    return buildExtrusion(document, extrudeParamsOf(params), featureName,
                          geometry::memoryOf(memories, "profile"));
}

}  // namespace

std::string operationName(FeatureOperation operation)
{
    switch (operation) {
        case FeatureOperation::Join:
            return "join";
        case FeatureOperation::Cut:
            return "cut";
        default:
            return "new_body";
    }
}

std::optional<FeatureOperation> parseOperation(std::string_view text)
{
    if (text == "new_body") return FeatureOperation::NewBody;
    if (text == "join") return FeatureOperation::Join;
    if (text == "cut") return FeatureOperation::Cut;
    return std::nullopt;
}

Json extrudeParamsJson(const ExtrudeParams& params)
{
    Json json = Json::object();
    json["sketch"] = params.sketch;
    json["distance"] = params.distance;
    json["operation"] = operationName(params.operation);
    json["thickness"] = params.thickness;
    json["thin_side"] = params.thinSide;
    json["extent"] = params.extent;
    json["distance2"] = params.distance2;
    setObjectExpression(json, "distance", params.distanceExpression);
    setObjectExpression(json, "thickness", params.thicknessExpression);
    setObjectExpression(json, "distance2", params.distance2Expression);
    return json;
}

ExtrudeParams extrudeParamsOf(const Json& params)
{
    ExtrudeParams p;
    if (!params.is_object()) {
        return p;
    }
    const auto number = [&params](const char* key, double& value) {
        if (const auto found = params.find(key); found != params.end() && found->is_number()) {
            value = found->get<double>();
        }
    };
    const auto word = [&params](const char* key, std::string& value) {
        if (const auto found = params.find(key); found != params.end() && found->is_string()) {
            value = found->get<std::string>();
        }
    };
    word("sketch", p.sketch);
    number("distance", p.distance);
    p.operation = parseOperation(jsonText(params, "operation")).value_or(FeatureOperation::NewBody);
    number("thickness", p.thickness);
    // An expression may drive the thickness below zero; the wall is then solid.
    p.thickness = std::max(p.thickness, 0.0);
    word("thin_side", p.thinSide);
    word("extent", p.extent);
    number("distance2", p.distance2);
    if (const auto expressions = params.find("expressions");
        expressions != params.end() && expressions->is_object()) {
        const auto expression = [&expressions](const char* key, std::optional<Expression>& value) {
            if (const auto entry = expressions->find(key); entry != expressions->end()) {
                value = expressionFromJson(*entry);
            }
        };
        expression("distance", p.distanceExpression);
        expression("thickness", p.thicknessExpression);
        expression("distance2", p.distance2Expression);
    }
    return p;
}

std::unique_ptr<ParamFeature> makeExtrudeFeature(std::string name, const ExtrudeParams& params)
{
    return std::make_unique<ParamFeature>(std::move(name), "Extrude", extrudeParamsJson(params));
}

void registerExtrudeKind(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"Extrude", "Extrude", extrudeInputs, buildExtrudeTool, true});
}

Result<NamedShape> buildExtrusion(const Document& document, const ExtrudeParams& params,
                                  const std::string& featureName, geometry::NameMemory* memory)
{
    const std::vector<std::string> references = splitReferences(params.sketch);
    if (references.size() == 1 && references.front().find('/') == std::string::npos &&
        document.findAs<SketchObject>(references.front()) == nullptr) {
        return Error{"The sketch '" + text::excerpt(params.sketch) + "' no longer exists."};
    }
    Result<ProfileRegions> profile = resolveProfile(document, references);
    if (params.thickness > 0.0) {
        profile = thinWallProfile(document, references, profile, params);
    }
    if (!profile.ok()) {
        return Error{profile.error()};
    }
    return geometry::guardKernel<NamedShape>(kKernelLeadIn, [&]() -> Result<NamedShape> {
        const Result<std::optional<gp_Dir>> normal = profileNormal(document, references, *profile);
        if (!normal.ok()) {
            return Error{normal.error()};
        }
        if (!normal->has_value()) {
            return Error{"There is no profile to extrude."};
        }
        const geometry::ExtrusionSweep sweep =
            geometry::extrusionSweep(**normal, params.distance, params.extent, params.distance2);
        return geometry::extrudeFaces(*profile, sweep.vector, featureName, sweep.offset, memory);
    });
}

std::optional<ProfileFrame> profileFrame(const Document& document, std::string_view profileText)
{
    const std::vector<std::string> references = splitReferences(profileText);
    if (references.empty()) {
        return std::nullopt;
    }
    const Result<ProfileRegions> profile = resolveProfile(document, references);
    if (!profile.ok() || profile->regions.empty()) {
        return std::nullopt;
    }
    const Result<std::optional<ProfileFrame>> frame = geometry::guardKernel<std::optional<ProfileFrame>>(
        kKernelLeadIn, [&]() -> Result<std::optional<ProfileFrame>> {
            const Result<std::optional<gp_Dir>> normal = profileNormal(document, references, *profile);
            if (!normal.ok() || !normal->has_value()) {
                return std::optional<ProfileFrame>();
            }
            GProp_GProps props;
            BRepGProp::SurfaceProperties(profile->regions.front(), props);
            return std::optional<ProfileFrame>(ProfileFrame{props.CentreOfMass(), **normal});
        });
    return frame.ok() ? *frame : std::nullopt;
}

}  // namespace cad
