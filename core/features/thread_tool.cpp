// Sweeping a thread's groove profile along a helix drawn as a straight line in the parameter
// plane of a cylinder, and the positive-volume normalisation of new solids.
#include "core/features/thread_tool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <ShapeUpgrade_ShapeDivideArea.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pnt2d.hxx>

#include "core/base/kernel_error.h"
#include "core/features/deadline.h"

namespace cad::geometry {
namespace {

constexpr double kZeroLength = 1e-7;
constexpr double kZeroWidth = 1e-9;

}  // namespace

Result<TopoDS_Shape> threadTool(const gp_Ax1& axis, double length, double pitch, double openRadius,
                                double deepRadius, double flat)
{
    if (!(pitch > kZeroLength) || !(length > kZeroLength)) {
        return Error{"A thread needs a pitch and a length."};
    }
    if (!(length / pitch <= kMaxThreadTurns)) {
        return Error{"A modelled thread can have at most 1000 turns; make it cosmetic."};
    }
    const double deepWidth = std::max(flat, 0.0);
    const double openWidth =
        2.0 * std::tan(std::numbers::pi / 6.0) * std::abs(deepRadius - openRadius) + deepWidth;
    if (!(pitch > openWidth)) {
        return Error{"The thread's profile is too deep for its pitch."};
    }
    return guardKernel<TopoDS_Shape>("The thread couldn't be built: ", [&] {
        return sweepThread(axis, length, pitch, openRadius, deepRadius, openWidth, deepWidth);
    });
}

Result<TopoDS_Shape> sweepThread(const gp_Ax1& axis, double length, double pitch, double openRadius,
                                 double deepRadius, double openWidth, double deepWidth)
{
    const gp_Pnt origin = axis.Location();
    const gp_Dir along = axis.Direction();
    const gp_Ax3 frame(origin, along);
    const gp_Vec x(frame.XDirection());
    const gp_Vec v(along);

    // The helix: a straight line in the cylinder's (angle, height) plane rising one pitch a turn.
    const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(frame, openRadius);
    const double turn = 2.0 * std::numbers::pi;
    const gp_Lin2d line(gp_Pnt2d(0.0, 0.0), gp_Dir2d(turn, pitch));
    const Handle(Geom2d_TrimmedCurve) segment =
        GCE2d_MakeSegment(line, 0.0, (length / pitch) * std::hypot(turn, pitch)).Value();
    TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(segment, cylinder).Edge();
    BRepLib::BuildCurves3d(helix);
    const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();

    BRepBuilderAPI_MakePolygon profile;
    profile.Add(gp_Pnt(origin.XYZ() + (openRadius * x - (openWidth / 2.0) * v).XYZ()));
    profile.Add(gp_Pnt(origin.XYZ() + (openRadius * x + (openWidth / 2.0) * v).XYZ()));
    profile.Add(gp_Pnt(origin.XYZ() + (deepRadius * x + (deepWidth / 2.0) * v).XYZ()));
    if (deepWidth > kZeroWidth) {
        profile.Add(gp_Pnt(origin.XYZ() + (deepRadius * x - (deepWidth / 2.0) * v).XYZ()));
    }
    profile.Close();

    BRepOffsetAPI_MakePipeShell sweep(spine);
    sweep.SetMode(along);
    sweep.Add(profile.Wire(), Standard_False, Standard_False);
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    if (!buildBefore(sweep, *deadline)) {
        return Error{"The thread took too long to build: try a shorter thread or a coarser pitch."};
    }
    if (!sweep.IsDone() || !sweep.MakeSolid()) {
        return Error{"The thread couldn't be swept."};
    }
    TopoDS_Shape solid = sweep.Shape();

    ShapeUpgrade_ShapeDivideArea divide(solid);
    divide.MaxArea() = std::max(openRadius, deepRadius) * turn * pitch;
    divide.Perform();
    const TopoDS_Shape divided = divide.Result();
    return withPositiveVolume(divided.IsNull() ? solid : divided);
}

TopoDS_Shape withPositiveVolume(TopoDS_Shape shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    if (properties.Mass() < 0.0) {
        shape.Reverse();
    }
    return shape;
}

}  // namespace cad::geometry
