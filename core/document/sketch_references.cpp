// Resolving sketch elements and gathering profiles.
#include "core/document/sketch_references.h"

#include <algorithm>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/named_points.h"
#include "core/sketch/sketch_plane.h"

namespace cad {

namespace {

constexpr std::string_view kRegionPrefix = "Region(";

/// Whether an edge of the entity's edges belongs to the reference: the entity's own edges, or
/// with a part only the edge named entity + "." + part.
bool selects(const std::string& edgeName, const sketch::Reference& reference)
{
    const std::string& entity = reference.entity;
    if (!reference.part.empty()) {
        return edgeName == entity + "." + reference.part;
    }
    return edgeName == entity ||
           (edgeName.size() > entity.size() && edgeName.compare(0, entity.size(), entity) == 0 &&
            (edgeName[entity.size()] == '.' || edgeName[entity.size()] == '['));
}

Result<ResolvedReference> resolveRegion(const SketchObject& sketch, std::string_view element,
                                        const std::string& quoted)
{
    const Result<geometry::ProfileRegions> regions =
        geometry::profileRegions(sketch.frame(), sketch.entities(), true);
    if (!regions.ok()) {
        return Error{"'" + quoted + "': " + regions.error()};
    }
    const std::optional<geometry::ProfileRegions> region =
        geometry::findRegion(*regions, std::string(element));
    if (!region || region->regions.empty()) {
        return Error{"'" + quoted + "': " + sketch.name() + " has no region bounded by those curves now."};
    }
    ResolvedReference out;
    out.kind = ReferenceKind::Face;
    out.shape = region->regions.front();
    out.plane = sketch.frame();
    return out;
}

void append(geometry::ProfileRegions& to, geometry::ProfileRegions&& from)
{
    to.regions.insert(to.regions.end(), from.regions.begin(), from.regions.end());
    to.openChains += from.openChains;
    to.curves.insert(to.curves.end(), from.curves.begin(), from.curves.end());
}

}  // namespace

Result<ResolvedReference> resolveSketchReference(const SketchObject& sketch, std::string_view element,
                                                 const std::string& quoted)
{
    if (element.substr(0, kRegionPrefix.size()) == kRegionPrefix) {
        return resolveRegion(sketch, element, quoted);
    }
    const std::optional<sketch::Reference> reference = sketch::splitReference(element);
    if (!reference) {
        return Error{"'" + quoted + "': not a sketch reference."};
    }
    const sketch::Entity* entity = sketch.findEntity(reference->entity);
    if (entity == nullptr) {
        return Error{"'" + quoted + "': " + sketch.name() + " has no " + text::excerpt(reference->entity) +
                     "."};
    }
    const bool isPointEntity = std::holds_alternative<sketch::Point>(entity->geometry);
    if (!reference->part.empty() || isPointEntity) {
        if (const std::optional<gp_Pnt2d> point = sketch::pointAt(*reference, sketch.entities())) {
            ResolvedReference out;
            out.kind = ReferenceKind::Point;
            out.point = sketch::toWorld(sketch.frame(), *point);
            out.shape = BRepBuilderAPI_MakeVertex(*out.point).Vertex();
            return out;
        }
    }
    std::vector<TopoDS_Edge> edges;
    for (const sketch::EntityEdge& edge : sketch::entityEdges(sketch.frame(), {*entity}, true)) {
        if (selects(edge.name, *reference)) {
            edges.push_back(edge.edge);
        }
    }
    if (edges.empty()) {
        return Error{"'" + quoted + "' has no curve."};
    }
    ResolvedReference out;
    if (edges.size() == 1) {
        out = ResolvedReference(edges.front());
    } else {
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (const TopoDS_Edge& edge : edges) {
            builder.Add(compound, edge);
        }
        out.shape = compound;
    }
    out.kind = ReferenceKind::SketchCurve;
    if (!out.plane) {
        out.plane = sketch.frame();
    }
    return out;
}

Result<geometry::ProfileRegions> resolveProfile(const Document& document,
                                                const std::vector<std::string>& texts)
{
    if (texts.empty()) {
        return Error{"Pick a profile: a sketch, a closed region of one, or a flat face."};
    }
    geometry::ProfileRegions gathered;
    std::vector<std::string> done;
    for (const std::string& item : texts) {
        const std::size_t slash = item.find('/');
        const std::string sketchName = item.substr(0, slash);
        const bool isRegion = item.find("/Region(") != std::string::npos;
        if (std::find(done.begin(), done.end(), item) != done.end()) {
            continue;
        }
        if (isRegion && std::find(texts.begin(), texts.end(), sketchName) != texts.end()) {
            continue;
        }
        done.push_back(item);
        const std::string quoted = text::excerpt(item);

        const auto* sketch = document.findAs<SketchObject>(sketchName);
        if (sketch != nullptr && (slash == std::string::npos || isRegion)) {
            const bool wantsRegion = slash != std::string::npos;
            Result<geometry::ProfileRegions> regions =
                geometry::profileRegions(sketch->frame(), sketch->entities(), wantsRegion);
            if (!regions.ok()) {
                return Error{text::toValidUtf8(sketchName) + ": " + regions.error()};
            }
            if (!wantsRegion) {
                append(gathered, std::move(regions).value());
                continue;
            }
            // A region bounded by curves that now bear other curves' names is gone too.
            std::optional<geometry::ProfileRegions> region =
                namesAnotherPinnedEntity(document, item)
                    ? std::nullopt
                    : geometry::findRegion(*regions, item.substr(slash + 1));
            if (!region) {
                return Error{"'" + quoted + "': " + text::toValidUtf8(sketchName) +
                             " has no region bounded by those curves now."};
            }
            append(gathered, std::move(*region));
            continue;
        }

        const Result<ResolvedReference> face = resolveReference(document, item);
        if (!face.ok()) {
            return Error{face.error()};
        }
        if (face->kind != ReferenceKind::Face || !face->plane || face->shape.IsNull() ||
            face->shape.ShapeType() != TopAbs_FACE) {
            return Error{"'" + quoted +
                         "' can't be a profile: use a sketch, a closed region of one, or a flat face."};
        }
        gathered.regions.push_back(TopoDS::Face(face->shape));
    }
    if (gathered.regions.empty()) {
        return Error{"The profile has no closed regions."};
    }
    return gathered;
}

}  // namespace cad
