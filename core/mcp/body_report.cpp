// Body reports: settings, material and mass, look, history and named elements of bodies, and the
// get_body tool that answers them.
#include "core/mcp/body_report.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <OSD_Parallel.hxx>

#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/material.h"
#include "core/features/shape_info.h"
#include "core/mcp/mcp_host.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "get_body";

Json appearanceJson(const Appearance& look)
{
    Json out = Json::object();
    out["key"] = look.key;
    out["name"] = look.label;
    out["color"] = colorText(look.color, Finish::Matte);
    out["finish"] = finishName(look.finish);
    out["opacity"] = tidy(look.opacity);
    return out;
}

Json featuresJson(const Document& document, const GeometryObject& body, std::string& firstError)
{
    Json features = Json::array();
    for (const std::string& name : body.features()) {
        Json entry = Json::object();
        entry["name"] = name;
        const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(name));
        if (feature == nullptr) {
            entry["error"] = "The feature is missing.";
        } else {
            entry["type"] = feature->typeName();
            entry["suppressed"] = feature->suppressed();
            entry["rolledBack"] = document.isRolledBack(*feature);
            if (!feature->error().empty()) {
                entry["error"] = feature->error();
            }
            if (!feature->note().empty()) {
                entry["note"] = feature->note();
            }
        }
        if (firstError.empty() && entry.contains("error")) {
            firstError = name + ": " + entry["error"].get<std::string>();
        }
        features.push_back(std::move(entry));
    }
    return features;
}

/// The body's elements of one kind, in entry order (the kernel's map order).
using ElementList = std::vector<const geometry::ElementName*>;

Json elementsJson(const GeometryObject& body, const ElementList& elements, const BodyReportOptions& options,
                  const UnitWriter& units, bool& cut)
{
    const auto total = static_cast<std::int64_t>(elements.size());
    const auto begin = static_cast<std::size_t>(std::min(options.offset, total));
    const auto end =
        static_cast<std::size_t>(std::min(total, static_cast<std::int64_t>(begin) + options.limit));
    cut = cut || end < elements.size();

    // The kernel measures each element on its own (describeShape reads the shared shapes only and
    // catches whatever the kernel throws), so long lists are measured on several threads.
    std::vector<geometry::ShapeDescription> descriptions(end - begin);
    const auto describe = [&](int i) {
        descriptions[static_cast<std::size_t>(i)] =
            geometry::describeShape(elements[begin + static_cast<std::size_t>(i)]->shape);
    };
    constexpr std::size_t kParallelElements = 64;
    OSD_Parallel::For(0, static_cast<int>(descriptions.size()), describe,
                      descriptions.size() < kParallelElements);

    Json out = Json::array();
    for (std::size_t i = begin; i < end; ++i) {
        const geometry::ElementName& element = *elements[i];
        Json entry = Json::object();
        entry["name"] = element.name;
        entry.update(descriptionJson(descriptions[i - begin], units));
        if (element.shape.ShapeType() == TopAbs_FACE) {
            if (std::string look = body.faceAppearance(element.name); !look.empty()) {
                entry["appearance"] = std::move(look);
            }
        }
        out.push_back(std::move(entry));
    }
    return out;
}

Result<BodyReportOptions> readOptions(const CommandRecord& record, bool oneBody)
{
    BodyReportOptions options;
    options.elements = oneBody ? ElementLists::All : ElementLists::None;
    const Result<std::optional<std::string>> elements = readText(record, "elements");
    if (!elements.ok()) {
        return Error{elements.error()};
    }
    if (*elements) {
        static constexpr std::array<std::pair<std::string_view, ElementLists>, 5> kWords = {{
            {"all", ElementLists::All},
            {"faces", ElementLists::Faces},
            {"edges", ElementLists::Edges},
            {"vertices", ElementLists::Vertices},
            {"none", ElementLists::None},
        }};
        const auto found = std::find_if(kWords.begin(), kWords.end(),
                                        [&](const auto& word) { return word.first == **elements; });
        if (found == kWords.end()) {
            return Error{std::string(kToolName) +
                         ": 'elements' must be one of all, faces, edges, vertices, none."};
        }
        options.elements = found->second;
    }
    const Result<std::int64_t> offset =
        readWholeNumber(record, "offset", 0, std::numeric_limits<std::int32_t>::max(), 0);
    if (!offset.ok()) {
        return Error{offset.error()};
    }
    const Result<std::int64_t> limit = readWholeNumber(record, "limit", 1, kMaxElementsPerList, 500);
    if (!limit.ok()) {
        return Error{limit.error()};
    }
    options.offset = *offset;
    options.limit = *limit;
    return options;
}

