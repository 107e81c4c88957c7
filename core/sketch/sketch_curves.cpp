// Kernel curves of sketch entities, their crossings with a bounding-box prefilter, and the
// distance and angle measures of trim and extend.
#include "core/sketch/sketch_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax2d.hxx>

#include "core/base/kernel_error.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/named_points.h"
#include "core/sketch/spline_curve.h"

namespace cad::sketch {

namespace {

bool finite(const gp_Pnt2d& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y());
}

/// The chords of the entity's pick polylines, each a curve of the whole entity.
void polylineCurves(const Entity& entity, double deflection, std::vector<SketchCurve>& out)
{
    for (const PickSegment& segment : entitySegments(entity, deflection)) {
        for (std::size_t i = 1; i < segment.points.size(); ++i) {
            addSketchCurve(out, entity.name, "", segmentCurve(segment.points[i - 1], segment.points[i]));
        }
    }
}

void appendCurves(const Entity& entity, std::vector<SketchCurve>& out)
{
    const Geometry& g = entity.geometry;
    if (const auto* line = std::get_if<Line>(&g)) {
        addSketchCurve(out, entity.name, "", segmentCurve(line->start, line->end));
    } else if (const auto* circle = std::get_if<Circle>(&g)) {
        addSketchCurve(out, entity.name, "", circleCurve(circle->center, circle->radius));
    } else if (const auto* rectangle = std::get_if<Rectangle>(&g)) {
        const auto c = rectangle->corners();
        addSketchCurve(out, entity.name, "bottom", segmentCurve(c[0], c[1]));
        addSketchCurve(out, entity.name, "right", segmentCurve(c[1], c[2]));
        addSketchCurve(out, entity.name, "top", segmentCurve(c[3], c[2]));
        addSketchCurve(out, entity.name, "left", segmentCurve(c[0], c[3]));
    } else if (const auto* arc = std::get_if<Arc>(&g)) {
        addSketchCurve(out, entity.name, "", arcCurve(*arc));
    } else if (const auto* polygon = std::get_if<Polygon>(&g)) {
        const std::vector<gp_Pnt2d> corners = polygon->corners();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            addSketchCurve(out, entity.name, "edge" + std::to_string(i),
                           segmentCurve(corners[i], corners[(i + 1) % corners.size()]));
        }
    } else if (std::holds_alternative<Spline>(g)) {
        polylineCurves(entity, 0.02, out);
    } else if (std::holds_alternative<Slot>(g)) {
        polylineCurves(entity, 0.05, out);
    }
}

void addPoint(Bnd_Box2d& box, const gp_Pnt2d& p)
{
    box.Add(p);
}

/// A box that holds every curve of the entity (loosely), or nothing when none can be given
/// cheaply; then the entity is always intersected.
std::optional<Bnd_Box2d> entityBounds(const Entity& entity)
{
    Bnd_Box2d box;
    const auto around = [&box](const gp_Pnt2d& c, double r) {
        addPoint(box, gp_Pnt2d(c.X() - std::abs(r), c.Y() - std::abs(r)));
        addPoint(box, gp_Pnt2d(c.X() + std::abs(r), c.Y() + std::abs(r)));
    };
    const Geometry& g = entity.geometry;
    if (const auto* line = std::get_if<Line>(&g)) {
        addPoint(box, line->start);
        addPoint(box, line->end);
    } else if (const auto* circle = std::get_if<Circle>(&g)) {
        around(circle->center, circle->radius);
    } else if (const auto* arc = std::get_if<Arc>(&g)) {
        around(arc->center, arc->radius);
    } else if (const auto* polygon = std::get_if<Polygon>(&g)) {
        around(polygon->center, polygon->radius);
    } else if (const auto* rectangle = std::get_if<Rectangle>(&g)) {
        for (const gp_Pnt2d& c : rectangle->corners()) {
            addPoint(box, c);
        }
    } else if (const auto* slot = std::get_if<Slot>(&g)) {
        around(slot->start, slot->width / 2.0);
        around(slot->end, slot->width / 2.0);
    } else if (const auto* spline = std::get_if<Spline>(&g)) {
        // The curve lies in the hull of its poles; without a curve the pick polyline is the points.
        const Handle(Geom2d_BSplineCurve) curve = splineCurve(*spline);
        if (curve.IsNull()) {
            for (const gp_Pnt2d& p : splinePoints(*spline)) {
                addPoint(box, p);
            }
        } else {
            for (int i = 1; i <= curve->NbPoles(); ++i) {
                addPoint(box, curve->Pole(i));
            }
        }
    } else {
        return std::nullopt;
    }
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    if (box.IsVoid()) {
        return std::nullopt;
    }
    box.Get(xmin, ymin, xmax, ymax);
    if (!std::isfinite(xmin) || !std::isfinite(ymin) || !std::isfinite(xmax) || !std::isfinite(ymax)) {
        return std::nullopt;
    }
    box.Enlarge(kMeetingDistance +
                1e-12 * std::max({std::abs(xmin), std::abs(ymin), std::abs(xmax), std::abs(ymax)}));
    return box;
}

/// What a curve the kernel refuses gives.
Handle(Geom2d_Curve) noCurve(const std::string&)
{
    return nullptr;
}

/// The curve's box, or nothing when the kernel cannot give a finite one.
std::optional<Bnd_Box2d> curveBounds(const Handle(Geom2d_Curve) & curve)
{
    return geometry::withKernelGuard(
        [&]() -> std::optional<Bnd_Box2d> {
            Bnd_Box2d box;
            BndLib_Add2dCurve::Add(curve, kShortestSegment, box);
            if (box.IsVoid() || box.IsOpenXmin() || box.IsOpenXmax() || box.IsOpenYmin() ||
                box.IsOpenYmax()) {
                return std::nullopt;
            }
            box.Enlarge(kMeetingDistance);
            return box;
        },
        [](const std::string&) -> std::optional<Bnd_Box2d> { return std::nullopt; });
}

}  // namespace

