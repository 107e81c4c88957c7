// Resolving the references of a measurement, datums and element numbers included, and writing
// the measurement records as JSON.
#include "core/mcp/measure_tool.h"

#include <charconv>
#include <string>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/features/measurement.h"
#include "core/features/shape_info.h"
#include "core/mcp/mcp_host.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "measure";

/// A reference ready to measure: its shape, and for a datum the description it stands for.
struct Measurable {
    TopoDS_Shape shape;
    std::optional<Json> description;
};

/// "Body1.face3", "Body1.edge12", "Body1.vertex1": a body's element by its number.
struct ElementNumber {
    std::string body;
    TopAbs_ShapeEnum type = TopAbs_FACE;
    const char* word = "";
    std::int32_t index = 0;
};

std::optional<ElementNumber> parseElementNumber(std::string_view text)
{
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::nullopt;
    }
    const std::string_view tail = text.substr(dot + 1);
    static constexpr std::pair<std::string_view, TopAbs_ShapeEnum> kWords[] = {
        {"face", TopAbs_FACE}, {"edge", TopAbs_EDGE}, {"vertex", TopAbs_VERTEX}};
    for (const auto& [word, type] : kWords) {
        if (tail.substr(0, word.size()) != word) {
            continue;
        }
        const std::string_view digits = tail.substr(word.size());
        std::int32_t index = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (digits.empty() || digits.front() == '-' || error != std::errc() ||
            end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return ElementNumber{std::string(text.substr(0, dot)), type,
                             type == TopAbs_FACE   ? "faces"
                             : type == TopAbs_EDGE ? "edges"
                                                   : "vertices",
                             index};
    }
    return std::nullopt;
}

Result<Measurable> datumStandIn(const ResolvedReference& resolved, const UnitWriter& units)
{
    if (resolved.kind == ReferenceKind::Plane && resolved.plane) {
        const gp_Ax3& plane = *resolved.plane;
        Measurable out;
        out.shape =
            BRepBuilderAPI_MakeFace(gp_Pln(plane), -kDatumExtent, kDatumExtent, -kDatumExtent, kDatumExtent)
                .Face();
        out.description = Json{{"kind", "Plane"},
                               {"plane",
                                {{"origin", units.point(plane.Location())},
                                 {"normal", UnitWriter::direction(plane.Direction())}}}};
        return out;
    }
    if (resolved.kind == ReferenceKind::Axis && resolved.axis) {
        const gp_Ax1& axis = *resolved.axis;
        Measurable out;
        out.shape = BRepBuilderAPI_MakeEdge(gp_Lin(axis), -kDatumExtent, kDatumExtent).Edge();
        out.description = Json{{"kind", "Axis"},
                               {"axis",
                                {{"origin", units.point(axis.Location())},
                                 {"direction", UnitWriter::direction(axis.Direction())}}}};
        return out;
    }
    if (resolved.point) {
        return Measurable{BRepBuilderAPI_MakeVertex(*resolved.point).Vertex(), std::nullopt};
    }
    return Error{"nothing there can be measured."};
}

Result<Measurable> resolveMeasurable(const Document& document, std::string_view text, const UnitWriter& units)
{
    const Result<ResolvedReference> resolved = resolveReference(document, text);
    if (!resolved.ok()) {
        const std::optional<ElementNumber> number = parseElementNumber(trimReference(text));
        const auto* body = number ? document.findAs<GeometryObject>(number->body) : nullptr;
        if (body == nullptr) {
            return Error{resolved.error()};
        }
        TopoDS_Shape element = geometry::subShapeAt(body->shape().shape, number->type, number->index);
        if (element.IsNull()) {
            return Error{"'" + clientText(trimReference(text)) + "': " + body->name() + " has " +
                         std::to_string(geometry::countSubShapes(body->shape().shape, number->type)) + " " +
                         number->word + ", numbered from 1."};
        }
        return Measurable{std::move(element), std::nullopt};
    }
    if (!resolved->shape.IsNull()) {
        return Measurable{resolved->shape, std::nullopt};
    }
    return geometry::withKernelGuard(
        [&]() -> Result<Measurable> {
            Result<Measurable> standIn = datumStandIn(*resolved, units);
            if (!standIn.ok()) {
                return Error{"'" + clientText(trimReference(text)) + "': " + standIn.error()};
            }
            return standIn;
        },
        [&](const std::string&) -> Result<Measurable> {
            return Error{"'" + clientText(trimReference(text)) + "': nothing there can be measured."};
        });
}

