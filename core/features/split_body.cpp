// Growing split tools over their surfaces or past their edges, and the split of a body with the
// kernel's splitter, its pieces named through the splitter's history.
#include "core/features/split_body.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <GeomLib.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "core/base/kernel_error.h"
#include "core/features/remove_faces.h"

namespace cad::geometry {
namespace {

constexpr double kFaceTolerance = 1e-7;
constexpr double kSplitFuzzyValue = 1e-6;
constexpr double kInfinite = 1e100;

/// The box's diagonal with its gap added twice to each extent.
double diagonalOf(const Bnd_Box& box)
{
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    const double gap = 2.0 * box.GetGap();
    const double dx = x1 - x0 + gap;
    const double dy = y1 - y0 + gap;
    const double dz = z1 - z0 + gap;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Handle(Geom_Surface) basisSurface(const TopoDS_Face& face)
{
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) {
        surface = trimmed->BasisSurface();
    }
    return surface;
}

TopoDS_Shape faceOn(const Handle(Geom_Surface) & surface, double u0, double u1, double v0, double v1,
                    const TopoDS_Shape& otherwise)
{
    BRepBuilderAPI_MakeFace make(surface, u0, u1, v0, v1, kFaceTolerance);
    return make.IsDone() ? TopoDS_Shape(make.Face()) : otherwise;
}

/// Limits an infinite parameter range to -half..half.
void limitRange(double& low, double& high, double half)
{
    if (std::abs(low) >= kInfinite || std::abs(high) >= kInfinite) {
        low = std::max(-half, low);
        high = std::min(half, high);
    }
}

}  // namespace

TopoDS_Shape enlargeFace(const TopoDS_Shape& shape, const TopoDS_Shape& body)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return shape;
    const TopoDS_Face& face = TopoDS::Face(shape);

    Bnd_Box both;
    BRepBndLib::Add(body, both, true);
    BRepBndLib::Add(face, both, true);
    const double half = both.IsVoid() ? 10000.0 : 2.0 * diagonalOf(both) + 10.0;

    const Handle(Geom_Surface) basis = basisSurface(face);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    basis->Bounds(u0, u1, v0, v1);

    if (const auto plane = Handle(Geom_Plane)::DownCast(basis)) {
        Bnd_Box own;
        BRepBndLib::Add(face, own, true);
        gp_Pnt centre(0, 0, 0);
        if (!own.IsVoid()) {
            const gp_Pnt low = own.CornerMin();
            const gp_Pnt high = own.CornerMax();
            centre =
                gp_Pnt((low.X() + high.X()) * 0.5, (low.Y() + high.Y()) * 0.5, (low.Z() + high.Z()) * 0.5);
        }
        double uc = 0, vc = 0;
        ElSLib::PlaneParameters(plane->Pln().Position(), centre, uc, vc);
        return faceOn(plane, uc - half, uc + half, vc - half, vc + half, shape);
    }

    Handle(Geom_Surface) surface = basis;
    Handle(Geom_BoundedSurface) bounded = Handle(Geom_BoundedSurface)::DownCast(basis->Copy());
    if (!bounded.IsNull()) {
        Bnd_Box own;
        BRepBndLib::Add(body, own, true);
        const double length = own.IsVoid() ? 100.0 : diagonalOf(own) + 5.0;
        const bool closed[2] = {basis->IsUClosed() != 0, basis->IsVClosed() != 0};
        for (int direction = 0; direction < 2; ++direction) {
            if (closed[direction]) continue;
            for (const bool after : {false, true}) {
                // An end the kernel cannot extend stays as it was; the others are still tried.
                withKernelGuard(
                    [&] { GeomLib::ExtendSurfByLength(bounded, length, 1, direction == 0, after); },
                    [](const std::string&) {});
            }
        }
        surface = bounded;
        surface->Bounds(u0, u1, v0, v1);
    } else {
        limitRange(u0, u1, half);
        limitRange(v0, v1, half);
    }
    return faceOn(surface, u0, u1, v0, v1, shape);
}

TopoDS_Shape extendFace(const TopoDS_Shape& shape, double distance)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE) return shape;
    const TopoDS_Face& face = TopoDS::Face(shape);
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    gp_Pnt middle;
    gp_Vec du;
    gp_Vec dv;
    surface->D1((u0 + u1) * 0.5, (v0 + v1) * 0.5, middle, du, dv);
    const double stepU = du.Magnitude() > 1e-12 ? distance / du.Magnitude() : 0.0;
    const double stepV = dv.Magnitude() > 1e-12 ? distance / dv.Magnitude() : 0.0;
    double rangeU0 = 0, rangeU1 = 0, rangeV0 = 0, rangeV1 = 0;
    surface->Bounds(rangeU0, rangeU1, rangeV0, rangeV1);
    double nu0 = std::max(rangeU0, u0 - stepU);
    double nu1 = std::min(rangeU1, u1 + stepU);
    double nv0 = std::max(rangeV0, v0 - stepV);
    double nv1 = std::min(rangeV1, v1 + stepV);
    if (surface->IsUPeriodic() && nu1 - nu0 > surface->UPeriod()) nu1 = nu0 + surface->UPeriod();
    if (surface->IsVPeriodic() && nv1 - nv0 > surface->VPeriod()) nv1 = nv0 + surface->VPeriod();
    return faceOn(surface, nu0, nu1, nv0, nv1, shape);
}

Result<std::vector<NamedShape>> splitBody(const NamedShape& body, const TopoDS_Shape& tool, bool extend,
                                          const std::string& baseName, double distance)
{
    if (body.shape.IsNull()) return Error{"There's no body to split."};
    if (tool.IsNull()) return Error{"There's nothing to split it with."};
    return guardKernel<std::vector<NamedShape>>(
        "The split failed: ", [&]() -> Result<std::vector<NamedShape>> {
            const TopoDS_Shape face =
                !extend ? tool
                        : (distance > 0.0 ? extendFace(tool, distance) : enlargeFace(tool, body.shape));
            TopTools_ListOfShape arguments;
            arguments.Append(body.shape);
            TopTools_ListOfShape tools;
            tools.Append(face);
            BRepAlgoAPI_Splitter splitter;
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetFuzzyValue(kSplitFuzzyValue);
            splitter.Build();
            if (algorithmFailed(splitter)) return Error{"The body couldn't be split there."};
            const Handle(BRepTools_History) history = new BRepTools_History(arguments, splitter);
            std::vector<NamedShape> pieces;
            for (TopExp_Explorer it(splitter.Shape(), TopAbs_SOLID); it.More(); it.Next()) {
                pieces.push_back(nameThroughHistory(body, it.Current(), history, baseName + ".split"));
            }
            if (pieces.size() < 2) return Error{"The tool doesn't cut the body in two."};
            return pieces;
        });
}

gp_Pnt pieceCentre(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props, false, false, false);
    return props.Mass() > 0.0 ? props.CentreOfMass() : gp_Pnt(0, 0, 0);
}

std::size_t nearestPiece(const std::vector<NamedShape>& pieces, const gp_Pnt& point)
{
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const double distance = pieceCentre(pieces[i].shape).Distance(point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

}  // namespace cad::geometry
