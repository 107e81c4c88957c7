// The entity of a drawing step: lines pulled onto the axes, rectangles from a corner or the
// centre, circles, polygons, arcs through three points or about a centre, splines and slots.
#include "app/sketcher/step_geometry.h"

#include <cmath>

namespace cad::ui {
namespace {

/// A cursor angle closer than this to an axis direction is pulled onto it (degrees).
constexpr double kAxisPull = 2.0;
/// Points closer than this are one point (millimetres).
constexpr double kSamePoint = 1e-9;

double angleOf(const gp_Pnt2d& from, const gp_Pnt2d& to)
{
    return sketch::toDegrees(std::atan2(to.Y() - from.Y(), to.X() - from.X()));
}

/// The absolute typed value with the sign of `measured` (+ for 0), else `measured`.
double signedSize(const std::optional<double>& typed, double measured)
{
    if (!typed) {
        return measured;
    }
    return measured < 0.0 ? -std::abs(*typed) : std::abs(*typed);
}

/// The unit vector of an axis direction (a multiple of 90 degrees), exact.
gp_XY axisDirection(double degrees)
{
    switch (((static_cast<long>(std::lround(degrees / 90.0)) % 4) + 4) % 4) {
        case 0:
            return {1.0, 0.0};
        case 1:
            return {0.0, 1.0};
        case 2:
            return {-1.0, 0.0};
        default:
            return {0.0, -1.0};
    }
}

sketch::Line lineFrom(const StepState& state, const gp_Pnt2d& a, const gp_Pnt2d& q)
{
    const std::optional<double> typedLength = state.typedValue("length");
    const double length = typedLength ? std::abs(*typedLength) : a.Distance(q);
    if (const std::optional<double> typedAngle = state.typedValue("angle")) {
        return {a, polarPoint(a, length, *typedAngle)};
    }
    const double angle = angleOf(a, q);
    if (!state.cursorSnapped || !*state.cursorSnapped) {
        const double axis = std::round(angle / 90.0) * 90.0;
        if (std::abs(angle - axis) < kAxisPull) {
            // Along the axis to the cursor's foot on it (a typed length shortened alike), with the
            // axis taken exactly so that a cursor on the grid gives grid values.
            const gp_XY u = axisDirection(axis);
            const double along =
                typedLength ? length * std::cos(sketch::toRadians(angle - axis)) : (q.XY() - a.XY()).Dot(u);
            return {a, gp_Pnt2d(a.XY() + along * u)};
        }
    }
    if (!typedLength) {
        // The cursor itself: no round trip through the angle.
        return {a, q};
    }
    return {a, polarPoint(a, length, angle)};
}

sketch::Rectangle rectangleBetween(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return sketch::rectangleFromCorners(a, b);
}

std::optional<sketch::Geometry> arcGeometry(const StepState& state, const gp_Pnt2d& q)
{
    const gp_Pnt2d& a = state.points.back();
    if (state.points.size() == 1) {
        return sketch::Line{a, q};
    }
    const gp_Pnt2d& p0 = state.points[0];
    const gp_Pnt2d& p1 = state.points[1];
    if (std::optional<sketch::Arc> arc = sketch::circleThrough(p0, q, p1)) {
        return *arc;
    }
    return sketch::Line{p0, p1};
}

std::optional<sketch::Geometry> centerArcGeometry(const StepState& state, const gp_Pnt2d& q)
{
    const gp_Pnt2d& a = state.points.back();
    if (state.points.size() == 1) {
        const std::optional<double> typedRadius = state.typedValue("radius");
        const double radius = typedRadius ? std::abs(*typedRadius) : a.Distance(q);
        return sketch::Line{a, polarPoint(a, radius, angleOf(a, q))};
    }
    const gp_Pnt2d& center = state.points[0];
    sketch::Arc arc;
    arc.center = center;
    arc.radius = center.Distance(state.points[1]);
    arc.startAngle = angleOf(center, state.points[1]);
    arc.sweepAngle = state.typedValue("sweep").value_or(state.arcSweep);
    return arc;
}

std::optional<sketch::Geometry> splineGeometry(const StepState& state, const gp_Pnt2d& q)
{
    std::vector<gp_Pnt2d> points = state.points;
    if (q.Distance(points.back()) > kSamePoint) {
        points.push_back(q);
    }
    if (points.size() == 2) {
        return sketch::Line{points[0], points[1]};
    }
    return sketch::Spline{std::move(points), false};
}

std::optional<sketch::Geometry> slotGeometry(const StepState& state, const gp_Pnt2d& q)
{
    const gp_Pnt2d& a = state.points.back();
    if (state.points.size() == 1) {
        const std::optional<double> typedLength = state.typedValue("length");
        const double length = typedLength ? std::abs(*typedLength) : a.Distance(q);
        const double angle = state.typedValue("angle").value_or(angleOf(a, q));
        return sketch::Line{a, polarPoint(a, length, angle)};
    }
    const gp_Pnt2d& p0 = state.points[0];
    const gp_Pnt2d& p1 = state.points[1];
    double width = 0.0;
    if (const std::optional<double> typedWidth = state.typedValue("width")) {
        width = std::abs(*typedWidth);
    } else if (p0.Distance(p1) <= 0.0) {
        width = 2.0 * q.Distance(p0);
    } else {
        const gp_Vec2d axis(p0, p1);
        width = 2.0 * std::abs(sketch::cross2d(axis, gp_Vec2d(p0, q))) / axis.Magnitude();
    }
    return sketch::Slot{p0, p1, width};
}

}  // namespace

std::optional<double> StepState::typedValue(const std::string& key) const
{
    const auto found = typed.find(key);
    return found == typed.end() ? std::nullopt : std::optional<double>(found->second);
}

int pointsBeforeBuild(SketchTool tool)
{
    switch (tool) {
        case SketchTool::Line:
        case SketchTool::Rectangle:
        case SketchTool::Circle:
        case SketchTool::Polygon:
        case SketchTool::CenterRectangle:
            return 1;
        case SketchTool::Arc:
        case SketchTool::CenterArc:
        case SketchTool::Slot:
            return 2;
        case SketchTool::Spline:
            return -1;
        default:
            return 0;
    }
}

gp_Pnt2d polarPoint(const gp_Pnt2d& origin, double distance, double angle)
{
    const double radians = sketch::toRadians(angle);
    return gp_Pnt2d(origin.X() + distance * std::cos(radians), origin.Y() + distance * std::sin(radians));
}

int polygonSidesOf(const StepState& state)
{
    const std::optional<double> typed = state.typedValue("sides");
    if (typed && *typed >= kMinPolygonSides && *typed <= kMaxPolygonSides) {
        return static_cast<int>(std::lround(*typed));
    }
    return state.polygonSides;
}

std::optional<sketch::Geometry> stepGeometry(const StepState& state, const gp_Pnt2d& q)
{
    if (state.points.empty()) {
        return std::nullopt;
    }
    const gp_Pnt2d& a = state.points.back();
    switch (state.tool) {
        case SketchTool::Line:
            return lineFrom(state, a, q);
        case SketchTool::Rectangle: {
            const double dx = signedSize(state.typedValue("width"), q.X() - a.X());
            const double dy = signedSize(state.typedValue("height"), q.Y() - a.Y());
            return rectangleBetween(a, gp_Pnt2d(a.X() + dx, a.Y() + dy));
        }
        case SketchTool::CenterRectangle: {
            const std::optional<double> width = state.typedValue("width");
            const std::optional<double> height = state.typedValue("height");
            const double w = width ? std::abs(*width) / 2.0 : std::abs(q.X() - a.X());
            const double h = height ? std::abs(*height) / 2.0 : std::abs(q.Y() - a.Y());
            return rectangleBetween(gp_Pnt2d(a.X() - w, a.Y() - h), gp_Pnt2d(a.X() + w, a.Y() + h));
        }
        case SketchTool::Circle: {
            const std::optional<double> diameter = state.typedValue("diameter");
            return sketch::Circle{a, diameter ? std::abs(*diameter) / 2.0 : a.Distance(q)};
        }
        case SketchTool::Polygon: {
            sketch::Polygon polygon;
            polygon.center = a;
            polygon.sides = polygonSidesOf(state);
            const std::optional<double> across = state.typedValue("across_flats");
            polygon.radius = across ? sketch::polygonRadius(std::abs(*across), polygon.sides) : a.Distance(q);
            polygon.rotation = state.typedValue("angle").value_or(angleOf(a, q));
            return polygon;
        }
        case SketchTool::Arc:
            return arcGeometry(state, q);
        case SketchTool::CenterArc:
            return centerArcGeometry(state, q);
        case SketchTool::Spline:
            return splineGeometry(state, q);
        case SketchTool::Slot:
            return slotGeometry(state, q);
        default:
            return std::nullopt;
    }
}

}  // namespace cad::ui
