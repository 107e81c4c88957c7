// What a snapshot records of each object kind: the fields a command or a recompute can change.
#include "tests/support/object_describers.h"

#include "tests/support/cam_description.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/canvas_object.h"
#include "core/document/definition_object.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "tests/support/sketch_description.h"

namespace cad::test {
namespace {

void describeObject(const DocumentObject& object, ObjectDescription& out)
{
    out.state["id"] = object.id();
    out.state["name"] = object.name();
    out.state["type"] = object.typeName();
    out.state["label"] = object.label();
    out.state["component"] = object.component();
    out.state["visible"] = object.visible();
    out.state["material"] = object.material();
    out.state["appearance"] = object.appearance();
    out.state["faceAppearances"] = object.faceAppearances();
    out.state["dependencies"] = object.dependencies();
    out.state["entityPins"] = object.entityPins();
}

void describeFeature(const FeatureObject& feature, ObjectDescription& out)
{
    out.state["inputs"] = feature.inputs();
    out.state["suppressed"] = feature.suppressed();
    out.state["error"] = feature.error();
    // The builds' name memories: a command that fails, and undo and redo, put them back exactly.
    Json memories = Json::object();
    if (const std::shared_ptr<NameMemories> shared = feature.sharedNameMemories()) {
        for (const auto& [step, memory] : *shared) {
            memories[step] = {{"runs", memory.runs()}, {"size", memory.size()}};
        }
    }
    out.state["nameMemories"] = std::move(memories);
}

void describeParamFeature(const ParamFeature& feature, ObjectDescription& out)
{
    out.state["params"] = feature.params();
}

void describeBody(const GeometryObject& body, ObjectDescription& out)
{
    out.state["features"] = body.features();
    out.state["baseShape"] = describeShape(body.baseShape());
    out.state["shape"] = describeNamedShape(body.shape());
    out.identity["baseShape"] = shapeIdentity(body.baseShape());
    out.identity["shape"] = shapeIdentity(body.shape().shape);
}

void describeDefinition(const DefinitionObject& object, ObjectDescription& out)
{
    out.state["params"] = object.params();
}

// The update count is left out: every update raises it, undo included.
void describeCamSetup(const CamSetup& setup, ObjectDescription& out)
{
    out.state["error"] = setup.error;
    out.state["output"] = describeSetupOutput(setup.output);
}

void describeCamOperation(const CamOperation& operation, ObjectDescription& out)
{
    out.state["error"] = operation.error;
    out.state["notes"] = operation.notes;
    out.state["tool"] = operation.output.tool.id;
    out.state["rpm"] = operation.output.rpm;
    out.state["toolpath"] = toolpathSteps(operation.output.toolpath);
}

void describePlane(const PlaneObject& plane, ObjectDescription& out)
{
    out.state["frame"] = describeFrame(plane.frame);
    out.state["size"] = rounded(plane.size);
    out.state["error"] = plane.error;
}

void describeSection(const SectionObject& section, ObjectDescription& out)
{
    out.state["frame"] = describeFrame(section.frame);
    out.state["error"] = section.error;
}

void describeConnection(const ConnectionObject& connection, ObjectDescription& out)
{
    out.state["placement"] = connection.placement ? describeTrsf(*connection.placement) : Json(nullptr);
    out.state["error"] = connection.error;
}

void describeInstance(const InstanceObject& instance, ObjectDescription& out)
{
    out.state["componentId"] = instance.componentId;
    out.state["placement"] = describeTrsf(instance.placement);
    out.state["effectivePlacement"] = describeTrsf(instance.effectivePlacement);
    out.state["grounded"] = instance.grounded;
    out.state["placedBy"] = instance.placedBy;
    out.state["connectionError"] = instance.connectionError;
}

void describeSketch(const SketchObject& sketch, ObjectDescription& out)
{
    out.state["frame"] = describeFrame(sketch.frame());
    out.state["support"] = sketch.support();
    Json entities = Json::array();
    for (const sketch::Entity& entity : sketch.entities()) {
        Json described = describeEntity(entity);
        described["identity"] = entity.identity;
        entities.push_back(std::move(described));
    }
    Json constraints = Json::array();
    for (const sketch::Constraint& constraint : sketch.constraints()) {
        constraints.push_back(describeConstraint(constraint));
    }
    Json patterns = Json::array();
    for (const sketch::Pattern& pattern : sketch.patterns()) {
        patterns.push_back(describePattern(pattern));
    }
    out.state["entities"] = std::move(entities);
    out.state["constraints"] = std::move(constraints);
    out.state["patterns"] = std::move(patterns);
}

void describeComponent(const ComponentObject& component, ObjectDescription& out)
{
    Json link = nullptr;
    if (component.link()) {
        link = {{"path", component.link()->path},
                {"hash", component.link()->hash},
                {"state", component.link()->state}};
    }
    Json bodies = Json::array();
    Json identities = Json::array();
    for (const LinkedBody& body : component.linkedBodies()) {
        bodies.push_back({{"name", body.name}, {"body", describeNamedShape(body.body)}});
        identities.push_back(shapeIdentity(body.body.shape));
    }
    out.state["link"] = std::move(link);
    out.state["linkedBodies"] = std::move(bodies);
    out.identity["linkedBodies"] = std::move(identities);
}

void describeFit(const FitObject& fit, ObjectDescription& out)
{
    const auto numbers = [](const auto& values) {
        Json list = Json::array();
        for (const double value : values) {
            list.push_back(rounded(value));
        }
        return list;
    };
    const scan::Fit& f = fit.fit;
    out.state["fit"] = {{"kind", f.kind},
                        {"origin", numbers(f.origin)},
                        {"axis", numbers(f.axis)},
                        {"radius", rounded(f.radius)},
                        {"angle", rounded(f.angle)},
                        {"rms", rounded(f.rms)},
                        {"maxError", rounded(f.maxError)},
                        {"extent", numbers(f.extent)},
                        {"frame", numbers(f.frame)},
                        {"half", numbers(f.half)}};
    out.state["error"] = fit.error;
}

/// A mesh's counts and a hash of its numbers, so that a changed coordinate shows.
Json describeMesh(const scan::Mesh& mesh)
{
    const auto bytes = [](const auto& items) {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(items[0])));
    };
    return {{"vertices", mesh.vertices.size()},
            {"triangles", mesh.triangles.size()},
            {"normals", mesh.normals.size()},
            {"hash", {bytes(mesh.vertices), bytes(mesh.triangles), bytes(mesh.normals)}}};
}