CommandResult runGetBody(McpHost& host, BodyTotalsCache& totals, const CommandRecord& record)
{
    const Document& document = host.document();
    const Result<std::optional<std::string>> name = readText(record, "body");
    if (!name.ok()) {
        return CommandResult::failure(name.error());
    }
    std::vector<const GeometryObject*> bodies;
    if (*name) {
        const auto* body = document.findAs<GeometryObject>(**name);
        if (body == nullptr) {
            const DocumentObject* other = document.findByName(**name);
            return CommandResult::failure(
                std::string(kToolName) + ": " +
                (other != nullptr
                     ? "'" + clientText(**name) + "' is a " + std::string(other->typeName()) + ", not a body."
                     : document.lookupError(clientText(**name))));
        }
        bodies.push_back(body);
    } else {
        for (const auto& object : document.objects()) {
            if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
                bodies.push_back(body);
            }
        }
    }
    const Result<BodyReportOptions> options = readOptions(record, name->has_value());
    if (!options.ok()) {
        return CommandResult::failure(options.error());
    }
    const UnitWriter units(units::Length::Millimeters);
    totals.prune(document);
    Json list = Json::array();
    for (const GeometryObject* body : bodies) {
        list.push_back(bodyReport(document, *body, totals.of(document, *body), *options, units));
    }
    Json report = readReportHead(document.lengthUnit());
    report["bodies"] = std::move(list);
    return CommandResult::success(reportText(report));
}

}  // namespace

BodyTotals BodyTotalsCache::of(const Document& document, const GeometryObject& body)
{
    const TopoDS_Shape& shape = body.shape().shape;
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.body == body.name() && entry.shape.IsEqual(shape);
    });
    if (found == entries_.end()) {
        BodyTotals fresh{document.massProperties(body), geometry::boundingBox(shape)};
        std::erase_if(entries_, [&](const Entry& entry) { return entry.body == body.name(); });
        entries_.push_back({body.name(), shape, fresh});
        return fresh;
    }
    BodyTotals kept = found->totals;
    kept.mass.material = document.materialOf(body);
    kept.mass.mass = kept.mass.material != nullptr
                         ? kept.mass.material->density * kept.mass.volume * 1e-9  // kg
                         : 0.0;
    return kept;
}

void BodyTotalsCache::prune(const Document& document)
{
    std::erase_if(entries_, [&](const Entry& entry) {
        const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed(entry.body));
        return body == nullptr || !body->shape().shape.IsEqual(entry.shape);
    });
}

