// Building the display shape of a fitted primitive, with its numbers checked first and the
// kernel's refusals turned into no shape.
#include "app/rendering/fit_display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"

namespace cad::ui {
namespace {

bool finite(const scan::Fit& fit)
{
    for (const double value : {fit.origin[0], fit.origin[1], fit.origin[2], fit.axis[0], fit.axis[1],
                               fit.axis[2], fit.radius, fit.angle, fit.rms, fit.extent[0], fit.extent[1],
                               fit.frame[0], fit.frame[1], fit.frame[2], fit.half[0], fit.half[1]}) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

gp_Vec vec(const std::array<double, 3>& v)
{
    return gp_Vec(v[0], v[1], v[2]);
}

/// A direction perpendicular to `axis` from `wanted`, or from world X (world Y when the axis is
/// close to X) when `wanted` is too short or along the axis.
gp_Dir perpendicularX(const gp_Dir& axis, const gp_Vec& wanted)
{
    gp_Vec x = wanted - axis.XYZ() * wanted.Dot(gp_Vec(axis));
    if (wanted.Magnitude() > 0.5 && x.Magnitude() > 1e-9) return gp_Dir(x);
    const gp_Vec world = std::abs(axis.X()) > 0.9 ? gp_Vec(0, 1, 0) : gp_Vec(1, 0, 0);
    return gp_Dir(world - axis.XYZ() * world.Dot(gp_Vec(axis)));
}

TopoDS_Shape planeShape(const scan::Fit& fit, const gp_Dir& axis)
{
    const gp_Pnt origin(fit.origin[0], fit.origin[1], fit.origin[2]);
    if (fit.half[0] > 0.0 && fit.half[1] > 0.0 && vec(fit.frame).Magnitude() > 0.5) {
        const gp_Pnt raised = origin.Translated(gp_Vec(axis) * std::max(0.01, 4.0 * fit.rms));
        const double u = std::max(2.0, 1.08 * fit.half[0]);
        const double v = std::max(2.0, 1.08 * fit.half[1]);
        return BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(raised, axis, perpendicularX(axis, vec(fit.frame)))), -u,
                                       u, -v, v)
            .Shape();
    }
    const double s = std::max(5.0, fit.extent[1]);
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(origin, axis, perpendicularX(axis, gp_Vec()))), -s, s, -s, s)
        .Shape();
}

TopoDS_Shape primitiveShape(const scan::Fit& fit)
{
    if (!finite(fit)) return {};
    const gp_Vec axisVector = vec(fit.axis);
    if (axisVector.Magnitude() < 1e-12) return {};
    const gp_Dir axis(axisVector);
    const gp_Pnt origin(fit.origin[0], fit.origin[1], fit.origin[2]);
    TopoDS_Compound compound;
    TopoDS_Builder builder;
    builder.MakeCompound(compound);
    switch (static_cast<scan::FitKind>(fit.kind)) {
        case scan::FitKind::Plane:
            builder.Add(compound, planeShape(fit, axis));
            break;
        case scan::FitKind::Cylinder: {
            if (!(fit.radius > 0.0)) return {};
            const gp_Pnt base = origin.Translated(gp_Vec(axis) * fit.extent[0]);
            const double height = std::max(0.001, fit.extent[1] - fit.extent[0]);
            const double reach = 0.15 * height + 2.0;
            builder.Add(compound, BRepPrimAPI_MakeCylinder(gp_Ax2(base, axis), fit.radius, height).Face());
            builder.Add(compound, BRepBuilderAPI_MakeEdge(base.Translated(gp_Vec(axis) * -reach),
                                                          base.Translated(gp_Vec(axis) * (height + reach)))
                                      .Edge());
            break;
        }
        case scan::FitKind::Cone: {
            if (!(fit.angle > 0.0 && fit.angle < 0.5 * std::numbers::pi)) return {};
            const double a0 = std::max(0.0, fit.extent[0]);
            const double a1 = std::max(a0 + 0.001, fit.extent[1]);
            const double t = std::tan(fit.angle);
            if (!std::isfinite(a1 * t)) return {};
            builder.Add(compound, BRepPrimAPI_MakeCone(gp_Ax2(origin.Translated(gp_Vec(axis) * a0), axis),
                                                       a0 * t, a1 * t, a1 - a0)
                                      .Face());
            builder.Add(
                compound,
                BRepBuilderAPI_MakeEdge(origin, origin.Translated(gp_Vec(axis) * (1.15 * a1 + 2.0))).Edge());
            break;
        }
        case scan::FitKind::Sphere:
            if (!(fit.radius > 0.0)) return {};
            builder.Add(compound, BRepPrimAPI_MakeSphere(origin, fit.radius).Shape());
            builder.Add(compound, BRepBuilderAPI_MakeVertex(origin).Vertex());
            break;
        default:
            return {};
    }
    return compound;
}

}  // namespace

TopoDS_Shape fitPrimitiveShape(const scan::Fit& fit)
{
    return geometry::withKernelGuard([&] { return primitiveShape(fit); },
                                     [](const std::string&) { return TopoDS_Shape(); });
}

}  // namespace cad::ui