void describeScan(const ScanObject& scanObject, ObjectDescription& out)
{
    out.state["source"] = scanObject.source();
    out.state["summary"] = scanObject.summary();
    out.state["mesh"] = scanObject.mesh() ? describeMesh(*scanObject.mesh()) : Json(nullptr);
    out.state["regions"] = scanObject.regions() ? Json(scanObject.regions()->regions.size()) : Json(nullptr);
    // Placements are put back exactly, so they are compared unrounded.
    out.state["placement"] = {scanObject.transform.rotation, scanObject.transform.translation};
    out.state["showRegions"] = scanObject.showRegions;
    out.identity["mesh"] = reinterpret_cast<std::uintptr_t>(scanObject.mesh().get());
    out.identity["regions"] = reinterpret_cast<std::uintptr_t>(scanObject.regions().get());
}

void describeDeviation(const DeviationObject& deviation, ObjectDescription& out)
{
    const scan::DeviationStats& stats = deviation.stats();
    out.state["error"] = deviation.error();
    out.state["summary"] = deviation.summary();
    out.state["colourRange"] = rounded(deviation.colourRange());
    out.state["stats"] = {
        stats.count,         stats.tooFar,       rounded(stats.min),     rounded(stats.max),
        rounded(stats.mean), rounded(stats.rms), rounded(stats.meanAbs), rounded(stats.withinShare)};
    out.state["deviations"] = deviation.deviations() ? Json(deviation.deviations()->size()) : Json(nullptr);
    out.identity["deviations"] = reinterpret_cast<std::uintptr_t>(deviation.deviations().get());
}

void describeCanvas(const CanvasObject& canvas, ObjectDescription& out)
{
    const CanvasPlacement& p = canvas.placement;
    out.state["plane"] = describeFrame(canvas.plane);
    out.state["pictureFile"] = canvas.pictureFile;
    out.state["pixelWidth"] = canvas.pixelWidth;
    out.state["pixelHeight"] = canvas.pixelHeight;
    Json picture = nullptr;
    if (canvas.picture) {
        picture = {{"bytes", canvas.picture->size()},
                   {"hash", std::hash<std::string_view>{}(*canvas.picture)}};
    }
    out.state["picture"] = std::move(picture);
    out.state["placement"] = {{"width", rounded(p.width)},      {"centerX", rounded(p.centerX)},
                              {"centerY", rounded(p.centerY)},  {"angle", rounded(p.angle)},
                              {"opacity", rounded(p.opacity)},  {"flipHorizontal", p.flipHorizontal},
                              {"flipVertical", p.flipVertical}, {"expressions", keyedToJson(p.expressions)}};
    // The very same buffer: undo and redo keep the bytes without copying them.
    out.identity["picture"] = reinterpret_cast<std::uintptr_t>(canvas.picture.get());
}

}  // namespace

std::vector<ObjectDescriber> builtInDescribers()
{
    return {
        describeObject,
        describerFor<FeatureObject>(describeFeature),
        describerFor<ParamFeature>(describeParamFeature),
        describerFor<GeometryObject>(describeBody),
        describerFor<DefinitionObject>(describeDefinition),
        describerFor<PlaneObject>(describePlane),
        describerFor<CamSetup>(describeCamSetup),
        describerFor<CamOperation>(describeCamOperation),
        describerFor<SectionObject>(describeSection),
        describerFor<ConnectionObject>(describeConnection),
        describerFor<InstanceObject>(describeInstance),
        describerFor<SketchObject>(describeSketch),
        describerFor<ComponentObject>(describeComponent),
        describerFor<FitObject>(describeFit),
        describerFor<ScanObject>(describeScan),
        describerFor<DeviationObject>(describeDeviation),
        describerFor<CanvasObject>(describeCanvas),
    };
}

}  // namespace cad::test
