// Thin-wall bands of closed regions and open chains, and the naming of their edges after the
// sketch curves they follow.
#include "core/features/thin_wall.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <ShapeExtend_WireData.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/features/planar_tools.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kTinyLength = 1e-7;
constexpr double kMinArea = 1e-9;
constexpr double kOnCurve = 1e-6;

constexpr const char* kTooThick = "The wall is too thick for the curves' tightest bends; make it thinner.";

double faceArea(const TopoDS_Shape& face)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props.Mass();
}

/// The walls of one closed region: grown outline less the shrunk one.
Result<std::vector<TopoDS_Face>> regionWall(const TopoDS_Face& region, double thickness, int side)
{
    double outer = 0.0;
    double inner = -thickness;
    if (side == kWallOutside) {
        outer = thickness;
        inner = 0.0;
    } else if (side == kWallCenter) {
        outer = thickness / 2.0;
        inner = -thickness / 2.0;
    }
    const TopoDS_Shape grown = offsetRegion(region, outer);
    if (grown.IsNull()) return Error{"The region can't be grown by that much."};
    const TopoDS_Shape shrunk = offsetRegion(region, inner);
    if (shrunk.IsNull() || facesWithArea(shrunk).empty()) return facesWithArea(grown);
    BRepAlgoAPI_Cut cut(grown, shrunk);
    if (!cut.IsDone()) return Error{"The geometry kernel could not make the wall."};
    return facesWithArea(cut.Shape());
}

/// The walls of one open chain: a band on each side that has a positive distance, fused and
/// merged into one when there are two.
Result<std::vector<TopoDS_Face>> chainWall(const gp_Ax3& plane, const TopoDS_Wire& wire, double thickness,
                                           int side)
{
    ShapeExtend_WireData data(wire, Standard_True, Standard_True);
    data.Reverse();
    const TopoDS_Wire reversed = data.Wire();
    double ahead = thickness;
    double behind = 0.0;
    if (side == kWallCenter) {
        ahead = thickness / 2.0;
        behind = thickness / 2.0;
    } else if (side == kWallOutside) {
        ahead = 0.0;
        behind = thickness;
    }
    std::vector<TopoDS_Face> collected;
    for (const auto& [spine, distance] : {std::pair{wire, ahead}, std::pair{reversed, behind}}) {
        if (!(distance > 0.0)) continue;
        const std::optional<TopoDS_Wire> offset = offsetOpenWire(plane, spine, distance);
        if (!offset) return Error{kTooThick};
        Result<std::vector<TopoDS_Face>> band = bandBetween(plane, wire, *offset);
        if (!band.ok()) return band;
        collected.insert(collected.end(), band->begin(), band->end());
    }
    if (collected.size() < 2) return collected;
    TopoDS_Shape running = collected.front();
    for (std::size_t i = 1; i < collected.size(); ++i) {
        BRepAlgoAPI_Fuse fuse(running, collected[i]);
        if (!fuse.IsDone()) return Error{"The geometry kernel could not join the wall's halves."};
        running = fuse.Shape();
    }
    ShapeUpgrade_UnifySameDomain unify(running, Standard_True, Standard_True, Standard_False);
    unify.Build();
    return facesWithArea(unify.Shape());
}

/// Each wall edge named after the nearest curve, by how far its middle lies from it.
std::vector<NamedEdge> nameWallEdges(const std::vector<TopoDS_Face>& walls,
                                     const std::vector<NamedEdge>& curves, double thickness)
{
    std::vector<NamedEdge> named;
    for (const TopoDS_Face& wall : walls) {
        for (TopExp_Explorer it(wall, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(it.Current());
            const TopoDS_Vertex middle = BRepBuilderAPI_MakeVertex(edgeMiddle(edge)).Vertex();
            const NamedEdge* nearest = nullptr;
            double best = std::numeric_limits<double>::infinity();
            for (const NamedEdge& curve : curves) {
                BRepExtrema_DistShapeShape distance(middle, curve.edge);
                if (!distance.IsDone() || !(distance.Value() < best)) continue;
                best = distance.Value();
                nearest = &curve;
            }
            if (nearest == nullptr) continue;
            std::string name = nearest->name;
            if (!(best < kOnCurve)) {
                const bool offsetBand = best > 0.49 * thickness && best < 1.01 * thickness + kOnCurve;
                name += offsetBand ? ".offset" : ".end";
            }
            named.push_back({edge, std::move(name)});
        }
    }
    return named;
}

Result<ProfileRegions> buildWalls(const gp_Ax3& plane, const ProfileRegions& regions,
                                  const std::vector<NamedEdge>& openCurves, double thickness, int side)
{
    if (!(thickness > kTinyLength)) return Error{"A thin wall needs a thickness."};
    std::vector<TopoDS_Face> walls;
    for (const TopoDS_Face& region : regions.regions) {
        Result<std::vector<TopoDS_Face>> faces = regionWall(region, thickness, side);
        if (!faces.ok()) return Error{faces.error()};
        walls.insert(walls.end(), faces->begin(), faces->end());
    }
    std::vector<TopoDS_Edge> openEdges;
    for (const NamedEdge& curve : openCurves) openEdges.push_back(curve.edge);
    for (const TopoDS_Wire& wire : connectEdges(openEdges)) {
        Result<std::vector<TopoDS_Face>> faces = chainWall(plane, wire, thickness, side);
        if (!faces.ok()) return Error{faces.error()};
        walls.insert(walls.end(), faces->begin(), faces->end());
    }
    if (walls.empty()) return Error{"There is nothing to make a wall from."};
    for (const TopoDS_Face& wall : walls) {
        if (!isValidShape(wall)) return Error{kTooThick};
    }
    std::vector<NamedEdge> curves = regions.curves;
    curves.insert(curves.end(), openCurves.begin(), openCurves.end());
    ProfileRegions result;
    result.curves = nameWallEdges(walls, curves, thickness);
    result.regions = std::move(walls);
    return result;
}

}  // namespace

