// Extend: the search along a line's carrier or an arc's circle, the nearest stop beyond the
// chosen end, and the moved end tied to what stopped it.
#include "core/sketch/extend_entity.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/sketch/edit_steps.h"
#include "core/sketch/sketch_curves.h"

namespace cad::sketch {

namespace {

/// How far a line's search reaches either side of its start, millimetres.
constexpr double kLineReach = 10000000.0;

/// The counting crossing with the smallest gap (of equal ones the first found).
struct Nearest {
    std::optional<Cut> cut;

    void offer(double gap, const Crossing& crossing)
    {
        if (!cut || gap < cut->parameter) {
            cut = Cut{gap, crossing.entity, crossing.part};
        }
    }
};

Handle(Geom2d_Curve) carrier(const gp_Pnt2d& start, const gp_Vec2d& direction)
{
    return geometry::withKernelGuard(
        [&]() -> Handle(Geom2d_Curve) {
            Handle(Geom2d_Line) line = new Geom2d_Line(start, gp_Dir2d(direction));
            return new Geom2d_TrimmedCurve(line, -kLineReach, kLineReach);
        },
        [](const std::string&) -> Handle(Geom2d_Curve) { return nullptr; });
}

std::string nothingInTheWay(const std::string& shown, const std::string& end)
{
    return "There's nothing in the way of " + shown + "'s " + end + " to extend it to.";
}

Result<std::pair<std::string, Cut>> extendLine(EditResult& edit, const std::string& name,
                                               const gp_Pnt2d& point)
{
    const std::string shown = text::excerpt(name);
    Line& line = std::get<Line>(findEntity(edit.entities, name)->geometry);
    const gp_XY s = line.start.XY();
    const gp_XY d = line.end.XY() - s;
    if (!(d.Modulus() > kShortestSegment)) {
        return Error{shown + " has no length."};
    }
    const std::string end = point.Distance(line.end) <= point.Distance(line.start) ? "end" : "start";
    const double length2 = std::max(d.SquareModulus(), 1e-24);
    Nearest nearest;
    for (const Crossing& crossing : crossings(carrier(line.start, gp_Vec2d(d)), edit.entities, name)) {
        const double t = (crossing.point.XY() - s).Dot(d) / length2;
        if (end == "end" && t > 1.0000001) {
            nearest.offer(t - 1.0, crossing);
        } else if (end == "start" && t < -1e-7) {
            nearest.offer(-t, crossing);
        }
    }
    if (!nearest.cut) {
        return Error{nothingInTheWay(shown, end)};
    }
    const double gap = nearest.cut->parameter;
    if (end == "end") {
        line.end = gp_Pnt2d(s + (1.0 + gap) * d);
    } else {
        line.start = gp_Pnt2d(s - gap * d);
    }
    return std::pair{end, *nearest.cut};
}

Result<std::pair<std::string, Cut>> extendArc(EditResult& edit, const std::string& name,
                                              const gp_Pnt2d& point)
{
    Arc& arc = std::get<Arc>(findEntity(edit.entities, name)->geometry);
    const std::string end =
        point.Distance(arc.endPoint()) <= point.Distance(arc.startPoint()) ? "end" : "start";
    Nearest nearest;
    for (const Crossing& crossing : crossings(circleCurve(arc.center, arc.radius), edit.entities, name)) {
        const double a = angleOnArc(arc, crossing.point);
        const double gap = end == "end" ? a - arc.sweepAngle : 360.0 - a;
        if (gap > 1e-6 && gap < 360.0 - arc.sweepAngle - 1e-6) {
            nearest.offer(gap, crossing);
        }
    }
    if (!nearest.cut) {
        return Error{nothingInTheWay(text::toValidUtf8(name), end)};
    }
    const double gap = nearest.cut->parameter;
    if (end == "start") {
        arc.startAngle = normalizeDegrees(arc.startAngle - gap);
    }
    arc.sweepAngle += gap;
    return std::pair{end, *nearest.cut};
}

}  // namespace

Result<EditResult> extendEntity(const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints, const std::string& name,
                                const gp_Pnt2d& point)
{
    const Result<const Entity*> editable = findEditableEntity(entities, name);
    if (!editable.ok()) {
        return Error{editable.error()};
    }
    const std::string shown = text::excerpt(name);
    EditResult edit{entities, constraints, {}, {}, {}};
    reverseArc(edit, name);
    const Geometry& geometry = findEntity(edit.entities, name)->geometry;
    Result<std::pair<std::string, Cut>> extended = Error{"Extend works on lines and arcs."};
    if (std::holds_alternative<Line>(geometry)) {
        extended = extendLine(edit, name, point);
    } else if (std::holds_alternative<Arc>(geometry)) {
        extended = extendArc(edit, name, point);
    }
    if (!extended.ok()) {
        return Error{extended.error()};
    }
    const auto& [end, cut] = *extended;
    edit.constraints = dropConstraintsOn(edit.constraints, name, {end}, true);
    attachToCut(edit, {name, end}, cut);
    if (Result<void> solved = solveEdited(edit); !solved.ok()) {
        return Error{solved.error()};
    }
    edit.message = "Extended " + shown + ".";
    return edit;
}

}  // namespace cad::sketch
