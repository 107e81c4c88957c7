// The origin's presentations and the size rule they share.
#include "app/panels/origin_planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include <AIS_Shape.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Bnd_Box.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pln.hxx>

#include "app/rendering/looks.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

constexpr double kMinimumSize = 100.0;  // mm
constexpr double kModelFactor = 0.8;    // of the model's largest extent
constexpr double kAxisStrip = 0.05;     // of the size: the squares leave the axes free
constexpr double kPlaneTransparency = 0.9;
constexpr double kAxisWidth = 1.3;
constexpr double kOriginMarkerScale = 2.2;

struct OriginPlane {
    std::string_view name;
    std::array<double, 3> color;  // sRGB
};
constexpr std::array<OriginPlane, 3> kPlanes{{
    {"XY", {0.38, 0.52, 0.78}},
    {"XZ", {0.40, 0.66, 0.48}},
    {"YZ", {0.76, 0.44, 0.40}},
}};

struct OriginAxis {
    gp_Dir direction;
    std::array<double, 3> color;  // sRGB
};
const std::array<OriginAxis, 3> kAxes{{
    {gp_Dir(1, 0, 0), {0.86, 0.36, 0.33}},
    {gp_Dir(0, 1, 0), {0.36, 0.74, 0.42}},
    {gp_Dir(0, 0, 1), {0.38, 0.56, 0.90}},
}};
constexpr std::array<double, 3> kOriginColor{0.93, 0.95, 0.97};

Handle(AIS_Shape) planeSquare(const OriginPlane& plane, double size)
{
    const std::optional<gp_Ax3> frame = sketch::originPlane(plane.name);
    const double from = kAxisStrip * size;
    Handle(AIS_Shape) square =
        new AIS_Shape(BRepBuilderAPI_MakeFace(gp_Pln(*frame), from, size, from, size).Face());
    square->SetColor(srgbColor(plane.color));
    square->SetTransparency(kPlaneTransparency);
    return square;
}

Handle(AIS_Shape) axisLine(const OriginAxis& axis, double size)
{
    const gp_Pnt origin(0.0, 0.0, 0.0);
    Handle(AIS_Shape) line = new AIS_Shape(
        BRepBuilderAPI_MakeEdge(origin, origin.Translated(gp_Vec(axis.direction) * size)).Edge());
    line->SetColor(srgbColor(axis.color));
    line->SetWidth(kAxisWidth);
    line->SetInfiniteState(Standard_True);
    return line;
}

Handle(AIS_Shape) originMarker()
{
    Handle(AIS_Shape) marker = new AIS_Shape(BRepBuilderAPI_MakeVertex(gp_Pnt(0.0, 0.0, 0.0)).Vertex());
    marker->Attributes()->SetPointAspect(
        new Prs3d_PointAspect(Aspect_TOM_O_POINT, srgbColor(kOriginColor), kOriginMarkerScale));
    marker->SetZLayer(Graphic3d_ZLayerId_Topmost);
    marker->SetInfiniteState(Standard_True);
    return marker;
}

/// The box of one body's shape; empty when the kernel cannot bound it.
Bnd_Box shapeBox(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    geometry::withKernelGuard([&] { BRepBndLib::Add(shape, box, Standard_True); },
                              [&](const std::string&) { box.SetVoid(); });
    return box;
}

}  // namespace

double originPlaneSize(const Document& document, OriginSizeCache* cache)
{
    Bnd_Box box;
    std::unordered_map<ObjectId, OriginSizeCache::Entry> kept;
    for (const auto& object : document.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body == nullptr || !body->visible() || body->shape().shape.IsNull()) {
            continue;
        }
        const TopoDS_Shape& shape = body->shape().shape;
        if (cache == nullptr) {
            box.Add(shapeBox(shape));
            continue;
        }
        const auto found = cache->boxes.find(body->id());
        const bool known = found != cache->boxes.end() && found->second.shape.IsEqual(shape);
        const OriginSizeCache::Entry& entry =
            kept.emplace(body->id(),
                         known ? std::move(found->second) : OriginSizeCache::Entry{shape, shapeBox(shape)})
                .first->second;
        box.Add(entry.box);
    }
    if (cache != nullptr) {
        cache->boxes = std::move(kept);
    }
    if (box.IsVoid()) {
        return kMinimumSize;
    }
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double largest = std::max({xmax - xmin, ymax - ymin, zmax - zmin});
    return std::max(kMinimumSize, kModelFactor * largest);
}

std::vector<Handle(AIS_InteractiveObject)> makeOriginPlanePresentations(double size, bool withPlanes)
{
    std::vector<Handle(AIS_InteractiveObject)> presentations;
    if (!(size > 0.0) || !std::isfinite(size)) {
        return presentations;
    }
    if (withPlanes) {
        for (const OriginPlane& plane : kPlanes) {
            presentations.push_back(planeSquare(plane, size));
        }
    }
    for (const OriginAxis& axis : kAxes) {
        presentations.push_back(axisLine(axis, size));
    }
    presentations.push_back(originMarker());
    return presentations;
}

void displayOriginPlanes(const Handle(AIS_InteractiveContext) & context,
                         const std::vector<Handle(AIS_InteractiveObject)>& presentations)
{
    for (const Handle(AIS_InteractiveObject) & presentation : presentations) {
        const auto* shape = dynamic_cast<const AIS_Shape*>(presentation.get());
        const bool face = shape != nullptr && shape->Shape().ShapeType() == TopAbs_FACE;
        context->Display(presentation, face ? AIS_Shaded : AIS_WireFrame, -1, Standard_False);
    }
}

}  // namespace cad::ui
