// Resolving a reference text: datums, then the object it names by class (instances, planes,
// fitted primitives, sketches, bodies at their current state or right after a feature); and the
// plane a reference gives to lay a sketch or picture on.
#include <algorithm>
#include <exception>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/plane_objects.h"
#include "core/document/reference_resolution.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/scan/fit_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/sketch_plane.h"

namespace cad {

namespace {

bool isWord(std::string_view text, std::string_view word, std::string_view suffix = {})
{
    return text::equalsIgnoringCase(text, word) ||
           (!suffix.empty() && text.size() == word.size() + suffix.size() &&
            text::equalsIgnoringCase(text.substr(0, word.size()), word) &&
            text::equalsIgnoringCase(text.substr(word.size()), suffix));
}

ResolvedReference pointReference(const gp_Pnt& point, double radius = 0.0)
{
    ResolvedReference out;
    out.kind = ReferenceKind::Point;
    out.point = point;
    out.radius = radius;
    out.shape = BRepBuilderAPI_MakeVertex(point).Vertex();
    return out;
}

/// The datum the text names, if it is one.
std::optional<ResolvedReference> datumReference(std::string_view text)
{
    for (const std::string_view plane : {"XY", "XZ", "YZ"}) {
        if (isWord(text, plane, "Plane")) {
            ResolvedReference out;
            out.kind = ReferenceKind::Plane;
            out.plane = sketch::originPlane(plane);
            out.point = gp_Pnt(0.0, 0.0, 0.0);
            return out;
        }
    }
    const std::pair<std::string_view, gp_Dir> axes[] = {
        {"X", gp_Dir(1.0, 0.0, 0.0)}, {"Y", gp_Dir(0.0, 1.0, 0.0)}, {"Z", gp_Dir(0.0, 0.0, 1.0)}};
    for (const auto& [name, direction] : axes) {
        if (isWord(text, name, "Axis")) {
            ResolvedReference out;
            out.kind = ReferenceKind::Axis;
            out.axis = gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), direction);
            out.point = gp_Pnt(0.0, 0.0, 0.0);
            return out;
        }
    }
    if (isWord(text, "Origin")) {
        return pointReference(gp_Pnt(0.0, 0.0, 0.0));
    }
    return std::nullopt;
}

Result<ResolvedReference> resolvePlane(const PlaneObject& plane)
{
    if (!plane.error.empty()) {
        return Error{plane.name() + ": " + plane.error};
    }
    ResolvedReference out;
    out.kind = ReferenceKind::Plane;
    out.plane = plane.frame;
    out.point = plane.frame.Location();
    return out;
}

Result<ResolvedReference> resolveFit(const FitObject& fit)
{
    if (!fit.error.empty()) {
        return Error{fit.name() + ": " + fit.error};
    }
    ResolvedReference out;
    if (const std::optional<gp_Ax2> frame = fit.frame()) {
        out.kind = ReferenceKind::Plane;
        out.plane = gp_Ax3(*frame);
        out.point = frame->Location();
        return out;
    }
    if (const std::optional<gp_Ax1> axis = fit.axis()) {
        out.kind = ReferenceKind::Axis;
        out.axis = *axis;
        out.point = axis->Location();
        out.radius = fit.fit.radius;
        return out;
    }
    return pointReference(fit.origin().value_or(gp_Pnt(0.0, 0.0, 0.0)), fit.fit.radius);
}

ResolvedReference wholeSketch(const SketchObject& sketch)
{
    ResolvedReference out;
    out.kind = ReferenceKind::Sketch;
    out.plane = sketch.frame();
    out.point = sketch.frame().Location();
    out.shape = sketch::curvesCompound(sketch.frame(), sketch.entities(), false);
    return out;
}

