// Rigid motions of sketch geometry and the move of chosen entities with a re-solve.
#include "core/sketch/move_entities.h"

#include <cmath>
#include <set>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "core/base/text_utils.h"
#include "core/sketch/overloaded.h"
#include "core/sketch/solve.h"

namespace cad::sketch {

namespace {

gp_Pnt2d moved(const gp_Pnt2d& p, const gp_Trsf& transform)
{
    const gp_Pnt q = gp_Pnt(p.X(), p.Y(), 0.0).Transformed(transform);
    return gp_Pnt2d(q.X(), q.Y());
}

double reduceDegrees(double angle)
{
    double r = std::fmod(angle, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r;
}

/// Whether `angle` (degrees) is a whole multiple of 90 to within 1e-9.
bool rightAngle(double angle)
{
    const double r = std::fmod(std::abs(angle), 90.0);
    return r < 1e-9 || std::abs(r - 90.0) < 1e-9;
}

}  // namespace

std::vector<Geometry> transformGeometry(const Geometry& geometry, const gp_Trsf& transform)
{
    const gp_Vec x = gp_Vec(1.0, 0.0, 0.0).Transformed(transform);
    const double turn = toDegrees(std::atan2(x.Y(), x.X()));
    const auto move = [&transform](const gp_Pnt2d& p) { return moved(p, transform); };
    return std::visit(
        Overloaded{
            [&](const Line& g) -> std::vector<Geometry> {
                return {Line{move(g.start), move(g.end)}};
            },
            [&](const Circle& g) -> std::vector<Geometry> {
                return {Circle{move(g.center), g.radius}};
            },
            [&](const Rectangle& g) -> std::vector<Geometry> {
                const auto c = g.corners();
                if (rightAngle(turn)) {
                    return {rectangleFromCorners(move(c[0]), move(c[2]))};
                }
                std::vector<Geometry> sides;
                for (std::size_t i = 0; i < 4; ++i) {
                    sides.emplace_back(Line{move(c[i]), move(c[(i + 1) % 4])});
                }
                return sides;
            },
            [&](const Point& g) -> std::vector<Geometry> { return {Point{move(g.position)}}; },
            [&](const Arc& g) -> std::vector<Geometry> {
                return {Arc{move(g.center), g.radius, reduceDegrees(g.startAngle + turn), g.sweepAngle}};
            },
            [&](const Polygon& g) -> std::vector<Geometry> {
                return {Polygon{move(g.center), g.radius, g.sides, g.rotation + turn}};
            },
            [&](const Spline& g) -> std::vector<Geometry> {
                Spline out = g;
                for (gp_Pnt2d& p : out.points) {
                    p = move(p);
                }
                return {std::move(out)};
            },
            [&](const Slot& g) -> std::vector<Geometry> {
                return {Slot{move(g.start), move(g.end), g.width}};
            },
            [&](const Text& g) -> std::vector<Geometry> {
                Text out = g;
                out.position = move(g.position);
                out.angle = g.angle + turn;
                return {std::move(out)};
            },
        },
        geometry);
}

Result<EditResult> moveEntities(const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints,
                                const std::vector<std::string>& names, const gp_Vec2d& offset)
{
    if (names.empty()) {
        return Error{"Choose what to move."};
    }
    EditResult edit{entities, constraints, {}, {}, {}};
    gp_Trsf transform;
    transform.SetTranslation(gp_Vec(offset.X(), offset.Y(), 0.0));

    // A name given twice is one entity: it moves once.
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        if (seen.insert(name).second) {
            distinct.push_back(name);
        }
    }
    for (const std::string& name : distinct) {
        Entity* entity = nullptr;
        for (Entity& candidate : edit.entities) {
            if (candidate.name == name) {
                entity = &candidate;
            }
        }
        if (entity == nullptr) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        if (!entity->source.empty()) {
            return Error{text::toValidUtf8(name) + " is projected: it follows what it was projected from."};
        }
        std::vector<Geometry> pieces = transformGeometry(entity->geometry, transform);
        if (pieces.size() != 1) {
            return Error{text::toValidUtf8(name) + " can't be moved."};
        }
        entity->geometry = std::move(pieces.front());
    }

    // Fix constraints on moved entities fix the new position.
    for (Constraint& constraint : edit.constraints) {
        if (constraint.kind != ConstraintKind::Fix || constraint.refs.empty() ||
            !seen.contains(constraint.refs.front().entity)) {
            continue;
        }
        Result<Constraint> remade =
            makeConstraint(ConstraintKind::Fix, constraint.refs, std::nullopt, edit.entities);
        if (remade.ok()) {
            remade->id = constraint.id;
            constraint = std::move(*remade);
        }
    }

    SolveOptions options;
    options.hold = distinct;
    if (Result<void> solved = solve(edit.entities, edit.constraints, options); !solved.ok()) {
        const std::string what = distinct.size() == 1 ? text::toValidUtf8(distinct.front()) : "them";
        return Error{"The sketch's constraints keep " + what + " from moving there."};
    }
    edit.message = "Moved " + std::to_string(names.size()) + (names.size() == 1 ? " entity." : " entities.");
    return edit;
}

}  // namespace cad::sketch
