// Making a constraint: its value (given or measured), the value's range and the orientation data
// that the kind's signed equations read.
#include <cmath>

#include "core/sketch/constraint.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

/// Current points, lines and circles of resolved references.
class Geometry2d {
public:
    explicit Geometry2d(const std::vector<Entity>& entities) : system_(entities) {}

    gp_XY point(const ResolvedRef& ref) const { return evalPoint(system_, ref, system_.start).XY(); }
    std::pair<gp_XY, gp_XY> line(const ResolvedRef& ref) const
    {
        const auto [a, b] = evalLine(system_, ref, system_.start);
        return {a.XY(), b.XY()};
    }
    std::pair<gp_XY, double> circle(const ResolvedRef& ref) const
    {
        const double* p = block(ref.entity);
        return {gp_XY(p[0], p[1]), p[2]};
    }
    const double* block(std::int32_t entity) const
    {
        return system_.start.data() + system_.offsets[static_cast<std::size_t>(entity)];
    }
    int blockSize(std::int32_t entity) const { return system_.blockSize(entity); }

private:
    SolverSystem system_;
};

/// (P.y - A.y)(B.x - A.x) - (B.y - A.y)(P.x - A.x): positive when P lies left of A -> B.
double side(const gp_XY& p, const gp_XY& a, const gp_XY& b)
{
    return (p.Y() - a.Y()) * (b.X() - a.X()) - (b.Y() - a.Y()) * (p.X() - a.X());
}

double sign(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

/// The signed angle from the first direction to the second, radians.
double turn(const gp_XY& d1, const gp_XY& d2)
{
    return std::atan2(d1.X() * d2.Y() - d1.Y() * d2.X(), d1.X() * d2.X() + d1.Y() * d2.Y());
}

Result<std::vector<ResolvedRef>> resolveAll(const std::vector<Reference>& refs,
                                            const std::vector<Entity>& entities)
{
    std::vector<ResolvedRef> out;
    out.reserve(refs.size());
    for (const Reference& ref : refs) {
        Result<ResolvedRef> r = resolveRef(ref, entities);
        if (!r.ok()) {
            return Error{r.error()};
        }
        out.push_back(*r);
    }
    return out;
}

/// The offset measure of a pair starting at reference i (see equal_offset).
double pairOffset(const Geometry2d& g, const std::vector<ResolvedRef>& refs, std::size_t i)
{
    if (refs[i].kind == RefKind::Line) {
        const auto [a, b] = g.line(refs[i + 1]);
        return side(g.line(refs[i]).first, a, b);
    }
    return g.circle(refs[i]).second - g.circle(refs[i + 1]).second;
}

Result<std::vector<double>> dataFor(ConstraintKind kind, const std::vector<ResolvedRef>& refs,
                                    const std::vector<Entity>& entities, const Geometry2d& g)
{
    switch (kind) {
        case ConstraintKind::Fix: {
            const ResolvedRef& r = refs[0];
            if (r.kind == RefKind::Point) {
                const gp_XY p = g.point(r);
                return std::vector<double>{p.X(), p.Y()};
            }
            if (r.entity < 0) {
                return Error{"The origin and axes are fixed already."};
            }
            const double* p = g.block(r.entity);
            return std::vector<double>(p, p + g.blockSize(r.entity));
        }
        case ConstraintKind::Tangent: {
            if (refs[0].kind == RefKind::Circle && refs[1].kind == RefKind::Circle) {
                const auto [c1, r1] = g.circle(refs[0]);
                const auto [c2, r2] = g.circle(refs[1]);
                const double d = (c1 - c2).Modulus();
                return std::vector<double>{std::abs(d - (r1 + r2)) <= std::abs(d - std::abs(r1 - r2)) ? 1.0
                                                                                                      : -1.0};
            }
            const ResolvedRef& cr = refs[0].kind == RefKind::Circle ? refs[0] : refs[1];
            const ResolvedRef& lr = refs[0].kind == RefKind::Circle ? refs[1] : refs[0];
            const auto [a, b] = g.line(lr);
            std::vector<double> data{sign(side(g.circle(cr).first, a, b))};
            if (std::holds_alternative<Arc>(entities[static_cast<std::size_t>(cr.entity)].geometry)) {
                for (const std::int32_t end : {1, 2}) {
                    const gp_XY e = g.point(ResolvedRef{RefKind::Point, cr.entity, end});
                    if ((e - a).Modulus() < 1e-6 || (e - b).Modulus() < 1e-6) {
                        data.push_back(end);
                        break;
                    }
                }
            }
            return data;
        }
        case ConstraintKind::EqualOffset:
            return std::vector<double>{pairOffset(g, refs, 0) >= 0.0 ? 1.0 : -1.0,
                                       pairOffset(g, refs, 2) >= 0.0 ? 1.0 : -1.0};
        case ConstraintKind::Distance: {
            if (refs[0].kind == RefKind::Point && refs[1].kind == RefKind::Point) {
                return std::vector<double>{};
            }
            if (refs[0].kind == RefKind::Line && refs[1].kind == RefKind::Line) {
                const auto [a, b] = g.line(refs[0]);
                return std::vector<double>{sign(side(g.line(refs[1]).first, a, b))};
            }
            const std::size_t pi = refs[0].kind == RefKind::Point ? 0 : 1;
            const auto [a, b] = g.line(refs[1 - pi]);
            return std::vector<double>{sign(side(g.point(refs[pi]), a, b))};
        }
        case ConstraintKind::HorizontalDistance:
            return std::vector<double>{sign(g.point(refs[1]).X() - g.point(refs[0]).X())};
        case ConstraintKind::VerticalDistance:
            return std::vector<double>{sign(g.point(refs[1]).Y() - g.point(refs[0]).Y())};
        case ConstraintKind::Angle: {
            const auto [a1, b1] = g.line(refs[0]);
            const auto [a2, b2] = g.line(refs[1]);
            return std::vector<double>{sign(turn(b1 - a1, b2 - a2))};
        }
        default:
            return std::vector<double>{};
    }
}

/// |sd(p, a -> b)| with the line's length guarded.
double distanceToLine(const gp_XY& p, const gp_XY& a, const gp_XY& b)
{
    return std::abs(side(p, a, b)) / std::max((b - a).Modulus(), 1e-12);
}

}  // namespace

