// Trim: cuts along lines and around circles and arcs, the split, shortened and deleted cases,
// and the choice of the piece of an exploded shape.
#include "core/sketch/trim_entity.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/base/text_utils.h"
#include "core/sketch/edit_steps.h"
#include "core/sketch/explode_entity.h"
#include "core/sketch/sketch_curves.h"

namespace cad::sketch {

namespace {

/// The nearest cut below and above the pick.
struct Bounds {
    std::optional<Cut> lower;
    std::optional<Cut> upper;
};

/// Among the cuts below `pick` the one with the largest parameter, among those above the one with
/// the smallest; of equal ones the first found.
Bounds nearestCuts(const std::vector<Cut>& cuts, double pick)
{
    Bounds out;
    for (const Cut& cut : cuts) {
        if (cut.parameter < pick && (!out.lower || cut.parameter > out.lower->parameter)) {
            out.lower = cut;
        }
        if (cut.parameter > pick && (!out.upper || cut.parameter < out.upper->parameter)) {
            out.upper = cut;
        }
    }
    return out;
}

/// The distance from the point to a piece, counting its end points, so that a point beside a
/// corner, which projects onto no piece, still picks the nearest one.
double pickDistance(const Entity& piece, const gp_Pnt2d& point)
{
    double best = distanceToEntity(piece, point);
    std::vector<gp_Pnt2d> ends;
    if (const auto* line = std::get_if<Line>(&piece.geometry)) {
        ends = {line->start, line->end};
    } else if (const auto* arc = std::get_if<Arc>(&piece.geometry)) {
        ends = {arc->startPoint(), arc->endPoint()};
    }
    for (const gp_Pnt2d& end : ends) {
        best = std::min(best, end.Distance(point));
    }
    return best;
}

Entity newPiece(std::string name, Geometry geometry, bool construction)
{
    return Entity{std::move(name), std::move(geometry), construction, {}, {}};
}

/// Removes the entity and every constraint on it; the edit is finished.
void deleteUncrossed(EditResult& edit, const std::string& target)
{
    const auto it = std::find_if(edit.entities.begin(), edit.entities.end(),
                                 [&target](const Entity& entity) { return entity.name == target; });
    if (it != edit.entities.end()) {
        edit.entities.erase(it);
    }
    std::erase_if(edit.constraints,
                  [&target](const Constraint& constraint) { return constraint.uses(target); });
    edit.removed.push_back(target);
    edit.message = "Deleted " + text::toValidUtf8(target) + " (nothing crosses it).";
}

/// Trims a line; false when it was deleted.
bool trimLine(EditResult& edit, const std::string& target, const gp_Pnt2d& point, bool construction)
{
    const Line line = std::get<Line>(findEntity(edit.entities, target)->geometry);
    const gp_XY s = line.start.XY();
    const gp_XY d = line.end.XY() - s;
    const double length2 = std::max(d.SquareModulus(), 1e-24);
    const Handle(Geom2d_Curve) curve = segmentCurve(line.start, line.end);
    if (curve.IsNull()) {
        // No length: nothing can cross it.
        deleteUncrossed(edit, target);
        return false;
    }
    std::vector<Cut> cuts;
    for (const Crossing& crossing : crossings(curve, edit.entities, target)) {
        const double t = (crossing.point.XY() - s).Dot(d) / length2;
        if (t > 1e-7 && t < 0.9999999) {
            cuts.push_back({t, crossing.entity, crossing.part});
        }
    }
    const double pick = std::clamp((point.XY() - s).Dot(d) / length2, 0.0, 1.0);
    const Bounds b = nearestCuts(cuts, pick);
    const auto at = [&](double t) { return gp_Pnt2d(s + t * d); };
    if (!b.lower && !b.upper) {
        deleteUncrossed(edit, target);
        return false;
    }
    if (b.lower && b.upper) {
        const std::string piece = freeEntityName(edit.entities, "Line", {});
        renameReferences(edit.constraints, target, piece, "end");
        edit.constraints = dropConstraintsOn(edit.constraints, target, {}, true);
        std::get<Line>(findEntity(edit.entities, target)->geometry).end = at(b.lower->parameter);
        edit.entities.push_back(newPiece(piece, Line{at(b.upper->parameter), line.end}, construction));
        edit.added.push_back(piece);
        tryAddConstraint(edit, ConstraintKind::Collinear, {{target, ""}, {piece, ""}});
        attachToCut(edit, {target, "end"}, *b.lower);
        attachToCut(edit, {piece, "start"}, *b.upper);
    } else if (b.lower) {
        edit.constraints = dropConstraintsOn(edit.constraints, target, {"end"}, true);
        std::get<Line>(findEntity(edit.entities, target)->geometry).end = at(b.lower->parameter);
        attachToCut(edit, {target, "end"}, *b.lower);
    } else {
        edit.constraints = dropConstraintsOn(edit.constraints, target, {"start"}, true);
        std::get<Line>(findEntity(edit.entities, target)->geometry).start = at(b.upper->parameter);
        attachToCut(edit, {target, "start"}, *b.upper);
    }
    return true;
}

/// Whether two angles (degrees in [0, 360)) are one direction, within 1e-6 degrees.
bool sameAngle(double a, double b)
{
    const double gap = std::abs(a - b);
    return std::min(gap, 360.0 - gap) <= 1e-6;
}

/// Whether every cut lies at one angle (a corner touching the circle is reported once per side).
bool oneAngle(const std::vector<Cut>& cuts)
{
    return std::all_of(cuts.begin(), cuts.end(),
                       [&cuts](const Cut& cut) { return sameAngle(cut.parameter, cuts.front().parameter); });
}

/// Trims a circle or an arc (counter-clockwise by now); false when it was deleted.
bool trimRound(EditResult& edit, const std::string& target, const gp_Pnt2d& point, bool construction)
{
    const Entity& entity = *findEntity(edit.entities, target);
    const auto* circle = std::get_if<Circle>(&entity.geometry);
    const bool isCircle = circle != nullptr;
    const Arc arc =
        isCircle ? Arc{circle->center, circle->radius, 0.0, 360.0} : std::get<Arc>(entity.geometry);
    const Handle(Geom2d_Curve) curve = isCircle ? circleCurve(arc.center, arc.radius) : arcCurve(arc);
    std::vector<Cut> cuts;
    for (const Crossing& crossing : crossings(curve, edit.entities, target)) {
        const double a = angleOnArc(arc, crossing.point);
        if (isCircle || (a > 1e-6 && a < arc.sweepAngle - 1e-6)) {
            cuts.push_back({a, crossing.entity, crossing.part});
        }
    }
    // A circle cut at one angle only (however often that angle is reported) is crossed once.
    if (cuts.empty() || (isCircle && oneAngle(cuts))) {
        deleteUncrossed(edit, target);
        return false;
    }
    Bounds b = nearestCuts(cuts, angleOnArc(arc, point));
    if (isCircle) {
        if (!b.lower) {
            b.lower = nearestCuts(cuts, 360.0).lower;
        }
        if (!b.upper) {
            b.upper = nearestCuts(cuts, -1.0).upper;
        }
        const std::string name = freeEntityName(edit.entities, "Arc", {});
        renameReferences(edit.constraints, target, name, "*");
        edit.constraints = dropConstraintsOn(edit.constraints, name, {}, true);
        double sweep = normalizeDegrees(b.lower->parameter - b.upper->parameter);
        if (sweep <= 1e-6) {
            sweep = 359.999999;
        }
        Entity& turned = *findEntity(edit.entities, target);
        turned.name = name;
        turned.geometry = Arc{arc.center, arc.radius, normalizeDegrees(b.upper->parameter), sweep};
        edit.removed.push_back(target);
        edit.added.push_back(name);
        attachToCut(edit, {name, "start"}, *b.upper);
        attachToCut(edit, {name, "end"}, *b.lower);
        return true;
    }
    Arc& trimmed = std::get<Arc>(findEntity(edit.entities, target)->geometry);
    if (b.lower && b.upper) {
        const std::string piece = freeEntityName(edit.entities, "Arc", {});
        renameReferences(edit.constraints, target, piece, "end");
        edit.constraints = dropConstraintsOn(edit.constraints, target, {}, true);
        trimmed.sweepAngle = b.lower->parameter;
        const Arc rest{arc.center, arc.radius, normalizeDegrees(arc.startAngle + b.upper->parameter),
                       arc.sweepAngle - b.upper->parameter};
        edit.entities.push_back(newPiece(piece, rest, construction));
        edit.added.push_back(piece);
        tryAddConstraint(edit, ConstraintKind::Concentric, {{target, ""}, {piece, ""}});
        tryAddConstraint(edit, ConstraintKind::Equal, {{target, ""}, {piece, ""}});
        attachToCut(edit, {target, "end"}, *b.lower);
        attachToCut(edit, {piece, "start"}, *b.upper);
    } else if (b.lower) {
        edit.constraints = dropConstraintsOn(edit.constraints, target, {"end"}, true);
        trimmed.sweepAngle = b.lower->parameter;
        attachToCut(edit, {target, "end"}, *b.lower);
    } else {
        edit.constraints = dropConstraintsOn(edit.constraints, target, {"start"}, true);
        trimmed.startAngle = normalizeDegrees(arc.startAngle + b.upper->parameter);
        trimmed.sweepAngle = arc.sweepAngle - b.upper->parameter;
        attachToCut(edit, {target, "start"}, *b.upper);
    }
    return true;
}

}  // namespace

Result<EditResult> trimEntity(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                              const std::string& name, const gp_Pnt2d& point)
{
    const Result<const Entity*> editable = findEditableEntity(entities, name);
    if (!editable.ok()) {
        return Error{editable.error()};
    }
    const Entity* found = *editable;
    const std::string shown = text::excerpt(name);
    EditResult edit{entities, constraints, {}, {}, {}};
    std::string target = name;
    const Geometry& shape = found->geometry;
    if (std::holds_alternative<Rectangle>(shape) || std::holds_alternative<Polygon>(shape) ||
        std::holds_alternative<Slot>(shape)) {
        Result<EditResult> exploded = explodeEntity(entities, constraints, name);
        if (!exploded.ok()) {
            return exploded;
        }
        edit = std::move(*exploded);
        double best = 0.0;
        for (std::size_t i = 0; i < edit.added.size(); ++i) {
            const double distance = pickDistance(*findEntity(edit.entities, edit.added[i]), point);
            if (i == 0 || distance < best) {
                best = distance;
                target = edit.added[i];
            }
        }
        edit.added.clear();
        edit.removed = {name};
    }
    reverseArc(edit, target);
    const Entity& entity = *findEntity(edit.entities, target);
    const bool construction = entity.construction;
    bool kept = false;
    if (std::holds_alternative<Line>(entity.geometry)) {
        kept = trimLine(edit, target, point, construction);
    } else if (std::holds_alternative<Circle>(entity.geometry) ||
               std::holds_alternative<Arc>(entity.geometry)) {
        kept = trimRound(edit, target, point, construction);
    } else {
        return Error{
            "Trim works on lines, circles and arcs, and the sides of rectangles, polygons and slots."};
    }
    if (!kept) {
        return edit;
    }
    if (Result<void> solved = solveEdited(edit); !solved.ok()) {
        return Error{solved.error()};
    }
    edit.message = "Trimmed " + shown + ".";
    return edit;
}

}  // namespace cad::sketch