Json bodyReport(const Document& document, const GeometryObject& body, const BodyTotals& totals,
                const BodyReportOptions& options, const UnitWriter& units)
{
    const MassProperties& mass = totals.mass;
    Json out = Json::object();
    out["name"] = body.name();
    if (!body.label().empty()) {
        out["label"] = body.label();
    }
    if (!body.component().empty()) {
        out["component"] = body.component();
    }
    out["visible"] = body.visible();
    std::string error;
    Json features = featuresJson(document, body, error);
    if (!error.empty()) {
        out["error"] = error;
    }

    if (mass.material != nullptr) {
        out["material"] = {{"id", mass.material->key},
                           {"name", mass.material->label},
                           {"density", tidy(mass.material->density)}};
    }
    out["volume"] = units.volume(mass.volume);
    out["area"] = units.area(mass.area);
    if (mass.material != nullptr) {
        out["mass"] = tidy(mass.mass);
    }
    if (mass.volume != 0.0) {
        out["centerOfMass"] = units.point(mass.centerOfMass);
    }
    if (!totals.box.empty) {
        out["box"] = {{"min", units.point(gp_Pnt(totals.box.xmin, totals.box.ymin, totals.box.zmin))},
                      {"max", units.point(gp_Pnt(totals.box.xmax, totals.box.ymax, totals.box.zmax))}};
    }
    if (const std::optional<Appearance> look = document.appearanceOf(body)) {
        out["appearance"] = appearanceJson(*look);
    }
    out["features"] = std::move(features);

    std::array<ElementList, 3> lists;  // faces, edges, vertices
    for (const geometry::ElementName& element : body.shape().names.entries) {
        switch (element.shape.ShapeType()) {
            case TopAbs_FACE:
                lists[0].push_back(&element);
                break;
            case TopAbs_EDGE:
                lists[1].push_back(&element);
                break;
            case TopAbs_VERTEX:
                lists[2].push_back(&element);
                break;
            default:
                break;
        }
    }
    Json counts = Json::object();
    counts["solids"] = geometry::countSubShapes(body.shape().shape, TopAbs_SOLID);
    counts["faces"] = lists[0].size();
    counts["edges"] = lists[1].size();
    counts["vertices"] = lists[2].size();
    out["counts"] = std::move(counts);
    const ElementLists wanted = options.elements;
    if (wanted == ElementLists::None) {
        return out;
    }
    bool cut = false;
    static constexpr const char* kListNames[] = {"faces", "edges", "vertices"};
    static constexpr ElementLists kListKinds[] = {ElementLists::Faces, ElementLists::Edges,
                                                  ElementLists::Vertices};
    for (std::size_t kind = 0; kind < 3; ++kind) {
        if (wanted == ElementLists::All || wanted == kListKinds[kind]) {
            out[kListNames[kind]] = elementsJson(body, lists[kind], options, units, cut);
        }
    }
    out["offset"] = options.offset;
    out["more"] = cut;
    return out;
}

Tool getBodyTool(McpHost& host)
{
    return {
        kToolName,
        "Reports a body, or every body when 'body' is omitted, with the persistent names of its faces, "
        "edges and vertices. Refer to an element as the body's name, '/' and the element's name, e.g. "
        "\"Body1/Extrude1.end\" or \"Body1/Edge(Extrude1.end, Extrude1.side.Line1)\": fillet, chamfer, "
        "shell, add_plane, set_appearance and measure take these. The answer is JSON: 'units' is mm "
        "(lengths, points and radii are millimetres, as every tool takes them, areas mm², volumes mm³; "
        "displayUnit is the unit the document shows lengths in; mass is in kg, density in kg/m³; directions "
        "are unit vectors), and 'bodies' holds for each "
        "body: name, label, component, visible, error (why it failed to rebuild), material {id, name, "
        "density}, volume, area, mass, centerOfMass, box {min, max} (its axis-aligned bounds), appearance "
        "{key, name, color, finish, opacity}, features (its history in order: name, type, suppressed, "
        "rolledBack, error, note: copies a pattern had to leave out), counts {solids, faces, edges, "
        "vertices}, and the lists faces, edges and vertices with offset and more (true when a list goes on "
        "past the limit). Each element has name, "
        "kind, geometry (Plane, Cylinder, Cone, Sphere, Torus, Line, Circle, B-spline curve, ...) and as it "
        "applies area or length, radius with wholeCircle, center, axis {origin, direction}, plane {origin, "
        "normal out of the material}, position (vertices), and a face's own appearance. Facts that do not "
        "apply are left out.",
        {objectParam("body", false, "The body's ID or name, e.g. \"Body1\" (default: every body).", "body"),
         textParam("elements", false,
                   "Which element lists to include (default all for one body, none for every body).",
                   {"all", "faces", "edges", "vertices", "none"}),
         ParamSpec("offset", ParamKind::Integer, false,
                   "Elements skipped at the start of each list (default 0)."),
         ParamSpec("limit", ParamKind::Integer, false,
                   "Most elements in each list, 1 to 100000 (default 500); counts gives the totals.")},
        [&host, totals = std::make_shared<BodyTotalsCache>()](const CommandRecord& arguments) {
            return runGetBody(host, *totals, arguments);
        },
    };
}

}  // namespace cad::mcp