Result<ResolvedReference> resolveBody(const Document& document, const GeometryObject& body,
                                      const ReferenceParts& parts, const std::string& quoted)
{
    const std::string& name = body.name();
    const geometry::NamedShape* state = document.stateInProgress(name);
    if (!parts.feature.empty()) {
        const std::vector<std::string>& features = body.features();
        const auto at = std::find(features.begin(), features.end(), parts.feature);
        if (at == features.end()) {
            return Error{"'" + quoted + "': " + name + " has no feature " + text::excerpt(parts.feature) +
                         "."};
        }
        if (std::next(at) != features.end()) {
            state = featureStateAt(document, *std::next(at));
            if (state == nullptr) {
                return Error{"'" + quoted + "': " + name + " hasn't been rebuilt that far yet."};
            }
        }
    }
    if (state == nullptr) {
        state = &body.shape();
    }
    if (state->shape.IsNull()) {
        return Error{name + " is empty."};
    }
    if (!parts.element.empty()) {
        const TopoDS_Shape element = namesAnotherPinnedEntity(document, parts.element)
                                         ? TopoDS_Shape()
                                         : state->names.element(parts.element);
        if (element.IsNull()) {
            return Error{"'" + quoted + "': " + name + " has no element with that name now."};
        }
        return ResolvedReference(element);
    }
    ResolvedReference out(state->shape);
    out.kind = ReferenceKind::Body;
    return out;
}

}  // namespace

Result<ResolvedReference> resolveReferenceWithin(const Document& document, std::string_view text,
                                                 const ComponentChain& chain)
{
    const std::string_view trimmed = trimReference(text);
    if (trimmed.empty()) {
        return Error{"An empty reference."};
    }
    if (std::optional<ResolvedReference> datum = datumReference(trimmed)) {
        return std::move(*datum);
    }
    const std::string quoted = text::excerpt(trimmed);
    const ReferenceParts parts = splitReferenceParts(trimmed);
    const DocumentObject* object = document.objectNamed(parts.object);
    if (object == nullptr) {
        object = document.findByName(parts.object);
    }
    if (object == nullptr) {
        return Error{"'" + quoted + "': " + document.lookupError(parts.object)};
    }
    if (const auto* instance = dynamic_cast<const InstanceObject*>(object)) {
        return resolveInstanceReference(document, *instance, parts.element, quoted, chain);
    }
    if (const auto* plane = dynamic_cast<const PlaneObject*>(object)) {
        return resolvePlane(*plane);
    }
    if (const auto* fit = dynamic_cast<const FitObject*>(object)) {
        return resolveFit(*fit);
    }
    if (const auto* sketch = dynamic_cast<const SketchObject*>(object)) {
        if (parts.element.empty()) {
            return wholeSketch(*sketch);
        }
        if (namesAnotherPinnedEntity(document, trimmed)) {
            const bool region = parts.element.rfind("Region(", 0) == 0;
            const std::optional<sketch::Reference> reference = sketch::splitReference(parts.element);
            return Error{
                "'" + quoted + "': " + sketch->name() +
                (region ? " has no region bounded by those curves now."
                        : " has no " + text::excerpt(reference ? reference->entity : parts.element) + ".")};
        }
        return resolveSketchReference(*sketch, parts.element, quoted);
    }
    if (const auto* body = dynamic_cast<const GeometryObject*>(object)) {
        return resolveBody(document, *body, parts, quoted);
    }
    return Error{"'" + quoted + "' isn't geometry that can be referenced."};
}

Result<ResolvedReference> resolveReference(const Document& document, std::string_view text)
{
    return geometry::withKernelGuard([&] { return resolveReferenceWithin(document, text, {}); },
                                     [&](const std::string& failure) -> Result<ResolvedReference> {
                                         return Error{"'" + text::excerpt(trimReference(text)) +
                                                      "': the geometry kernel failed: " + failure};
                                     });
}

Result<ResolvedReference> resolveReferenceShape(const Document& document, std::string_view text)
{
    // The switch is back on however the resolution ends.
    struct ShapesOnly {
        bool before = describesShapes();
        ShapesOnly() { describesShapes() = false; }
        ~ShapesOnly() { describesShapes() = before; }
        ShapesOnly(const ShapesOnly&) = delete;
        ShapesOnly& operator=(const ShapesOnly&) = delete;
    } shapesOnly;
    return resolveReference(document, text);
}

Result<gp_Ax3> resolvePlaneReference(const Document& document, std::string_view text)
{
    Result<ResolvedReference> resolved = resolveReference(document, text);
    if (!resolved) {
        return Error{resolved.error()};
    }
    const ReferenceKind kind = resolved->kind;
    const bool planar =
        kind == ReferenceKind::Plane || kind == ReferenceKind::Face || kind == ReferenceKind::Sketch;
    if (!planar || !resolved->plane) {
        return Error{"'" + text::excerpt(text) + "' isn't a plane or a flat face."};
    }
    return *resolved->plane;
}

}  // namespace cad