Json describe(const Measurable& measurable, std::string_view text, const UnitWriter& units)
{
    Json out = Json::object();
    out["reference"] = std::string(trimReference(text));
    out.update(measurable.description ? *measurable.description
                                      : descriptionJson(geometry::describeShape(measurable.shape), units));
    return out;
}

CommandResult runMeasure(McpHost& host, const CommandRecord& record)
{
    const Result<std::optional<std::string>> first = readText(record, "first");
    if (!first.ok()) {
        return CommandResult::failure(first.error());
    }
    if (!*first) {
        return CommandResult::failure(std::string(kToolName) + ": missing string argument 'first'.");
    }
    const Result<std::optional<std::string>> second = readText(record, "second");
    if (!second.ok()) {
        return CommandResult::failure(second.error());
    }
    const std::optional<std::string_view> other =
        *second ? std::optional<std::string_view>(**second) : std::optional<std::string_view>();
    const Result<Json> report = measureReport(host.document(), **first, other);
    if (!report.ok()) {
        return CommandResult::failure(std::string(kToolName) + ": " + report.error());
    }
    return CommandResult::success(reportText(*report));
}

}  // namespace

Result<Json> measureReport(const Document& document, std::string_view first,
                           std::optional<std::string_view> second)
{
    const UnitWriter units(units::Length::Millimeters);
    const Result<Measurable> a = resolveMeasurable(document, first, units);
    if (!a.ok()) {
        return Error{a.error()};
    }
    Json report = readReportHead(document.lengthUnit());
    report["first"] = describe(*a, first, units);
    if (!second) {
        return report;
    }
    const Result<Measurable> b = resolveMeasurable(document, *second, units);
    if (!b.ok()) {
        return Error{b.error()};
    }
    report["second"] = describe(*b, *second, units);
    const std::optional<geometry::MeasureResult> measured = geometry::measureBetween(a->shape, b->shape);
    if (!measured) {
        return report;
    }
    report["distance"] = units.length(measured->distance);
    report["pointOnFirst"] = units.point(measured->pointOnFirst);
    report["pointOnSecond"] = units.point(measured->pointOnSecond);
    report["delta"] = units.point(gp_Pnt(measured->pointOnSecond.XYZ() - measured->pointOnFirst.XYZ()));
    if (measured->angle) {
        report["angle"] = tidy(*measured->angle);
    }
    if (measured->centerDistance) {
        report["centerDistance"] = units.length(*measured->centerDistance);
    }
    return report;
}

Tool measureTool(McpHost& host)
{
    return {
        kToolName,
        "Measures one element, or the distance and angle between two. References: a body's face, edge or "
        "vertex by the name get_body lists (\"Body1/Extrude1.end\") or by its place in get_body's lists "
        "(\"Body1.face3\", \"Body1.edge2\", \"Body1.vertex1\", counted from 1); a whole body (\"Body1\"), "
        "also as it was after a feature (\"Body1@Extrude1/Extrude1.end\"); sketch curves, points and regions "
        "(\"Sketch1/Line1\", \"Sketch1/Line1.start\", \"Sketch1/Circle1.center\"); planes (\"XY\", \"XZ\", "
        "\"YZ\", \"Plane1\"), axes (\"X\", \"Y\", \"Z\") and \"Origin\". The answer is JSON: 'units' is mm "
        "(lengths and points are millimetres, as every tool takes them, areas mm², volumes mm³, angles "
        "degrees; displayUnit is the unit the document shows lengths in); first and second describe their "
        "elements as get_body does (reference, kind, "
        "geometry, length, area, volume, radius, wholeCircle, center, axis, plane, position; a datum plane "
        "or axis has kind Plane or Axis); for two references distance is the shortest distance, pointOnFirst "
        "and pointOnSecond where it is found, delta their difference along X, Y and Z, angle the angle "
        "between planes, axes and straight edges (0 to 90; a line against a plane is measured from the "
        "plane), and centerDistance the distance between centres or parallel axes when either element has a "
        "radius (holes, cylinders, arcs). A value that cannot be measured is left out.",
        {textParam("first", true,
                   "The element to measure, e.g. \"Body1/Extrude1.end\", \"Body1.edge3\" or "
                   "\"Sketch1/Line1.start\".",
                   {}),
         textParam("second", false, "The element to measure against (default: describe the first alone).",
                   {})},
        [&host](const CommandRecord& arguments) { return runMeasure(host, arguments); },
    };
}

}  // namespace cad::mcp
