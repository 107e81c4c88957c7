// Offset of single entities, kind by kind, and the choice between that and offsetting a chain.
#include "core/sketch/offset_entities.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/base/text_utils.h"

namespace cad::sketch {

namespace {

struct Copy {
    Geometry geometry;
    /// The ties to the chosen entity, with the copy's name still to be filled in.
    std::vector<ConstraintRequest> ties;
};

Reference wholeCurve(const std::string& name)
{
    return Reference{name, ""};
}

Error leavesNothing(const std::string& name)
{
    return Error{"Offsetting " + text::toValidUtf8(name) + " inward by that much leaves nothing."};
}

/// Outward for a round shape: with a point, the point lies farther from the centre than `size`;
/// without, a positive distance.
bool outward(const gp_Pnt2d& center, double size, double distance, const std::optional<gp_Pnt2d>& toward)
{
    return toward ? toward->Distance(center) > size : distance > 0.0;
}

Result<Copy> offsetLine(const Entity& chosen, const Line& line, double distance, double t,
                        const std::optional<gp_Pnt2d>& toward)
{
    const gp_Vec2d d(line.start, line.end);
    const double length = d.Magnitude();
    if (!(length > kZeroLength)) {
        return Error{text::toValidUtf8(chosen.name) + " has no length."};
    }
    int s = distance > 0.0 ? 1 : -1;
    if (toward) {
        s = cross2d(d, gp_Vec2d(line.start, *toward)) >= 0.0 ? 1 : -1;
    }
    const gp_Vec2d shift = gp_Vec2d(-d.Y(), d.X()) * (s * t / length);
    return Copy{Line{line.start.Translated(shift), line.end.Translated(shift)},
                {{ConstraintKind::Parallel, {{}, wholeCurve(chosen.name)}},
                 {ConstraintKind::Distance, {{{}, "start"}, wholeCurve(chosen.name)}, t}}};
}

Result<Copy> offsetRound(const Entity& chosen, const gp_Pnt2d& center, double radius, double distance,
                         double t, const std::optional<gp_Pnt2d>& toward)
{
    const double grown = outward(center, radius, distance, toward) ? radius + t : radius - t;
    if (grown <= kZeroLength) {
        return leavesNothing(chosen.name);
    }
    Geometry geometry = chosen.geometry;
    if (auto* arc = std::get_if<Arc>(&geometry)) {
        arc->radius = grown;
    } else {
        std::get<Circle>(geometry).radius = grown;
    }
    return Copy{std::move(geometry), {{ConstraintKind::Concentric, {{}, wholeCurve(chosen.name)}}}};
}

Result<Copy> offsetRectangle(const Entity& chosen, const Rectangle& r, double distance, double t,
                             const std::optional<gp_Pnt2d>& toward)
{
    bool grows = distance > 0.0;
    if (toward) {
        const bool inside = std::abs(toward->X() - (r.x + r.width / 2.0)) < r.width / 2.0 &&
                            std::abs(toward->Y() - (r.y + r.height / 2.0)) < r.height / 2.0;
        grows = !inside;
    }
    const double h = grows ? t : -t;
    const Rectangle copy{r.x - h, r.y - h, r.width + 2.0 * h, r.height + 2.0 * h};
    if (copy.width <= kZeroLength || copy.height <= kZeroLength) {
        return leavesNothing(chosen.name);
    }
    return Copy{copy, {}};
}

Result<Copy> offsetPolygon(const Entity& chosen, const Polygon& polygon, double distance, double t,
                           const std::optional<gp_Pnt2d>& toward)
{
    // The side count must be sound before it divides anything.
    if (Result<void> valid = checkPolygon(polygon); !valid.ok()) {
        return Error{valid.error()};
    }
    const double half = std::cos(toRadians(180.0 / polygon.sides));
    const double apothem = polygon.radius * half;
    Polygon copy = polygon;
    copy.radius = outward(polygon.center, apothem, distance, toward) ? polygon.radius + t / half
                                                                     : polygon.radius - t / half;
    if (copy.radius <= kZeroLength) {
        return leavesNothing(chosen.name);
    }
    return Copy{copy, {{ConstraintKind::Coincident, {{{}, "center"}, {chosen.name, "center"}}}}};
}

Result<Copy> offsetSlot(const Entity& chosen, const Slot& slot, double distance, double t,
                        const std::optional<gp_Pnt2d>& toward)
{
    bool shrinks = distance <= 0.0;
    if (toward) {
        const double u = std::clamp(segmentParameter(slot.start, slot.end, *toward), 0.0, 1.0);
        shrinks = toward->Distance(segmentPoint(slot.start, slot.end, u)) <= slot.width / 2.0;
    }
    Slot copy = slot;
    copy.width = shrinks ? slot.width - 2.0 * t : slot.width + 2.0 * t;
    if (copy.width <= kZeroLength) {
        return leavesNothing(chosen.name);
    }
    return Copy{copy,
                {{ConstraintKind::Coincident, {{{}, "start"}, {chosen.name, "start"}}},
                 {ConstraintKind::Coincident, {{{}, "end"}, {chosen.name, "end"}}}}};
}

Result<Copy> offsetOne(const Entity& chosen, double distance, double t, const std::optional<gp_Pnt2d>& toward)
{
    const Geometry& g = chosen.geometry;
    if (const auto* line = std::get_if<Line>(&g)) {
        return offsetLine(chosen, *line, distance, t, toward);
    }
    if (const auto* circle = std::get_if<Circle>(&g)) {
        return offsetRound(chosen, circle->center, circle->radius, distance, t, toward);
    }
    if (const auto* arc = std::get_if<Arc>(&g)) {
        return offsetRound(chosen, arc->center, arc->radius, distance, t, toward);
    }
    if (const auto* rectangle = std::get_if<Rectangle>(&g)) {
        return offsetRectangle(chosen, *rectangle, distance, t, toward);
    }
    if (const auto* polygon = std::get_if<Polygon>(&g)) {
        return offsetPolygon(chosen, *polygon, distance, t, toward);
    }
    if (const auto* slot = std::get_if<Slot>(&g)) {
        return offsetSlot(chosen, *slot, distance, t, toward);
    }
    return Error{"Offset works on lines, circles, arcs, rectangles, polygons and slots (not " +
                 std::string(entityKindName(g)) + "s yet)."};
}

}  // namespace

Result<EditResult> offsetEntities(const std::vector<Entity>& entities,
                                  const std::vector<Constraint>& constraints,
                                  const std::vector<std::string>& names, double distance,
                                  const std::optional<gp_Pnt2d>& toward)
{
    if (names.empty()) {
        return Error{"Choose what to offset."};
    }
    const double t = std::abs(distance);
    const Error zero{"The offset distance must not be zero."};
    if (names.size() >= 2) {
        if (std::optional<OrderedChain> chain = orderChain(entities, names)) {
            if (!(t > kZeroLength)) {
                return zero;
            }
            return offsetChain(EditResult{entities, constraints, {}, {}, {}}, chain->links, chain->closed,
                               distance, toward);
        }
    }
    if (!(t > kZeroLength)) {
        return zero;
    }

    EditResult edit{entities, constraints, {}, {}, {}};
    edit.entities.reserve(entities.size() + names.size());
    // Positions by name, first of a name winning, kept up to date as copies are appended (a
    // later name may be an earlier copy's).
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(edit.entities.capacity());
    for (std::size_t i = 0; i < edit.entities.size(); ++i) {
        positions.emplace(edit.entities[i].name, i);
    }
    NewEntityNames newNames(edit.entities);
    std::vector<ConstraintRequest> ties;
    for (const std::string& name : names) {
        const auto found = positions.find(name);
        if (found == positions.end()) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        const Entity& chosen = edit.entities[found->second];
        Result<Copy> copy = offsetOne(chosen, distance, t, toward);
        if (!copy.ok()) {
            return Error{copy.error()};
        }
        const bool construction = chosen.construction;
        std::string copyName = newNames.next(entityKindName(copy->geometry));
        for (ConstraintRequest& tie : copy->ties) {
            tie.references.front().entity = copyName;
            ties.push_back(std::move(tie));
        }
        positions.emplace(copyName, edit.entities.size());
        edit.entities.push_back(Entity{copyName, std::move(copy->geometry), construction, {}, {}});
        edit.added.push_back(std::move(copyName));
    }
    // The ties are checked together when the sketch takes them all, else one at a time as the
    // copies were made.
    tryAddConstraints(edit, ties);
    const std::size_t n = names.size();
    edit.message = "Offset " + std::to_string(n) + (n == 1 ? " entity." : " entities.");
    return edit;
}

}  // namespace cad::sketch