void addSketchCurve(std::vector<SketchCurve>& out, const std::string& entity, const std::string& part,
                    const Handle(Geom2d_Curve) & curve)
{
    if (!curve.IsNull()) {
        out.push_back({entity, part, curve});
    }
}

void sketchCurves(const Entity& entity, std::vector<SketchCurve>& out)
{
    // Values the kernel refuses give no further curves.
    geometry::withKernelGuard([&] { appendCurves(entity, out); }, [](const std::string&) {});
}

Handle(Geom2d_Curve) segmentCurve(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    const double length = a.Distance(b);
    if (!finite(a) || !finite(b) || !(length > kShortestSegment) || !std::isfinite(length)) {
        return nullptr;
    }
    return geometry::withKernelGuard(
        [&]() -> Handle(Geom2d_Curve) {
            Handle(Geom2d_Line) carrier = new Geom2d_Line(a, gp_Dir2d(gp_Vec2d(a, b)));
            return new Geom2d_TrimmedCurve(carrier, 0.0, length);
        },
        noCurve);
}

Handle(Geom2d_Curve) circleCurve(const gp_Pnt2d& center, double radius)
{
    if (!finite(center) || !std::isfinite(radius) || !(radius > kShortestSegment)) {
        return nullptr;
    }
    return geometry::withKernelGuard(
        [&]() -> Handle(Geom2d_Curve) {
            return new Geom2d_Circle(gp_Ax2d(center, gp_Dir2d(1.0, 0.0)), radius);
        },
        noCurve);
}

Handle(Geom2d_Curve) arcCurve(const Arc& arc)
{
    const double a1 = toRadians(arc.startAngle);
    const double a2 = toRadians(arc.startAngle + arc.sweepAngle);
    if (!std::isfinite(a1) || !std::isfinite(a2) || a1 == a2) {
        return nullptr;
    }
    const Handle(Geom2d_Curve) circle = circleCurve(arc.center, arc.radius);
    if (circle.IsNull()) {
        return nullptr;
    }
    return geometry::withKernelGuard(
        [&]() -> Handle(Geom2d_Curve) {
            return new Geom2d_TrimmedCurve(circle, std::min(a1, a2), std::max(a1, a2), true, true);
        },
        noCurve);
}

std::vector<Crossing> crossings(const Handle(Geom2d_Curve) & curve, const std::vector<Entity>& entities,
                                const std::string& skip)
{
    std::vector<Crossing> out;
    if (curve.IsNull()) {
        return out;
    }
    const std::optional<Bnd_Box2d> reach = curveBounds(curve);
    std::vector<SketchCurve> curves;
    for (const Entity& entity : entities) {
        if (entity.name == skip) {
            continue;
        }
        if (reach) {
            const std::optional<Bnd_Box2d> bounds = entityBounds(entity);
            if (bounds && reach->IsOut(*bounds)) {
                continue;
            }
        }
        curves.clear();
        sketchCurves(entity, curves);
        for (const SketchCurve& other : curves) {
            // A pair the kernel fails on adds nothing; the walk goes on with the next curve.
            geometry::withKernelGuard(
                [&] {
                    Geom2dAPI_InterCurveCurve meeting(curve, other.curve, 1e-7);
                    for (int i = 1; i <= meeting.NbPoints(); ++i) {
                        out.push_back({meeting.Point(i), other.entity, other.part});
                    }
                },
                [](const std::string&) {});
        }
    }
    return out;
}

double distanceToEntity(const Entity& entity, const gp_Pnt2d& point)
{
    double best = std::numeric_limits<double>::max();
    std::vector<SketchCurve> curves;
    sketchCurves(entity, curves);
    for (const SketchCurve& c : curves) {
        // A curve the point cannot be projected onto does not count.
        geometry::withKernelGuard(
            [&] {
                Geom2dAPI_ProjectPointOnCurve projection(point, c.curve);
                if (projection.NbPoints() > 0) {
                    best = std::min(best, projection.LowerDistance());
                }
            },
            [](const std::string&) {});
    }
    return best;
}

double normalizeDegrees(double degrees)
{
    const double r = std::fmod(degrees, 360.0);
    if (r >= 0.0) {
        return r;
    }
    // A tiny negative remainder would round up to 360 itself, which is 0.
    const double up = r + 360.0;
    return up < 360.0 ? up : 0.0;
}

double angleOnArc(const Arc& arc, const gp_Pnt2d& point)
{
    const double a =
        normalizeDegrees(toDegrees(std::atan2(point.Y() - arc.center.Y(), point.X() - arc.center.X())));
    return normalizeDegrees(a - arc.startAngle);
}

bool canAttachTo(const Cut& cut, const std::vector<Entity>& entities)
{
    const Entity* entity = findEntity(entities, cut.entity);
    if (entity == nullptr) {
        return false;
    }
    const Geometry& g = entity->geometry;
    if (std::holds_alternative<Line>(g) || std::holds_alternative<Circle>(g) ||
        std::holds_alternative<Arc>(g)) {
        return cut.part.empty();
    }
    if (std::holds_alternative<Rectangle>(g) || std::holds_alternative<Polygon>(g)) {
        return !cut.part.empty();
    }
    return false;
}

}  // namespace cad::sketch