Result<ProfileRegions> thinWallFaces(const gp_Ax3& plane, const ProfileRegions& regions,
                                     const std::vector<NamedEdge>& openCurves, double thickness, int side)
{
    return guardKernel<ProfileRegions>("The geometry kernel could not make the wall: ", [&] {
        return buildWalls(plane, regions, openCurves, thickness, side);
    });
}

TopoDS_Shape offsetRegion(const TopoDS_Face& face, double distance)
{
    if (!(std::abs(distance) > kTinyLength)) return face;
    BRepOffsetAPI_MakeOffset offset(face, GeomAbs_Arc, Standard_False);
    offset.Perform(distance, 0.0);
    if (!offset.IsDone() || offset.Shape().IsNull()) return {};

    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    std::vector<std::pair<double, TopoDS_Wire>> wires;
    for (TopExp_Explorer it(offset.Shape(), TopAbs_WIRE); it.More(); it.Next()) {
        const TopoDS_Wire wire = TopoDS::Wire(it.Current());
        const BRepBuilderAPI_MakeFace bounded(surface, wire, Standard_True);
        wires.push_back({bounded.IsDone() ? std::abs(faceArea(bounded.Face())) : 0.0, wire});
    }
    if (wires.empty()) return {};
    std::stable_sort(wires.begin(), wires.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });

    const BRepBuilderAPI_MakeFace outer(surface, wires.front().second, Standard_True);
    if (!outer.IsDone()) return {};
    TopoDS_Shape running = outer.Face();
    for (std::size_t i = 1; i < wires.size(); ++i) {
        const BRepBuilderAPI_MakeFace hole(surface, wires[i].second, Standard_True);
        if (!hole.IsDone()) continue;
        BRepAlgoAPI_Cut cut(running, hole.Face());
        if (cut.IsDone()) running = cut.Shape();
    }
    return running;
}

std::optional<TopoDS_Wire> offsetOpenWire(const gp_Ax3& plane, const TopoDS_Wire& wire, double distance)
{
    const TopoDS_Face unbounded = BRepBuilderAPI_MakeFace(gp_Pln(plane)).Face();
    BRepOffsetAPI_MakeOffset offset(unbounded, GeomAbs_Arc, Standard_True);
    offset.AddWire(wire);
    offset.Perform(distance, 0.0);
    if (!offset.IsDone()) return std::nullopt;
    TopExp_Explorer it(offset.Shape(), TopAbs_WIRE);
    if (!it.More()) return std::nullopt;
    return TopoDS::Wire(it.Current());
}

Result<std::vector<TopoDS_Face>> bandBetween(const gp_Ax3& plane, const TopoDS_Wire& wire,
                                             const TopoDS_Wire& offset)
{
    TopoDS_Vertex v1, v2, v3, v4;
    TopExp::Vertices(wire, v1, v2);
    TopExp::Vertices(offset, v3, v4);
    std::vector<TopoDS_Edge> tools;
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    for (const TopoDS_Wire& w : {wire, offset}) {
        builder.Add(both, w);
        for (TopExp_Explorer it(w, TopAbs_EDGE); it.More(); it.Next())
            tools.push_back(TopoDS::Edge(it.Current()));
    }
    if (!v1.IsNull() && !v2.IsNull() && !v3.IsNull() && !v4.IsNull()) {
        const gp_Pnt p1 = BRep_Tool::Pnt(v1), p2 = BRep_Tool::Pnt(v2);
        const gp_Pnt p3 = BRep_Tool::Pnt(v3), p4 = BRep_Tool::Pnt(v4);
        const bool straight = p1.Distance(p3) + p2.Distance(p4) <= p2.Distance(p3) + p1.Distance(p4);
        const std::pair<gp_Pnt, gp_Pnt> closings[] = {straight ? std::pair{p1, p3} : std::pair{p1, p4},
                                                      straight ? std::pair{p2, p4} : std::pair{p2, p3}};
        for (const auto& [a, b] : closings) {
            if (a.Distance(b) > kTinyLength) tools.push_back(BRepBuilderAPI_MakeEdge(a, b).Edge());
        }
    }
    const PlaneSheet sheet = planeSheet(plane, both);
    const std::unique_ptr<BRepAlgoAPI_Splitter> split =
        sheet.face.IsNull() ? nullptr : splitSheet(sheet.face, tools);
    if (split == nullptr) return Error{"The geometry kernel could not make the open curves' wall."};
    std::vector<TopoDS_Face> kept;
    for (TopExp_Explorer it(split->Shape(), TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face face = TopoDS::Face(it.Current());
        if (!faceContains(face, sheet.probe)) kept.push_back(face);
    }
    if (kept.empty()) return Error{"The open curves' wall doesn't close."};
    return kept;
}

std::vector<TopoDS_Face> facesWithArea(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    if (shape.IsNull()) return faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (std::abs(faceArea(it.Current())) > kMinArea) faces.push_back(TopoDS::Face(it.Current()));
    }
    return faces;
}

}  // namespace cad::geometry
