// Reports of the document's objects and of a sketch's entities, constraints and patterns, as
// test tools.
#include "tests/mcp/host/inspection_tools.h"

#include <string>
#include <variant>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include "core/base/text_utils.h"
#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/pattern_set_object.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_feature.h"
#include "core/features/shape_info.h"
#include "core/features/thread_feature.h"
#include "core/mcp/mcp_host.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "core/sketch/text_outlines.h"
#include "tests/mcp/host/look_reports.h"
#include "tests/support/cam_description.h"
#include "tests/support/sketch_description.h"

namespace cad::test {
namespace {

void describeBody(const GeometryObject& body, Json& out)
{
    const TopoDS_Shape& shape = body.shape().shape;
    out["volume"] = geometry::shapeSummary(shape).volume;
    out["valid"] = geometry::isValidShape(shape);
    Json faces = Json::array();
    for (const auto& [name, face] : body.shape().names.ofKind(TopAbs_FACE)) {
        faces.push_back(name);
    }
    out["faces"] = std::move(faces);
    out["features"] = body.features();
}

/// The cosmetic threads a hole or thread feature draws: start, direction, radius, length, label.
void describeMarkings(const std::vector<CosmeticThread>& threads, Json& out)
{
    Json markings = Json::array();
    for (const CosmeticThread& thread : threads) {
        markings.push_back({{"start", {thread.start.X(), thread.start.Y(), thread.start.Z()}},
                            {"direction", {thread.direction.X(), thread.direction.Y(), thread.direction.Z()}},
                            {"radius", thread.radius},
                            {"length", thread.length},
                            {"label", thread.label}});
    }
    out["markings"] = std::move(markings);
}

/// Each parameter with its stored expression and its value now: "value" (millimetres for a
/// length) and "isLength", or "error".
Json describeParameters(const Document& document)
{
    Json parameters = Json::array();
    for (const Parameter& parameter : document.parameters()) {
        Json entry = Json::object();
        entry["name"] = parameter.name;
        entry["expression"] = parameter.expression.text;
        entry["unit"] = units::unitSuffix(parameter.expression.unit);
        entry["comment"] = parameter.comment;
        const Result<units::Quantity> value = document.evaluateParameter(parameter.name);
        if (value.ok()) {
            entry["value"] = value->value;
            entry["isLength"] = value->isLength;
        } else {
            entry["error"] = value.error();
        }
        parameters.push_back(std::move(entry));
    }
    return parameters;
}

Json describeFrameOf(const gp_Ax3& frame)
{
    const auto xyz = [](const gp_XYZ& v) { return Json::array({v.X(), v.Y(), v.Z()}); };
    return {{"origin", xyz(frame.Location().XYZ())},
            {"normal", xyz(frame.Direction().XYZ())},
            {"x", xyz(frame.XDirection().XYZ())},
            {"y", xyz(frame.YDirection().XYZ())}};
}

void describePlane(const PlaneObject& plane, Json& out)
{
    out["params"] = plane.params();
    out["frame"] = describeFrameOf(plane.frame);
    out["size"] = plane.size;
    out["error"] = plane.error;
}

void describeSection(const SectionObject& section, Json& out)
{
    out["params"] = section.params();
    out["frame"] = describeFrameOf(section.frame);
    out["error"] = section.error;
}

/// A text's laid-out letters: how many edges and their bounding box [x min, y min, x max, y max]
/// in sketch millimetres, or the layout's error.
Json describeOutline(const sketch::Text& text)
{
    const Result<std::vector<TopoDS_Edge>> edges = geometry::textOutlines(text);
    if (!edges.ok()) {
        return {{"error", edges.error()}};
    }
    Bnd_Box box;
    for (const TopoDS_Edge& edge : *edges) {
        BRepBndLib::AddOptimal(edge, box, Standard_False, Standard_False);
    }
    double xMin = 0, yMin = 0, zMin = 0, xMax = 0, yMax = 0, zMax = 0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    return {{"edges", edges->size()}, {"box", Json::array({xMin, yMin, xMax, yMax})}};
}

/// A component's link, an instance's placements and state, a connection's definition and result;
/// placements as their 12 numbers.
void describeAssemblyObject(const Document& document, const DocumentObject& object, Json& out)
{
    if (const auto* component = dynamic_cast<const ComponentObject*>(&object)) {
        out["linked"] = component->link().has_value();
        if (component->link()) {
            Json bodies = Json::array();
            for (const LinkedBody& body : component->linkedBodies()) bodies.push_back(body.name);
            out["link"] = {{"path", component->link()->path},
                           {"hash", component->link()->hash},
                           {"state", component->link()->state},
                           {"bodies", std::move(bodies)}};
        }
    }
    if (const auto* instance = dynamic_cast<const InstanceObject*>(&object)) {
        out["componentId"] = instance->componentId;
        out["displayName"] = instanceDisplayName(document, *instance);
        out["placement"] = placementToJson(instance->placement);
        out["effectivePlacement"] = placementToJson(instance->effectivePlacement);
        out["grounded"] = instance->grounded;
        out["placedBy"] = instance->placedBy;
        out["connectionError"] = instance->connectionError;
    }
    if (const auto* connection = dynamic_cast<const ConnectionObject*>(&object)) {
        out["params"] = connection->params();
        out["placement"] =
            connection->placement ? Json(placementToJson(*connection->placement)) : Json(nullptr);
        out["error"] = connection->error;
    }
}

/// A parametric feature's parameters and the error of its last build.
void describeParamFeature(const ParamFeature& feature, Json& out)
{
    out["params"] = feature.params();
    out["error"] = feature.error();
}

/// A scan's file, size, placement (rotation rows, then translation) and regions; a fit's
/// definition, placed primitive and summary; a deviation's definition, results and colour range.
void describeScanWork(const DocumentObject& object, Json& out)
{
    if (const auto* scanObject = dynamic_cast<const ScanObject*>(&object)) {
        const scan::RigidTransform& p = scanObject->transform;
        out["source"] = scanObject->source();
        out["summary"] = scanObject->summary();
        out["placement"] = {p.rotation[0], p.rotation[1],    p.rotation[2],    p.rotation[3],
                            p.rotation[4], p.rotation[5],    p.rotation[6],    p.rotation[7],
                            p.rotation[8], p.translation[0], p.translation[1], p.translation[2]};
        out["showRegions"] = scanObject->showRegions;
        out["regions"] = scanObject->regions() ? Json(scanObject->regions()->regions.size()) : Json(nullptr);
        if (scanObject->mesh() && !scanObject->mesh()->vertices.empty()) {
            const scan::Bounds box = scanObject->mesh()->bounds();
            out["bounds"] = {box.min, box.max};
        }
    }
    if (const auto* fit = dynamic_cast<const FitObject*>(&object)) {
        out["params"] = fit->params();
        out["summary"] = fit->summary();
        out["error"] = fit->error;
        out["fit"] = {{"kind", fit->fit.kind},     {"origin", fit->fit.origin}, {"axis", fit->fit.axis},
                      {"radius", fit->fit.radius}, {"angle", fit->fit.angle},   {"rms", fit->fit.rms}};
    }
    if (const auto* deviation = dynamic_cast<const DeviationObject*>(&object)) {
        const scan::DeviationStats& stats = deviation->stats();
        out["params"] = deviation->params();
        out["summary"] = deviation->summary();
        out["error"] = deviation->error();
        out["colourRange"] = deviation->colourRange();
        out["measured"] = deviation->deviations() != nullptr;
        out["stats"] = {{"count", stats.count},
                        {"tooFar", stats.tooFar},
                        {"min", stats.min},
                        {"max", stats.max},
                        {"mean", stats.mean},
                        {"rms", stats.rms},
                        {"withinShare", stats.withinShare}};
    }
}

/// The reply text of a report; texts that are not valid UTF-8 are written with U+FFFD.
std::string reportText(const Json& report)
{
    return report.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Json describeDocument(const Document& document)
{
    Json objects = Json::array();
    for (const auto& object : document.objects()) {
        Json entry = Json::object();
        entry["name"] = object->name();
        entry["type"] = object->typeName();
        entry["label"] = object->label();
        entry["id"] = object->id();
        entry["visible"] = object->visible();
        if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
            entry["suppressed"] = feature->suppressed();
            entry["error"] = feature->error();
        }
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            describeBody(*body, entry);
        }
        if (const auto* plane = dynamic_cast<const PlaneObject*>(object.get())) {
            describePlane(*plane, entry);
        }
        if (const auto* section = dynamic_cast<const SectionObject*>(object.get())) {
            describeSection(*section, entry);
        }
        if (const auto* setup = dynamic_cast<const CamSetup*>(object.get())) {
            entry["params"] = setup->params();
            entry["error"] = setup->error;
            entry["updateCount"] = setup->updateCount;
            entry["output"] = describeSetupOutput(setup->output);
        }
        if (const auto* operation = dynamic_cast<const CamOperation*>(object.get())) {
            entry["params"] = operation->params();
            entry["error"] = operation->error;
            entry["updateCount"] = operation->updateCount;
            entry["notes"] = operation->notes;
            entry["rpm"] = operation->output.rpm;
            entry["toolpath"] = toolpathBounds(operation->output.toolpath);
        }
        if (const auto* patternSet = dynamic_cast<const PatternSetObject*>(object.get())) {
            entry["params"] = patternSet->params();
        }
        if (!object->component().empty()) {
            entry["component"] = object->component();
        }
        describeAssemblyObject(document, *object, entry);
        if (const auto* feature = dynamic_cast<const ParamFeature*>(object.get())) {
            describeParamFeature(*feature, entry);
        }
        if (const ParamFeature* hole = asHoleFeature(object.get())) {
            describeMarkings(holeCosmeticThreads(document, *hole), entry);
        }
        if (const ParamFeature* thread = asThreadFeature(object.get())) {
            describeMarkings(threadCosmeticThreads(document, *thread), entry);
        }
        describeScanWork(*object, entry);
        describeLooks(document, *object, entry);
        objects.push_back(std::move(entry));
    }
    Json report = Json::object();
    report["objects"] = std::move(objects);
    report["parameters"] = describeParameters(document);
    report["lengthUnit"] = units::unitSuffix(document.lengthUnit());
    report["rollback"] = document.rollback();
    return report;
}

Result<Json> describeSketch(const Document& document, std::string_view sketch)
{
    const auto* found = document.findAs<SketchObject>(sketch);
    if (found == nullptr) {
        return Error{"No sketch named '" + text::excerpt(sketch) + "' exists."};
    }
    Json entities = Json::array();
    for (const sketch::Entity& entity : found->entities()) {
        Json item = describeEntity(entity);
        if (const auto* text = std::get_if<sketch::Text>(&entity.geometry)) {
            item["outline"] = describeOutline(*text);
        }
        entities.push_back(std::move(item));
    }
    Json constraints = Json::array();
    for (const sketch::Constraint& constraint : found->constraints()) {
        constraints.push_back(describeConstraint(constraint));
    }
    Json patterns = Json::array();
    for (const sketch::Pattern& pattern : found->patterns()) {
        patterns.push_back(describePattern(pattern));
    }
    Json report = Json::object();
    report["name"] = found->name();
    report["entities"] = std::move(entities);
    report["constraints"] = std::move(constraints);
    report["patterns"] = std::move(patterns);
    return report;
}

std::vector<mcp::Tool> inspectionTools(mcp::McpHost& host)
{
    std::vector<mcp::Tool> tools;
    tools.push_back(
        {"test_inspect_document",
         "Test only: the document's objects as JSON, with each body's volume, validity and face names.",
         {},
         [&host](const CommandRecord&) {
             return CommandResult::success(reportText(describeDocument(host.document())));
         }});
    tools.push_back({"test_inspect_sketch",
                     "Test only: a sketch's entities and constraints as JSON.",
                     {textParam("sketch", true, "The sketch's ID or name.", {})},
                     [&host](const CommandRecord& arguments) {
                         const std::optional<std::string> sketch = arguments.string("sketch");
                         if (!sketch) {
                             return CommandResult::failure("test_inspect_sketch: 'sketch' must be a text.");
                         }
                         const Result<Json> report = describeSketch(host.document(), *sketch);
                         if (!report.ok()) {
                             return CommandResult::failure(report.error());
                         }
                         return CommandResult::success(reportText(*report));
                     }});
    return tools;
}

}  // namespace cad::test
