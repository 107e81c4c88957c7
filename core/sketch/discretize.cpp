// Discretisation of sketch entities into polylines.
#include "core/sketch/discretize.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS.hxx>

#include "core/base/kernel_error.h"
#include "core/sketch/overloaded.h"
#include "core/sketch/spline_curve.h"
#include "core/sketch/text_outlines.h"

namespace cad::sketch {

namespace {

/// The deflection every sampler works with: at least 1e-6 mm, also for NaN.
double deflectionFloor(double deflection)
{
    return deflection > 1e-6 ? deflection : 1e-6;
}

/// The points of the kernel's quasi-uniform sampling, or an empty polyline when it fails.
template <class Adaptor>
Polyline sampleCurve(const Adaptor& curve, double deflection)
{
    Polyline out;
    geometry::withKernelGuard(
        [&] {
            GCPnts_QuasiUniformDeflection sampler(curve, deflection, GeomAbs_C1);
            if (!sampler.IsDone()) {
                return;
            }
            out.reserve(static_cast<std::size_t>(sampler.NbPoints()));
            for (int i = 1; i <= sampler.NbPoints(); ++i) {
                const gp_Pnt p = sampler.Value(i);
                out.emplace_back(p.X(), p.Y());
            }
        },
        [&](const std::string&) { out.clear(); });
    return out;
}

Polyline splinePolyline(const Spline& spline, double d)
{
    const Handle(Geom2d_BSplineCurve) curve = splineCurve(spline);
    if (curve.IsNull()) {
        return splinePoints(spline);
    }
    return sampleCurve(Geom2dAdaptor_Curve(curve), d);
}

Polyline slotPolyline(const Slot& slot, double d)
{
    if (slot.start.Distance(slot.end) <= kZeroLength) {
        return {slot.start, slot.end};
    }
    const SlotOutline o = slotOutline(slot);
    Polyline out{o.corners[0]};
    appendArcPoints(out, slot.end, o.halfWidth, o.angle, -180.0, d);
    appendArcPoints(out, slot.start, o.halfWidth, o.angle + 180.0, -180.0, d);
    out.push_back(o.corners[0]);
    return out;
}

}  // namespace

void appendArcPoints(Polyline& polyline, const gp_Pnt2d& center, double radius, double startAngle,
                     double sweepAngle, double deflection)
{
    const double ratio = std::clamp(deflectionFloor(deflection) / std::max(radius, 1e-9), 1e-6, 1.0);
    const double step = toDegrees(2.0 * std::acos(1.0 - ratio));
    // Written so that a NaN or infinite sweep still gives a chord count inside the clamp.
    const double chords = std::ceil(std::abs(sweepAngle) / std::max(step, 0.5));
    const int n = chords >= 4.0 ? (chords <= 720.0 ? static_cast<int>(chords) : 720) : 4;
    polyline.reserve(polyline.size() + static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double phi = toRadians(startAngle + i * sweepAngle / n);
        polyline.emplace_back(center.X() + radius * std::cos(phi), center.Y() + radius * std::sin(phi));
    }
}

std::vector<Polyline> edgePolylines(const std::vector<TopoDS_Shape>& edges, double deflection)
{
    const double d = deflectionFloor(deflection);
    std::vector<Polyline> out;
    for (const TopoDS_Shape& piece : edges) {
        if (piece.IsNull() || piece.ShapeType() != TopAbs_EDGE) {
            continue;
        }
        // An edge without a curve gives an empty polyline.
        Polyline polyline =
            geometry::withKernelGuard([&] { return sampleCurve(BRepAdaptor_Curve(TopoDS::Edge(piece)), d); },
                                      [](const std::string&) { return Polyline{}; });
        if (polyline.size() >= 2) {
            out.push_back(std::move(polyline));
        }
    }
    return out;
}

std::vector<Polyline> discretize(const Geometry& geometry, double deflection)
{
    const double d = deflectionFloor(deflection);
    return std::visit(Overloaded{
                          [](const Line& g) {
                              return std::vector<Polyline>{{g.start, g.end}};
                          },
                          [d](const Circle& g) {
                              Polyline out;
                              appendArcPoints(out, g.center, g.radius, 0.0, 360.0, d);
                              return std::vector<Polyline>{std::move(out)};
                          },
                          [](const Rectangle& g) {
                              const auto c = g.corners();
                              return std::vector<Polyline>{{c[0], c[1], c[2], c[3], c[0]}};
                          },
                          [](const Point& g) { return std::vector<Polyline>{{g.position}}; },
                          [d](const Arc& g) {
                              Polyline out;
                              appendArcPoints(out, g.center, g.radius, g.startAngle, g.sweepAngle, d);
                              return std::vector<Polyline>{std::move(out)};
                          },
                          [](const Polygon& g) {
                              Polyline out = g.corners();
                              if (!out.empty()) {
                                  out.push_back(out.front());
                              }
                              return std::vector<Polyline>{std::move(out)};
                          },
                          [d](const Spline& g) { return std::vector<Polyline>{splinePolyline(g, d)}; },
                          [d](const Slot& g) { return std::vector<Polyline>{slotPolyline(g, d)}; },
                          [d](const Text& g) {
                              const Result<std::vector<TopoDS_Edge>> outlines = geometry::textOutlines(g);
                              if (!outlines.ok()) {
                                  return std::vector<Polyline>{};
                              }
                              return edgePolylines(
                                  std::vector<TopoDS_Shape>(outlines->begin(), outlines->end()), d);
                          },
                      },
                      geometry);
}

}  // namespace cad::sketch
