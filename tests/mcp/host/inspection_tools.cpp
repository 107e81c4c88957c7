// Reports of the document's objects and of a sketch's entities and constraints, as test tools.
#include "tests/mcp/host/inspection_tools.h"

#include <string>

#include <TopAbs_ShapeEnum.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"
#include "core/mcp/mcp_host.h"
#include "core/sketch/overloaded.h"

namespace cad::test {
namespace {

Json point(const gp_Pnt2d& p)
{
    return Json::array({p.X(), p.Y()});
}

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
}

void describeGeometry(const sketch::Geometry& geometry, Json& out)
{
    std::visit(sketch::Overloaded{
                   [&](const sketch::Line& line) {
                       out["start"] = point(line.start);
                       out["end"] = point(line.end);
                   },
                   [&](const sketch::Circle& circle) {
                       out["center"] = point(circle.center);
                       out["radius"] = circle.radius;
                   },
                   [&](const sketch::Rectangle& rectangle) {
                       out["x"] = rectangle.x;
                       out["y"] = rectangle.y;
                       out["width"] = rectangle.width;
                       out["height"] = rectangle.height;
                   },
                   [&](const sketch::Point& p) { out["position"] = point(p.position); },
                   [&](const sketch::Arc& arc) {
                       out["center"] = point(arc.center);
                       out["radius"] = arc.radius;
                       out["start_angle"] = arc.startAngle;
                       out["sweep_angle"] = arc.sweepAngle;
                   },
                   [&](const sketch::Polygon& polygon) {
                       out["center"] = point(polygon.center);
                       out["radius"] = polygon.radius;
                       out["sides"] = polygon.sides;
                       out["rotation"] = polygon.rotation;
                   },
                   [&](const sketch::Spline& spline) {
                       Json points = Json::array();
                       for (const gp_Pnt2d& p : spline.points) {
                           points.push_back(point(p));
                       }
                       out["points"] = std::move(points);
                       out["closed"] = spline.closed;
                   },
                   [&](const sketch::Slot& slot) {
                       out["start"] = point(slot.start);
                       out["end"] = point(slot.end);
                       out["width"] = slot.width;
                   },
                   [&](const sketch::Text& text) {
                       out["text"] = text.text;
                       out["font"] = text.font;
                       out["height"] = text.height;
                       out["position"] = point(text.position);
                       out["angle"] = text.angle;
                       out["bold"] = text.bold;
                       out["italic"] = text.italic;
                       if (!text.path.empty()) {
                           out["path"] = text.path;
                       }
                   },
               },
               geometry);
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
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            describeBody(*body, entry);
        }
        objects.push_back(std::move(entry));
    }
    Json report = Json::object();
    report["objects"] = std::move(objects);
    return report;
}

Result<Json> describeSketch(const Document& document, std::string_view sketch)
{
    // Sketch objects are not part of the document model yet. When they are, find the sketch
    // here (document.findAs<SketchObject>(sketch)) and report:
    //   report["name"], report["entities"] (describeEntity of each entity in order) and
    //   report["constraints"] (id, kind, references and value of each constraint).
    static_cast<void>(document);
    return Error{"No sketch named '" + std::string(sketch) + "' exists."};
}

Json describeEntity(const sketch::Entity& entity)
{
    Json out = Json::object();
    out["name"] = entity.name;
    out["kind"] = sketch::entityKindName(entity.geometry);
    out["construction"] = entity.construction;
    if (!entity.source.empty()) {
        out["source"] = entity.source;
    }
    if (!entity.group.empty()) {
        out["group"] = entity.group;
    }
    describeGeometry(entity.geometry, out);
    return out;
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
