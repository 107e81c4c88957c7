// Constraint surgery, arc reversal, end attachment and the final solve of trim and extend.
#include "core/sketch/edit_steps.h"

#include "core/sketch/solve.h"

namespace cad::sketch {

std::vector<Constraint> dropConstraintsOn(const std::vector<Constraint>& constraints, std::string_view entity,
                                          const std::set<std::string>& parts, bool dropWhole)
{
    const auto wholeTie = [](ConstraintKind kind) {
        return kind == ConstraintKind::Fix || kind == ConstraintKind::Equal ||
               kind == ConstraintKind::Midpoint || kind == ConstraintKind::Length;
    };
    std::vector<Constraint> kept;
    kept.reserve(constraints.size());
    for (const Constraint& constraint : constraints) {
        bool drop = false;
        for (const Reference& ref : constraint.refs) {
            if (ref.entity != entity) {
                continue;
            }
            if (parts.contains(ref.part) || (ref.part.empty() && dropWhole && wholeTie(constraint.kind))) {
                drop = true;
            }
        }
        if (!drop) {
            kept.push_back(constraint);
        }
    }
    return kept;
}

void renameReferences(std::vector<Constraint>& constraints, std::string_view from, const std::string& to,
                      std::string_view part)
{
    for (Constraint& constraint : constraints) {
        for (Reference& ref : constraint.refs) {
            if (ref.entity == from && (part == "*" || ref.part == part)) {
                ref.entity = to;
            }
        }
    }
}

void reverseArc(EditResult& edit, std::string_view name)
{
    Entity* entity = findEntity(edit.entities, name);
    Arc* arc = entity != nullptr ? std::get_if<Arc>(&entity->geometry) : nullptr;
    if (arc == nullptr || !(arc->sweepAngle < 0.0)) {
        return;
    }
    arc->startAngle = normalizeDegrees(arc->startAngle + arc->sweepAngle);
    arc->sweepAngle = -arc->sweepAngle;
    for (Constraint& constraint : edit.constraints) {
        for (Reference& ref : constraint.refs) {
            if (ref.entity != name) {
                continue;
            }
            if (ref.part == "start") {
                ref.part = "end";
            } else if (ref.part == "end") {
                ref.part = "start";
            } else if (ref.part.empty() && constraint.kind == ConstraintKind::Tangent &&
                       constraint.data.size() > 1 && constraint.data[1] > 0.0) {
                // A line tangent at one end of the arc names that end by number (1 start, 2 end).
                constraint.data[1] = constraint.data[1] > 1.5 ? 1.0 : 2.0;
            }
        }
    }
}

Result<void> solveEdited(EditResult& edit)
{
    if (Result<void> solved = solve(edit.entities, edit.constraints); !solved.ok()) {
        return Error{"That would leave the sketch's constraints unsatisfiable: " + solved.error()};
    }
    return {};
}

void attachToCut(EditResult& edit, const Reference& end, const Cut& cut)
{
    if (canAttachTo(cut, edit.entities)) {
        tryAddConstraint(edit, ConstraintKind::Coincident, {end, Reference{cut.entity, cut.part}});
    }
}

}  // namespace cad::sketch
