// The registrar of the body operation kinds, what their parameters refer to, and the Combine,
// DeleteFaces, Frozen and MirrorBody builds (the split builds are in split_kinds.cpp).
#include "core/features/body_operation_kinds.h"

#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <unordered_set>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/features/boolean_step.h"
#include "core/features/brep_text.h"
#include "core/features/mirror_frozen.h"
#include "core/features/remove_faces.h"
#include "core/features/shape_info.h"
#include "core/features/tool_clearance.h"

namespace cad {
namespace {

std::string inQuotes(std::string_view text)
{
    return "'" + text::excerpt(text) + "'";
}

/// The combination an "operation" text names; none for a text that names no operation.
std::optional<geometry::CombineOperation> combineOperation(const std::string& operation)
{
    if (operation == "join") return geometry::CombineOperation::Join;
    if (operation == "cut") return geometry::CombineOperation::Cut;
    if (operation == "intersect") return geometry::CombineOperation::Intersect;
    return std::nullopt;
}

/// The direction the axial clearance of a cut is measured along, from the "axis" reference.
Result<std::optional<gp_Dir>> clearanceAxis(const Document& document, const std::string& axisText)
{
    if (axisText.empty()) return std::optional<gp_Dir>();
    const Result<ResolvedReference> axis = resolveReference(document, axisText);
    if (!axis.ok()) return Error{axis.error()};
    if (axis->axis.has_value()) return std::optional<gp_Dir>(axis->axis->Direction());
    if (axis->plane.has_value()) return std::optional<gp_Dir>(axis->plane->Direction());
    return Error{inQuotes(axisText) + " doesn't give a direction."};
}

/// The clearance under `key` when it holds a number, else `otherwise`.
double clearanceValue(const Json& params, const char* key, double otherwise)
{
    const auto found = params.find(key);
    if (found == params.end()) return otherwise;
    return found->is_number() ? found->get<double>() : 0.0;
}

}  // namespace

void registerBodyOperationKinds(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({"SplitBody", "Split", splitBodyDependencies, buildSplitBody, false});
    kinds.push_back({"SplitPiece", "Piece", splitPieceDependencies, buildSplitPiece, true});
    kinds.push_back({"Combine", "Combine", combineDependencies, buildCombine, false});
    kinds.push_back({"DeleteFaces", "DeleteFace", nullptr, buildDeleteFaces, false});
    kinds.push_back({"Frozen", "Frozen", nullptr, buildFrozen, false});
    kinds.push_back({"FrozenBody", "Frozen", nullptr, buildFrozen, true});
    kinds.push_back({"MirrorBody", "Mirror", mirrorBodyDependencies, buildMirrorBody, true});
}

std::vector<std::string> splitBodyDependencies(const Json& params)
{
    std::string name = referencedObjectName(jsonText(params, "tool"));
    if (name.empty()) return {};
    return {std::move(name)};
}

std::vector<std::string> splitPieceDependencies(const Json& params)
{
    std::vector<std::string> names;
    for (const char* key : {"source", "source_body"}) {
        std::string name = jsonText(params, key);
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> combineDependencies(const Json& params)
{
    std::vector<std::string> names = jsonReferenceList(params, "tools");
    const std::string axis = jsonText(params, "axis");
    if (!axis.empty()) {
        for (std::string& name : referencedObjects({axis})) names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> mirrorBodyDependencies(const Json& params)
{
    std::vector<std::string> references;
    for (const char* key : {"source", "plane"}) {
        std::string text = jsonText(params, key);
        if (!text.empty()) references.push_back(std::move(text));
    }
    return referencedObjects(references);
}

bool madeFromBody(const Document& document, const GeometryObject& body, const GeometryObject& source)
{
    std::vector<const GeometryObject*> work{&body};
    std::unordered_set<const GeometryObject*> seen{&body};
    while (!work.empty()) {
        const GeometryObject* reached = work.back();
        work.pop_back();
        for (const std::string& name : document.dependenciesOf(*reached)) {
            const auto* input = document.findAs<GeometryObject>(name);
            if (input == &source) return true;
            if (input != nullptr && seen.insert(input).second) work.push_back(input);
        }
    }
    return false;
}

Result<geometry::NamedShape> buildCombine(const Document& document, const Json& params,
                                          const geometry::NamedShape& before, const std::string& featureName,
                                          const geometry::NameMemorySource& memories)
{
    const std::vector<std::string> tools = jsonReferenceList(params, "tools");
    if (tools.empty()) return Error{"Pick the bodies to combine with this one."};
    const std::string operation = params.value("operation", std::string("join"));
    const std::optional<geometry::CombineOperation> code = combineOperation(operation);
    if (!code.has_value()) {
        return Error{"Unknown operation " + inQuotes(operation) + " (join, cut or intersect)."};
    }
    double radial = 0.0;
    double axial = 0.0;
    std::optional<gp_Dir> axis;
    if (*code == geometry::CombineOperation::Cut) {
        radial = clearanceValue(params, "clearance", 0.0);
        axial = clearanceValue(params, "axial_clearance", radial);
        Result<std::optional<gp_Dir>> direction = clearanceAxis(document, jsonText(params, "axis"));
        if (!direction.ok()) return Error{direction.error()};
        axis = *direction;
    }

    const GeometryObject* own = document.bodyOfFeature(featureName);
    geometry::NamedShape working = before;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const std::string& toolText = tools[i];
        const GeometryObject* body = document.findAs<GeometryObject>(toolText);
        if (body == nullptr || body->shape().shape.IsNull()) {
            return Error{"There's no body named " + inQuotes(toolText) + "."};
        }
        if (body == own) return Error{"A body can't be combined with itself."};
        if (own != nullptr && madeFromBody(document, *body, *own)) {
            return Error{inQuotes(toolText) + " is made from this body, so it can't be combined with it."};
        }
        geometry::NamedShape tool = body->shape();
        if (radial != 0.0 || axial != 0.0) {
            const Result<std::optional<gp_Dir>> toolAxis = geometry::guardKernel<std::optional<gp_Dir>>(
                "The clearances couldn't be added: ", [&]() -> Result<std::optional<gp_Dir>> {
                    return axis.has_value() ? axis : geometry::mainAxisDirection(tool.shape);
                });
            if (!toolAxis.ok()) return Error{toolAxis.error()};
            Result<TopoDS_Shape> grown =
                geometry::growTool(tool.shape, radial, axial, toolAxis->value_or(gp_Dir(0, 0, 1)));
            if (!grown.ok()) return Error{grown.error()};
            Result<geometry::NamedShape> named = geometry::guardKernel<geometry::NamedShape>(
                "The clearances couldn't be added: ", [&]() -> Result<geometry::NamedShape> {
                    return geometry::NamedShape{*grown, geometry::nameFacesBySide(toolText, *grown)};
                });
            if (!named.ok()) return Error{named.error()};
            tool = std::move(named).value();
        }
        const std::string step = i == 0 ? std::string("combine") : "combine" + std::to_string(i + 1);
        Result<geometry::NamedShape> combined =
            geometry::combineWithBody(working, tool, *code, geometry::memoryOf(memories, step));
        if (!combined.ok()) return Error{combined.error()};
        working = std::move(combined).value();
    }
    return working;
}

Result<geometry::NamedShape> buildDeleteFaces(const Document& document, const Json& params,
                                              const geometry::NamedShape& before,
                                              const std::string& featureName,
                                              const geometry::NameMemorySource& memories)
{
    const GeometryObject* own = document.bodyOfFeature(featureName);
    std::vector<TopoDS_Face> faces;
    for (const std::string& item : jsonReferenceList(params, "faces")) {
        const std::size_t slash = item.find('/');
        std::string element = item;
        if (slash != std::string::npos) {
            element = std::string(trimReference(std::string_view(item).substr(slash + 1)));
            const std::string object = referencedObjectName(item);
            if (!object.empty() && (own == nullptr || document.findByNameExact(object) != own)) {
                return Error{inQuotes(item) + " isn't a face of this body."};
            }
        }
        const TopoDS_Shape face = before.names.element(element);
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
            return Error{"The body has no face " + inQuotes(element) + " now."};
        }
        faces.push_back(TopoDS::Face(face));
    }
    return geometry::removeFaces(before, faces, featureName, geometry::memoryOf(memories, "defeature"));
}

Result<geometry::NamedShape> buildFrozen(const Document& /*document*/, const Json& params,
                                         const geometry::NamedShape& /*before*/,
                                         const std::string& featureName,
                                         const geometry::NameMemorySource& memories)
{
    const std::string brep = params.value("brep", std::string());
    if (brep.empty()) return Error{"This frozen step has no shape."};
    Result<TopoDS_Shape> shape = geometry::readBrepText(brep, "The frozen shape");
    if (!shape.ok()) return Error{shape.error()};
    return geometry::guardKernel<geometry::NamedShape>(
        "The frozen shape couldn't be read: ", [&]() -> Result<geometry::NamedShape> {
            return geometry::NamedShape{*shape, geometry::nameFacesBySide(featureName, *shape)};
        });
}

Result<geometry::NamedShape> buildMirrorBody(const Document& document, const Json& params,
                                             const geometry::NamedShape& /*before*/,
                                             const std::string& featureName,
                                             const geometry::NameMemorySource& memories)
{
    const std::string sourceText = params.value("source", std::string());
    const std::string planeText = params.value("plane", std::string());
    if (sourceText.empty()) return Error{"Pick the body to mirror."};
    if (planeText.empty()) return Error{"Pick the mirror plane."};
    const Result<ResolvedReference> source = resolveReference(document, sourceText);
    if (!source.ok()) return Error{source.error()};
    if (source->shape.IsNull()) return Error{inQuotes(sourceText) + " has no shape to mirror."};
    // A curve, a point or a face would make a body without volume.
    if (geometry::countSubShapes(source->shape, TopAbs_SOLID) == 0) {
        return Error{inQuotes(sourceText) + " has no solid to mirror."};
    }
    const Result<ResolvedReference> plane = resolveReference(document, planeText);
    if (!plane.ok()) return Error{plane.error()};
    const bool planeKind = plane->kind == ReferenceKind::Plane || plane->kind == ReferenceKind::Face;
    if (!planeKind || !plane->plane.has_value()) {
        return Error{inQuotes(planeText) + " isn't a plane or flat face."};
    }
    return geometry::guardKernel<geometry::NamedShape>(
        "The mirror failed: ", [&]() -> Result<geometry::NamedShape> {
            geometry::NamedShape named;
            const GeometryObject* body = document.findAs<GeometryObject>(sourceText);
            if (body != nullptr && body->shape().shape.IsSame(source->shape)) {
                named = body->shape();
            } else {
                named.shape = source->shape;
                named.names = geometry::nameFacesBySide(featureName, source->shape);
            }
            const gp_Ax3& frame = *plane->plane;
            return geometry::mirrorShape(named,
                                         gp_Ax2(frame.Location(), frame.Direction(), frame.XDirection()),
                                         featureName, geometry::memoryOf(memories, "mirror"));
        });
}

}  // namespace cad