std::optional<double> measureDimension(ConstraintKind kind, const std::vector<Reference>& refs,
                                       const std::vector<Entity>& entities)
{
    if (!constraintHasValue(kind)) {
        return std::nullopt;
    }
    const Result<std::vector<ResolvedRef>> resolved = resolveAll(refs, entities);
    if (!resolved.ok() || !arityMessage(kind, *resolved).empty()) {
        return std::nullopt;
    }
    const std::vector<ResolvedRef>& r = *resolved;
    const Geometry2d g(entities);
    switch (kind) {
        case ConstraintKind::Distance: {
            if (r[0].kind == RefKind::Point && r[1].kind == RefKind::Point) {
                return (g.point(r[0]) - g.point(r[1])).Modulus();
            }
            if (r[0].kind == RefKind::Line && r[1].kind == RefKind::Line) {
                const auto [a, b] = g.line(r[0]);
                return distanceToLine(g.line(r[1]).first, a, b);
            }
            const std::size_t pi = r[0].kind == RefKind::Point ? 0 : 1;
            const auto [a, b] = g.line(r[1 - pi]);
            return distanceToLine(g.point(r[pi]), a, b);
        }
        case ConstraintKind::HorizontalDistance:
            return std::abs(g.point(r[1]).X() - g.point(r[0]).X());
        case ConstraintKind::VerticalDistance:
            return std::abs(g.point(r[1]).Y() - g.point(r[0]).Y());
        case ConstraintKind::Length: {
            const auto [a, b] = g.line(r[0]);
            return (b - a).Modulus();
        }
        case ConstraintKind::Radius:
            return g.circle(r[0]).second;
        case ConstraintKind::Diameter:
            return 2.0 * g.circle(r[0]).second;
        case ConstraintKind::Angle: {
            const auto [a1, b1] = g.line(r[0]);
            const auto [a2, b2] = g.line(r[1]);
            return std::abs(toDegrees(turn(b1 - a1, b2 - a2)));
        }
        default:
            return std::nullopt;
    }
}

Result<Constraint> makeConstraint(ConstraintKind kind, std::vector<Reference> refs,
                                  std::optional<double> value, const std::vector<Entity>& entities)
{
    Constraint c;
    c.kind = kind;
    c.refs = std::move(refs);
    if (Result<void> arity = checkArity(c, entities); !arity.ok()) {
        return Error{arity.error()};
    }
    const Result<std::vector<ResolvedRef>> resolved = resolveAll(c.refs, entities);
    CAD_ASSERT(resolved.ok());
    if (constraintHasValue(kind)) {
        const double v = value ? *value : measureDimension(kind, c.refs, entities).value_or(0.0);
        if (!std::isfinite(v)) {
            return Error{"The value must be a number."};
        }
        if (kind == ConstraintKind::Angle) {
            if (!(v > 0.0 && v <= 180.0)) {
                return Error{"An angle must be more than 0\u00B0 and at most 180\u00B0."};
            }
        } else if (!(v > kZeroLength)) {
            return Error{"A dimension must be greater than zero."};
        }
        c.value = v;
    } else if (value) {
        return Error{std::string(constraintKindName(kind)) + " takes no value."};
    }
    const Geometry2d g(entities);
    Result<std::vector<double>> data = dataFor(kind, *resolved, entities, g);
    if (!data.ok()) {
        return Error{data.error()};
    }
    c.data = std::move(*data);
    return c;
}

}  // namespace cad::sketch
