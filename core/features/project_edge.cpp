// Projecting an edge or vertex onto a sketch plane: exact lines, circles and arcs where the
// projection keeps their kind, samples along the curve for everything else.
#include "core/features/project_edge.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "core/base/kernel_error.h"
#include "core/sketch/sketch_plane.h"

namespace cad::geometry {
namespace {

/// Projected ends closer than this (mm) make a straight edge a point.
constexpr double kEndOnDistance = 1e-7;
/// Angle (radians) within which a circle's axis counts as parallel to the plane's normal.
constexpr double kParallelAngle = 1e-9;
/// How close (radians) the parameter range must be to 2 pi for a whole circle.
constexpr double kFullTurn = 1e-9;
/// Samples closer than this (mm) to the last kept one are dropped.
constexpr double kSampleSpacing = 1e-6;
/// 3D ends of an edge this close (mm) make it closed.
constexpr double kClosedDistance = 1e-7;
constexpr int kMinSamples = 8;
constexpr int kMaxSamples = 48;

const char* const kEndOn = "The edge is seen end-on: it projects to a point.";

/// 8 + floor(length / 2), clamped to 8..48 in floating point first, so no length (however
/// large, or not a number) can overflow the count.
int sampleCount(double length)
{
    const double extra = std::floor(length / 2.0);
    if (!(extra > 0.0)) {
        return kMinSamples;
    }
    if (extra >= kMaxSamples - kMinSamples) {
        return kMaxSamples;
    }
    return kMinSamples + static_cast<int>(extra);
}

double curveLength(const BRepAdaptor_Curve& curve, double u0, double u1)
{
    return withKernelGuard([&] { return GCPnts_AbscissaPoint::Length(curve, u0, u1); },
                           [&](const std::string&) { return curve.Value(u0).Distance(curve.Value(u1)); });
}

Result<sketch::Geometry> sampledSpline(const gp_Ax3& plane, const BRepAdaptor_Curve& curve, double u0,
                                       double u1)
{
    const double length = curveLength(curve, u0, u1);
    const bool closed = curve.Value(u0).Distance(curve.Value(u1)) <= kClosedDistance;
    const int n = sampleCount(length);
    const double step = (u1 - u0) / (closed ? n : n - 1);
    sketch::Spline spline;
    spline.closed = closed;
    spline.points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const gp_Pnt2d sample = sketch::toSketch(plane, curve.Value(u0 + i * step));
        if (spline.points.empty() || spline.points.back().Distance(sample) > kSampleSpacing) {
            spline.points.push_back(sample);
        }
    }
    if (spline.points.size() < 2) {
        return Error{kEndOn};
    }
    return sketch::Geometry{std::move(spline)};
}

Result<sketch::Geometry> projectEdgeCurve(const gp_Ax3& plane, const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge)) {
        return Error{"The edge has no length."};
    }
    const BRepAdaptor_Curve curve(edge);
    const double u0 = curve.FirstParameter();
    const double u1 = curve.LastParameter();
    const gp_Pnt2d p0 = sketch::toSketch(plane, curve.Value(u0));
    const gp_Pnt2d p1 = sketch::toSketch(plane, curve.Value(u1));

    if (curve.GetType() == GeomAbs_Line) {
        if (p0.Distance(p1) <= kEndOnDistance) {
            return Error{kEndOn};
        }
        return sketch::Geometry{sketch::Line{p0, p1}};
    }
    if (curve.GetType() == GeomAbs_Circle) {
        const gp_Circ circle = curve.Circle();
        const gp_Dir& axis = circle.Axis().Direction();
        const double angle = axis.Angle(plane.Direction());
        if (angle <= kParallelAngle || angle >= std::numbers::pi - kParallelAngle) {
            const gp_Pnt2d centre = sketch::toSketch(plane, circle.Location());
            const double radius = circle.Radius();
            if (std::abs(u1 - u0 - 2.0 * std::numbers::pi) < kFullTurn) {
                return sketch::Geometry{sketch::Circle{centre, radius}};
            }
            const double sign = axis.Dot(plane.Direction()) > 0.0 ? 1.0 : -1.0;
            sketch::Arc arc;
            arc.center = centre;
            arc.radius = radius;
            arc.startAngle = sketch::toDegrees(std::atan2(p0.Y() - centre.Y(), p0.X() - centre.X()));
            arc.sweepAngle = sign * sketch::toDegrees(u1 - u0);
            return sketch::Geometry{arc};
        }
    }
    return sampledSpline(plane, curve, u0, u1);
}

}  // namespace

Result<sketch::Geometry> projectEdge(const gp_Ax3& plane, const TopoDS_Shape& shape)
{
    if (shape.IsNull()) {
        return Error{"Nothing to project."};
    }
    return guardKernel<sketch::Geometry>("The projection failed: ", [&]() -> Result<sketch::Geometry> {
        if (shape.ShapeType() == TopAbs_VERTEX) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(shape));
            return sketch::Geometry{sketch::Point{sketch::toSketch(plane, point)}};
        }
        if (shape.ShapeType() != TopAbs_EDGE) {
            return Error{"Only edges and points can be projected one at a time."};
        }
        return projectEdgeCurve(plane, TopoDS::Edge(shape));
    });
}

}  // namespace cad::geometry
