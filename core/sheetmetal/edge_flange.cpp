// Edge flanges and hems: reading their parameters against the sheet, the flange's cross-section
// swept along the edge, the reliefs beside it, and the sizes and handle the forms show.
#include "core/sheetmetal/edge_flange.h"

#include <cmath>
#include <numbers>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/face_normal.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/features/boolean_step.h"
#include "core/sheetmetal/face_outline.h"
#include "core/sheetmetal/sheet_rules.h"
#include "core/sheetmetal/sheet_values.h"

namespace cad {
namespace sheet {
namespace {

std::string quoted(const std::string& text)
{
    return "'" + text::excerpt(text) + "'";
}

/// The body whose rules and material count: the "target", else the edge's object.
const GeometryObject* ownerBody(const Document& document, const Json& params, const std::string& featureName)
{
    if (!featureName.empty()) {
        if (const GeometryObject* body = document.bodyOfFeature(featureName)) return body;
    }
    std::string name = jsonTextOf(params, "target");
    if (name.empty()) name = referencedObjectName(jsonTextOf(params, "edge"));
    return name.empty() ? nullptr : document.findAs<GeometryObject>(name);
}

/// How far the face reaches from the line, in its own plane: the largest distance of its vertices.
double reachFrom(const TopoDS_Face& face, const gp_Lin& line)
{
    double reach = 0.0;
    for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
        reach = std::max(reach, line.Distance(BRep_Tool::Pnt(TopoDS::Vertex(it.Current()))));
    }
    return reach;
}

/// A point of the cross-section: x out of the edge face, y toward the bend.
gp_Pnt at(const FlangeSetup& setup, double x, double y, double along = 0.0)
{
    return setup.origin.Translated(gp_Vec(setup.out) * x + gp_Vec(setup.up) * y +
                                   gp_Vec(setup.along) * along);
}

struct CrossSection {
    gp_Pnt innerStart, innerMid, innerEnd, outerStart, outerMid, outerEnd, innerTip, outerTip;
    gp_Dir wall;
};

CrossSection crossSection(const FlangeSetup& s)
{
    const double angle = s.angle * std::numbers::pi / 180.0;
    const double r = s.radius;
    const double t = s.thickness;
    const auto onCircle = [&](double radius, double turn) {
        const double a = -std::numbers::pi / 2.0 + turn;
        return at(s, radius * std::cos(a), r + radius * std::sin(a), s.offsetStart);
    };
    CrossSection c;
    c.innerStart = onCircle(r, 0.0);
    c.innerMid = onCircle(r, angle / 2.0);
    c.innerEnd = onCircle(r, angle);
    c.outerStart = onCircle(r + t, 0.0);
    c.outerMid = onCircle(r + t, angle / 2.0);
    c.outerEnd = onCircle(r + t, angle);
    c.wall = gp_Dir(gp_Vec(s.out) * std::cos(angle) + gp_Vec(s.up) * std::sin(angle));
    c.innerTip = c.innerEnd.Translated(gp_Vec(c.wall) * s.length);
    c.outerTip = c.outerEnd.Translated(gp_Vec(c.wall) * s.length);
    return c;
}

/// A named piece of a cross-section's outline.
struct NamedPiece {
    TopoDS_Edge edge;
    std::string name;
};

geometry::NamedShape sweptSection(std::vector<NamedPiece> pieces, const gp_Vec& sweep,
                                  const std::string& featureName, geometry::NameMemory* memory)
{
    BRepBuilderAPI_MakeWire wire;
    for (NamedPiece& piece : pieces) {
        wire.Add(piece.edge);
        piece.edge = wire.Edge();  // the wire may have given it shared vertices
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    BRepPrimAPI_MakePrism prism(face, sweep);
    geometry::NamedShape tool;
    tool.shape = prism.Shape();
    for (const NamedPiece& piece : pieces) {
        for (const TopoDS_Shape& made : prism.Generated(piece.edge)) {
            tool.names.addName(made, featureName + piece.name, {});
        }
    }
    tool.names.addName(prism.FirstShape(), featureName + ".start", {});
    tool.names.addName(prism.LastShape(), featureName + ".end", {});
    tool.names.reset(tool.shape, memory);
    return tool;
}

TopoDS_Edge segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}
TopoDS_Edge arc(const gp_Pnt& a, const gp_Pnt& m, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(a, m, b).Value()).Edge();
}

/// The slot beside the flange's end at `along` (mm from the edge's start), running away from the
/// flange by `sense` (+1 toward the edge's end).
TopoDS_Shape reliefSlot(const FlangeSetup& s, double along, double sense)
{
    const double w = s.reliefSizes.width;
    const double d = s.reliefSizes.depth;
    const double eps = 0.01 * s.thickness + 1e-4;
    const double a0 = sense > 0 ? along : along - w;
    const double a1 = a0 + w;
    BRepBuilderAPI_MakeWire wire;
    if (s.relief == "round" && d > w / 2.0) {
        const double x = -d + w / 2.0;
        wire.Add(segment(at(s, eps, eps, a0), at(s, x, eps, a0)));
        wire.Add(arc(at(s, x, eps, a0), at(s, -d, eps, (a0 + a1) / 2.0), at(s, x, eps, a1)));
        wire.Add(segment(at(s, x, eps, a1), at(s, eps, eps, a1)));
    } else {
        wire.Add(segment(at(s, eps, eps, a0), at(s, -d, eps, a0)));
        wire.Add(segment(at(s, -d, eps, a0), at(s, -d, eps, a1)));
        wire.Add(segment(at(s, -d, eps, a1), at(s, eps, eps, a1)));
    }
    wire.Add(segment(at(s, eps, eps, a1), at(s, eps, eps, a0)));
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    return BRepPrimAPI_MakePrism(face, gp_Vec(s.up) * -(s.thickness + 2.0 * eps)).Shape();
}

Result<FlangeSetup> readSetup(const Document& document, const Json& params, const geometry::NamedShape& body,
                              bool isHem, const std::string& featureName)
{
    if (body.shape.IsNull()) return Error{"There's no sheet to add it to."};
    const std::string edgeText = jsonTextOf(params, "edge");
    if (edgeText.empty()) return Error{"Pick the straight edge to add it on."};
    const std::size_t slash = edgeText.find('/');
    const std::string element =
        slash == std::string::npos ? edgeText
                                   : std::string(trimReference(std::string_view(edgeText).substr(slash + 1)));
    const TopoDS_Shape found = body.names.element(element);
    if (found.IsNull() || found.ShapeType() != TopAbs_EDGE)
        return Error{quoted(edgeText) + " isn't an edge of the body."};
    const TopoDS_Edge edge = TopoDS::Edge(found);
    const BRepAdaptor_Curve curve(edge);
    if (curve.GetType() != GeomAbs_Line) return Error{quoted(edgeText) + " isn't a straight edge."};

    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<TopoDS_Face> faces;
    if (edgeFaces.Contains(edge)) {
        for (const TopoDS_Shape& face : edgeFaces.FindFromKey(edge)) faces.push_back(TopoDS::Face(face));
    }
    if (faces.size() != 2 || !geometry::planarFaceNormal(faces[0]) || !geometry::planarFaceNormal(faces[1])) {
        return Error{quoted(edgeText) + " must lie between two flat faces of the sheet."};
    }
    const gp_Pnt start = BRep_Tool::Pnt(TopExp::FirstVertex(edge, true));
    const gp_Pnt end = BRep_Tool::Pnt(TopExp::LastVertex(edge, true));
    FlangeSetup s;
    s.edgeLength = start.Distance(end);
    if (s.edgeLength < 1e-6) return Error{quoted(edgeText) + " has no length."};
    s.along = gp_Dir(gp_Vec(start, end));
    const gp_Lin line(start, s.along);
    const bool firstIsEdgeFace = reachFrom(faces[0], line) < reachFrom(faces[1], line);
    const TopoDS_Face& edgeFace = firstIsEdgeFace ? faces[0] : faces[1];
    const TopoDS_Face& sheetFace = firstIsEdgeFace ? faces[1] : faces[0];
    s.out = *geometry::planarFaceNormal(edgeFace);
    const gp_Dir sheetNormal = *geometry::planarFaceNormal(sheetFace);
    if (std::abs(s.out.Dot(sheetNormal)) > 1e-6) {
        return Error{"The sheet's edge face at " + quoted(edgeText) + " must be square to the sheet."};
    }

    const GeometryObject* owner = ownerBody(document, params, featureName);
    const std::optional<SheetRules> rules =
        owner != nullptr ? sheetRulesOfBody(document, *owner, featureName) : std::optional<SheetRules>();
    const Result<double> thickness = sizeParam(params, "thickness", 0.0, "The sheet's thickness");
    if (!thickness) return Error{thickness.error()};
    s.thickness = *thickness;
    if (!(s.thickness > 1e-9) && rules) s.thickness = rules->thickness;
    if (!(s.thickness > 1e-9)) {
        const std::optional<Across> across = measureAcross(body.shape, sheetFace);
        if (!across || !across->parallel) return Error{"The body isn't a sheet at " + quoted(edgeText) + "."};
        s.thickness = across->distance;
    }

    if (isHem) {
        const Result<double> gap = sizeParam(params, "gap", 0.0, "The gap");
        if (!gap) return Error{gap.error()};
        s.radius = std::max(*gap, 0.02) / 2.0;
        s.angle = 180.0;
        const Result<double> length = sizeParam(params, "length", 10.0, "The length");
        if (!length) return Error{length.error()};
        s.length = *length;
    } else {
        const Result<double> radius = sizeParam(params, "bend_radius", 0.0, "The bend radius");
        if (!radius) return Error{radius.error()};
        s.radius =
            *radius > 1e-9 ? *radius : (rules && rules->bendRadius > 1e-9 ? rules->bendRadius : s.thickness);
        const Result<double> angle = numberParam(params, "angle", 90.0, "The angle");
        if (!angle) return Error{angle.error()};
        if (!(*angle > 0.0 && *angle <= 180.0))
            return Error{"The angle must be more than 0 and at most 180 degrees."};
        s.angle = *angle;
        const Result<double> length = sizeParam(params, "length", 20.0, "The length");
        if (!length) return Error{length.error()};
        s.length = *length;
    }
    for (auto [key, value] :
         {std::pair{"offset_start", &s.offsetStart}, std::pair{"offset_end", &s.offsetEnd}}) {
        const Result<double> offset = sizeParam(params, key, 0.0, "The offset");
        if (!offset) return Error{offset.error()};
        *value = *offset;
    }
    if (s.edgeLength - s.offsetStart - s.offsetEnd < 1e-6)
        return Error{"The offsets leave nothing of the edge."};
    const Result<std::string> relief = textParam(params, "relief");
    if (!relief) return Error{relief.error()};
    s.relief = relief->empty() ? "rectangular" : *relief;
    if (s.relief != "rectangular" && s.relief != "round" && s.relief != "none") {
        return Error{"The relief is rectangular, round or none, not " + quoted(*relief) + "."};
    }
    const double factor = owner != nullptr ? materialReliefFactor(document, *owner) : 1.0;
    const Result<double> width = sizeParam(params, "relief_width", 0.0, "The relief width");
    if (!width) return Error{width.error()};
    s.reliefSizes.width = *width > 1e-9 ? *width : factor * s.thickness;
    const Result<double> depth = sizeParam(params, "relief_depth", 0.0, "The relief depth");
    if (!depth) return Error{depth.error()};
    s.reliefSizes.depth = *depth > 1e-9 ? *depth : s.thickness + s.radius + s.reliefSizes.width / 2.0;

    const Result<bool> flip = flagParam(params, "flip", false);
    if (!flip) return Error{flip.error()};
    // The bend's inside face: the face the edge is on, or the one across the sheet when flipped.
    s.up = *flip ? sheetNormal.Reversed() : sheetNormal;
    s.origin = *flip ? start.Translated(gp_Vec(sheetNormal) * -s.thickness) : start;
    return s;
}

}  // namespace

