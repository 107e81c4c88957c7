// Sketch reports: plane, entities with geometry and named points, constraints, patterns and
// degrees of freedom, and the get_sketch tool that answers them.
#include "core/mcp/sketch_report.h"

#include <string>
#include <variant>

#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/mcp/mcp_host.h"
#include "core/sketch/freedom.h"
#include "core/sketch/named_points.h"
#include "core/sketch/overloaded.h"

namespace cad::mcp {
namespace {

constexpr const char* kSketchToolName = "get_sketch";

Json pointList(const std::vector<gp_Pnt2d>& points, const UnitWriter& units)
{
    Json out = Json::array();
    for (const gp_Pnt2d& p : points) {
        out.push_back(units.point(p));
    }
    return out;
}

std::string_view alignName(sketch::TextAlign align)
{
    switch (align) {
        case sketch::TextAlign::Center:
            return "center";
        case sketch::TextAlign::Right:
            return "right";
        case sketch::TextAlign::Justify:
            return "justify";
        default:
            return "left";
    }
}

/// The geometry's own fields, added to `out`.
void geometryInto(const sketch::Geometry& geometry, const UnitWriter& u, Json& out)
{
    std::visit(sketch::Overloaded{
                   [&](const sketch::Line& l) {
                       out["start"] = u.point(l.start);
                       out["end"] = u.point(l.end);
                   },
                   [&](const sketch::Circle& c) {
                       out["center"] = u.point(c.center);
                       out["radius"] = u.length(c.radius);
                   },
                   [&](const sketch::Rectangle& r) {
                       out["corner"] = u.point(gp_Pnt2d(r.x, r.y));
                       out["width"] = u.length(r.width);
                       out["height"] = u.length(r.height);
                   },
                   [&](const sketch::Point& p) { out["position"] = u.point(p.position); },
                   [&](const sketch::Arc& a) {
                       out["center"] = u.point(a.center);
                       out["radius"] = u.length(a.radius);
                       out["startAngle"] = tidy(a.startAngle);
                       out["sweepAngle"] = tidy(a.sweepAngle);
                   },
                   [&](const sketch::Polygon& p) {
                       out["center"] = u.point(p.center);
                       out["radius"] = u.length(p.radius);
                       out["sides"] = p.sides;
                       out["rotation"] = tidy(p.rotation);
                   },
                   [&](const sketch::Spline& s) {
                       out["points"] = pointList(s.points, u);
                       out["closed"] = s.closed;
                   },
                   [&](const sketch::Slot& s) {
                       out["start"] = u.point(s.start);
                       out["end"] = u.point(s.end);
                       out["width"] = u.length(s.width);
                   },
                   [&](const sketch::Text& t) {
                       out["text"] = t.text;
                       out["font"] = t.font;
                       out["height"] = u.length(t.height);
                       out["position"] = u.point(t.position);
                       out["angle"] = tidy(t.angle);
                       out["align"] = alignName(t.align);
                       out["bold"] = t.bold;
                       out["italic"] = t.italic;
                       if (!t.path.empty()) {
                           out["path"] = t.path;
                       }
                   },
               },
               geometry);
}

Json entityJson(const sketch::Entity& entity, const UnitWriter& units)
{
    Json out = Json::object();
    out["name"] = entity.name;
    out["kind"] = sketch::entityKindName(entity.geometry);
    geometryInto(entity.geometry, units, out);
    out["construction"] = entity.construction;
    if (!entity.source.empty()) {
        out["source"] = entity.source;
    }
    if (!entity.group.empty()) {
        out["group"] = entity.group;
    }
    Json points = Json::array();
    for (const sketch::NamedPoint& point : sketch::namedPoints(entity)) {
        points.push_back(
            {{"name", sketch::referenceName(point.reference)}, {"at", units.point(point.position)}});
    }
    out["points"] = std::move(points);
    return out;
}

Json constraintJson(const sketch::Constraint& constraint, const UnitWriter& units)
{
    Json out = Json::object();
    out["id"] = constraint.id;
    out["kind"] = sketch::constraintKindName(constraint.kind);
    Json references = Json::array();
    for (const sketch::Reference& reference : constraint.refs) {
        references.push_back(sketch::referenceName(reference));
    }
    out["references"] = std::move(references);
    if (sketch::constraintHasValue(constraint.kind)) {
        out["value"] = constraint.kind == sketch::ConstraintKind::Angle ? tidy(constraint.value)
                                                                        : units.length(constraint.value);
        if (constraint.expression) {
            out["expression"] = constraint.expression->text;
        }
        // Every dimension drives its geometry: the sketch has no reference-only dimensions.
        out["driving"] = true;
    }
    return out;
}

Json argumentValue(const CommandValue& value)
{
    return std::visit([](const auto& v) { return Json(v); }, value);
}

Json patternJson(const sketch::Pattern& pattern)
{
    Json arguments = Json::object();
    for (const auto& [key, value] : pattern.arguments) {
        arguments[key] = argumentValue(value);
    }
    return {{"id", pattern.id},
            {"command", pattern.command},
            {"arguments", std::move(arguments)},
            {"copies", pattern.copies}};
}

CommandResult runGetSketch(McpHost& host, const CommandRecord& record)
{
    const Document& document = host.document();
    const Result<std::optional<std::string>> name = readText(record, "sketch");
    if (!name.ok()) {
        return CommandResult::failure(name.error());
    }
    if (!*name) {
        return CommandResult::failure(std::string(kSketchToolName) + ": missing string argument 'sketch'.");
    }
    const auto* sketch = document.findAs<SketchObject>(**name);
    if (sketch == nullptr) {
        const DocumentObject* other = document.findByName(**name);
        return CommandResult::failure(
            std::string(kSketchToolName) + ": " +
            (other != nullptr
                 ? "'" + clientText(**name) + "' is a " + std::string(other->typeName()) + ", not a sketch."
                 : document.lookupError(clientText(**name))));
    }
    const UnitWriter units(units::Length::Millimeters);
    Json report = readReportHead(document.lengthUnit());
    report.update(sketchReport(*sketch, units));
    return CommandResult::success(reportText(report));
}

}  // namespace

Json sketchReport(const SketchObject& sketch, const UnitWriter& units)
{
    Json out = Json::object();
    out["name"] = sketch.name();
    if (!sketch.label().empty()) {
        out["label"] = sketch.label();
    }
    const gp_Ax3& frame = sketch.frame();
    out["plane"] = {{"origin", units.point(frame.Location())},
                    {"normal", UnitWriter::direction(frame.Direction())},
                    {"xDirection", UnitWriter::direction(frame.XDirection())},
                    {"yDirection", UnitWriter::direction(frame.YDirection())}};
    if (!sketch.support().empty()) {
        out["support"] = sketch.support();
    }
    const sketch::Freedom freedom = sketch::analyseFreedom(sketch.entities(), sketch.constraints());
    out["freedom"] = {{"free", freedom.free},
                      {"fixedEntities", freedom.fixedEntities},
                      {"fixedEdges", freedom.fixedEdges},
                      {"complete", freedom.complete}};
    Json entities = Json::array();
    for (const sketch::Entity& entity : sketch.entities()) {
        entities.push_back(entityJson(entity, units));
    }
    out["entities"] = std::move(entities);
    Json constraints = Json::array();
    for (const sketch::Constraint& constraint : sketch.constraints()) {
        constraints.push_back(constraintJson(constraint, units));
    }
    out["constraints"] = std::move(constraints);
    Json patterns = Json::array();
    for (const sketch::Pattern& pattern : sketch.patterns()) {
        patterns.push_back(patternJson(pattern));
    }
    out["patterns"] = std::move(patterns);
    return out;
}

Tool getSketchTool(McpHost& host)
{
    return {
        kSketchToolName,
        "Reports a sketch: what is drawn, how it is constrained and how free it still is. The answer is "
        "JSON: 'units' is mm (coordinates, lengths and radii are millimetres, as every tool takes them; "
        "angles "
        "are degrees), displayUnit the unit the document shows lengths in (set_units), name, label, plane "
        "{origin, normal, xDirection, yDirection} in world coordinates (sketch "
        "point (x, y) lies at origin + x·xDirection + y·yDirection), support (the plane it follows), freedom "
        "{free: degrees of freedom left, 0 when fully constrained; fixedEntities; fixedEdges; complete: "
        "false "
        "when a tangle of constraints cut the analysis short, so the lists may miss some}, entities, "
        "constraints and patterns. Each entity has name, kind (Line, Circle, Rectangle, Point, Arc, Polygon, "
        "Spline, Slot, Text), its geometry (start, end, center, radius, corner, width, height, position, "
        "startAngle, sweepAngle, sides, rotation, points, closed, text, font, ...), construction, source "
        "(the reference it was projected from), group, and points: its named points {name, at}, such as "
        "\"Rectangle1.bottom_left\" or \"Line1.end\", which add_constraint, the sketch tools and references "
        "(\"Sketch1/Line1.end\") accept. Each constraint has id, kind, references, and for a dimension its "
        "value, the expression that drives it, and driving (always true: every dimension drives its "
        "geometry). Each pattern has id, the command that made it, "
        "its arguments as given, and copies, the entities it made.",
        {objectParam("sketch", true, "The sketch's ID or name, e.g. \"Sketch1\".", "sketch")},
        [&host](const CommandRecord& arguments) { return runGetSketch(host, arguments); },
    };
}

}  // namespace cad::mcp