Result<FlangeSetup> flangeSetup(const Document& document, const Json& params,
                                const geometry::NamedShape& body, bool isHem, const std::string& featureName)
{
    return geometry::guardKernel<FlangeSetup>("The flange couldn't be set up: ", [&]() {
        return readSetup(document, params, body, isHem, featureName);
    });
}

Result<geometry::NamedShape> buildFlange(const FlangeSetup& s, const geometry::NamedShape& before,
                                         const std::string& featureName,
                                         const geometry::NameMemorySource& memories)
{
    Result<geometry::NamedShape> tool = geometry::guardKernel<geometry::NamedShape>(
        "The flange couldn't be built: ", [&]() -> Result<geometry::NamedShape> {
            const CrossSection c = crossSection(s);
            std::vector<NamedPiece> pieces;
            if (s.radius > 1e-7) pieces.push_back({arc(c.innerStart, c.innerMid, c.innerEnd), ".bend"});
            if (s.length > 1e-7) {
                pieces.push_back({segment(c.innerEnd, c.innerTip), ".wall"});
                pieces.push_back({segment(c.innerTip, c.outerTip), ".tip"});
                pieces.push_back({segment(c.outerTip, c.outerEnd), ".wall.outside"});
            } else {
                pieces.push_back({segment(c.innerEnd, c.outerEnd), ".tip"});
            }
            pieces.push_back({arc(c.outerEnd, c.outerMid, c.outerStart), ".bend.outside"});
            pieces.push_back({segment(c.outerStart, c.innerStart), ".joint"});
            const double run = s.edgeLength - s.offsetStart - s.offsetEnd;
            return sweptSection(pieces, gp_Vec(s.along) * run, featureName,
                                geometry::memoryOf(memories, "profile"));
        });
    if (!tool) return tool;
    Result<geometry::NamedShape> joined = geometry::combineWithBody(
        before, *tool, geometry::CombineOperation::Join, geometry::memoryOf(memories, "combine"));
    if (!joined || s.relief == "none") return joined;

    std::vector<TopoDS_Shape> slots;
    const Result<bool> made =
        geometry::guardKernel<bool>("The relief couldn't be built: ", [&]() -> Result<bool> {
            if (s.offsetStart > 1e-9) slots.push_back(reliefSlot(s, s.offsetStart, -1.0));
            if (s.offsetEnd > 1e-9) slots.push_back(reliefSlot(s, s.edgeLength - s.offsetEnd, 1.0));
            return true;
        });
    if (!made) return Error{made.error()};
    if (slots.empty()) return joined;
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& slot : slots) builder.Add(compound, slot);
    geometry::NamedShape cutter;
    cutter.shape = compound;
    for (TopExp_Explorer it(compound, TopAbs_FACE); it.More(); it.Next()) {
        cutter.names.addName(it.Current(), featureName + ".relief", {});
    }
    cutter.names.reset(compound);
    return geometry::combineWithBody(*joined, cutter, geometry::CombineOperation::Cut,
                                     geometry::memoryOf(memories, "relief"));
}

}  // namespace sheet

Result<ReliefSizes> sheetReliefDefaults(const Document& document, const Json& params,
                                        const geometry::NamedShape& body, bool isHem)
{
    Json automatic = params.is_object() ? params : Json::object();
    automatic.erase("relief_width");
    automatic.erase("relief_depth");
    const Result<sheet::FlangeSetup> setup = sheet::flangeSetup(document, automatic, body, isHem, {});
    if (!setup) return Error{setup.error()};
    return setup->reliefSizes;
}

Result<LengthHandle> edgeFlangeLengthHandle(const Document& document, const Json& params,
                                            const geometry::NamedShape& body)
{
    const Result<sheet::FlangeSetup> setup = sheet::flangeSetup(document, params, body, false, {});
    if (!setup) return Error{setup.error()};
    const sheet::CrossSection c = sheet::crossSection(*setup);
    const double middle = (setup->edgeLength - setup->offsetStart - setup->offsetEnd) / 2.0;
    gp_Pnt point((c.innerTip.XYZ() + c.outerTip.XYZ()) / 2.0);
    point.Translate(gp_Vec(setup->along) * middle);
    return LengthHandle{point, c.wall};
}

}  // namespace cad
