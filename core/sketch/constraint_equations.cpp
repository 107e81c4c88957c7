// The residual equations of every constraint kind: numbers that are zero exactly when the
// constraint holds, evaluated from resolved references and the parameter vector only.
#include <cmath>

#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

constexpr double kGuard = 1e-12;

double cross(const gp_XY& u, const gp_XY& v)
{
    return u.X() * v.Y() - u.Y() * v.X();
}

double dot(const gp_XY& u, const gp_XY& v)
{
    return u.X() * v.X() + u.Y() * v.Y();
}

/// A line as its start and direction.
struct Seg {
    gp_XY a;
    gp_XY d;
};

/// Signed distance of p from the infinite line, positive on the left of its direction.
double sd(const gp_XY& p, const Seg& l)
{
    return ((p.Y() - l.a.Y()) * l.d.X() - (p.X() - l.a.X()) * l.d.Y()) / std::max(l.d.Modulus(), kGuard);
}

struct Circ {
    gp_XY c;
    double r;
};

/// Reads the references of one row at one parameter vector.
class RowReader {
public:
    RowReader(const SolverSystem& system, const ConstraintRow& row, std::span<const double> x)
        : system_(system), row_(row), x_(x)
    {
    }

    RefKind kind(std::size_t i) const { return row_.refs[i].kind; }
    gp_XY point(std::size_t i) const { return evalPoint(system_, row_.refs[i], x_).XY(); }
    Seg line(std::size_t i) const
    {
        const auto [a, b] = evalLine(system_, row_.refs[i], x_);
        return {a.XY(), b.XY() - a.XY()};
    }
    Circ circle(std::size_t i) const
    {
        const double* p = block(row_.refs[i].entity);
        return {gp_XY(p[0], p[1]), p[2]};
    }
    const double* block(std::int32_t entity) const
    {
        return x_.data() + system_.offsets[static_cast<std::size_t>(entity)];
    }
    /// The index among the first two references of the one of that kind (the other one is 1 - it).
    std::size_t which(RefKind k) const { return kind(0) == k ? 0 : 1; }

private:
    const SolverSystem& system_;
    const ConstraintRow& row_;
    std::span<const double> x_;
};

/// Residuals of fix on a whole entity (a line, circle, side or whole entity): its block against
/// the stored values, angles weighted by the scale. Only the leading parameters are compared when
/// the entity has fewer parameters now than when the constraint was made.
void fixEntity(const SolverSystem& system, const ConstraintRow& row, const RowReader& r,
               std::vector<double>& out)
{
    const std::int32_t e = row.refs[0].entity;
    if (e < 0) {
        return;
    }
    const Geometry& g = (*system.entities)[static_cast<std::size_t>(e)].geometry;
    const std::size_t count = std::min(row.data.size(), static_cast<std::size_t>(system.blockSize(e)));
    const double* p = r.block(e);
    for (std::size_t i = 0; i < count; ++i) {
        // The arc's start and sweep, and the polygon's rotation.
        const bool angle = (std::holds_alternative<Arc>(g) && (i == 3 || i == 4)) ||
                           (std::holds_alternative<Polygon>(g) && i == 3);
        out.push_back((p[i] - row.data[i]) * (angle ? system.scale : 1.0));
    }
}

double angleResidual(double s, const Seg& l1, const Seg& l2, double value, double sign)
{
    const double theta = std::atan2(cross(l1.d, l2.d), dot(l1.d, l2.d));
    double w = std::fmod(theta - value * kPi / 180.0 * sign + kPi, 2.0 * kPi);
    if (w < 0.0) {
        w += 2.0 * kPi;
    }
    return s * (w - kPi);
}

double offsetMeasure(const RowReader& r, std::size_t first)
{
    if (r.kind(first) == RefKind::Line) {
        const Seg second = r.line(first + 1);
        return sd(r.line(first).a, second);
    }
    return r.circle(first).r - r.circle(first + 1).r;
}

}  // namespace

void ConstraintRow::residuals(const SolverSystem& system, std::span<const double> x,
                              std::vector<double>& out) const
{
    const RowReader r(system, *this, x);
    const double s = system.scale;
    const double value = constraint->value;
    switch (constraint->kind) {
        case ConstraintKind::Fix:
            if (r.kind(0) == RefKind::Point) {
                const gp_XY p = r.point(0);
                out.push_back(p.X() - data[0]);
                out.push_back(p.Y() - data[1]);
            } else {
                fixEntity(system, *this, r, out);
            }
            return;
        case ConstraintKind::Coincident: {
            if (r.kind(0) == RefKind::Point && r.kind(1) == RefKind::Point) {
                const gp_XY p = r.point(0);
                const gp_XY q = r.point(1);
                out.push_back(p.X() - q.X());
                out.push_back(p.Y() - q.Y());
                return;
            }
            const std::size_t pi = r.which(RefKind::Point);
            const gp_XY p = r.point(pi);
            if (r.kind(1 - pi) == RefKind::Line) {
                out.push_back(sd(p, r.line(1 - pi)));
            } else {
                const Circ c = r.circle(1 - pi);
                out.push_back((p - c.c).Modulus() - c.r);
            }
            return;
        }
        case ConstraintKind::Horizontal:
        case ConstraintKind::Vertical: {
            gp_XY a;
            gp_XY b;
            if (r.kind(0) == RefKind::Line) {
                const Seg l = r.line(0);
                a = l.a;
                b = l.a + l.d;
            } else {
                a = r.point(0);
                b = r.point(1);
            }
            out.push_back(constraint->kind == ConstraintKind::Horizontal ? a.Y() - b.Y() : a.X() - b.X());
            return;
        }
        case ConstraintKind::Parallel:
        case ConstraintKind::Perpendicular:
        case ConstraintKind::Collinear: {
            const Seg l1 = r.line(0);
            const Seg l2 = r.line(1);
            const double norm = std::max(l1.d.Modulus() * l2.d.Modulus(), kGuard);
            const bool perpendicular = constraint->kind == ConstraintKind::Perpendicular;
            out.push_back(s * (perpendicular ? dot(l1.d, l2.d) : cross(l1.d, l2.d)) / norm);
            if (constraint->kind == ConstraintKind::Collinear) {
                out.push_back(sd(l2.a, l1));
            }
            return;
        }
        case ConstraintKind::Equal:
            if (r.kind(0) == RefKind::Line) {
                out.push_back(r.line(0).d.Modulus() - r.line(1).d.Modulus());
            } else {
                out.push_back(r.circle(0).r - r.circle(1).r);
            }
            return;
        case ConstraintKind::Concentric: {
            const gp_XY c1 = r.circle(0).c;
            const gp_XY c2 = r.circle(1).c;
            out.push_back(c1.X() - c2.X());
            out.push_back(c1.Y() - c2.Y());
            return;
        }
        case ConstraintKind::Midpoint: {
            const std::size_t pi = r.which(RefKind::Point);
            const gp_XY p = r.point(pi);
            const Seg l = r.line(1 - pi);
            const gp_XY b = l.a + l.d;
            out.push_back(p.X() - (l.a.X() + b.X()) / 2.0);
            out.push_back(p.Y() - (l.a.Y() + b.Y()) / 2.0);
            return;
        }
        case ConstraintKind::Tangent: {
            if (r.kind(0) == RefKind::Circle && r.kind(1) == RefKind::Circle) {
                const Circ c1 = r.circle(0);
                const Circ c2 = r.circle(1);
                const double d = (c1.c - c2.c).Modulus();
                out.push_back(data[0] > 0.0 ? d - (c1.r + c2.r) : d - std::abs(c1.r - c2.r));
                return;
            }
            const std::size_t ci = r.which(RefKind::Circle);
            const Seg l = r.line(1 - ci);
            const Circ c = r.circle(ci);
            if (data.size() > 1 && data[1] > 0.0) {
                const ResolvedRef end{RefKind::Point, refs[ci].entity, data[1] > 1.5 ? 2 : 1};
                const gp_XY e = evalPoint(system, end, x).XY();
                const gp_XY radial = e - c.c;
                out.push_back(s * dot(l.d, radial) / std::max(l.d.Modulus() * radial.Modulus(), kGuard));
            } else {
                out.push_back(sd(c.c, l) * data[0] - c.r);
            }
            return;
        }
        case ConstraintKind::Symmetric: {
            const gp_XY p1 = r.point(0);
            const gp_XY p2 = r.point(1);
            const Seg l = r.line(2);
            out.push_back(sd((p1 + p2) / 2.0, l));
            out.push_back(dot(p2 - p1, l.d) / std::max(l.d.Modulus(), kGuard));
            return;
        }
        case ConstraintKind::EqualDistance: {
            const gp_XY p0 = r.point(0);
            out.push_back((p0 - r.point(1)).Modulus() - (p0 - r.point(2)).Modulus());
            return;
        }
        case ConstraintKind::EqualOffset:
            out.push_back(offsetMeasure(r, 0) * data[0] - offsetMeasure(r, 2) * data[1]);
            return;
        case ConstraintKind::Inline: {
            const gp_XY p0 = r.point(0);
            out.push_back(sd(r.point(2), Seg{p0, r.point(1) - p0}));
            return;
        }
        case ConstraintKind::Distance:
            if (r.kind(0) == RefKind::Point && r.kind(1) == RefKind::Point) {
                out.push_back((r.point(0) - r.point(1)).Modulus() - value);
            } else if (r.kind(0) == RefKind::Line && r.kind(1) == RefKind::Line) {
                out.push_back(sd(r.line(1).a, r.line(0)) * data[0] - value);
            } else {
                const std::size_t pi = r.which(RefKind::Point);
                out.push_back(sd(r.point(pi), r.line(1 - pi)) * data[0] - value);
            }
            return;
        case ConstraintKind::HorizontalDistance:
            out.push_back((r.point(1).X() - r.point(0).X()) * data[0] - value);
            return;
        case ConstraintKind::VerticalDistance:
            out.push_back((r.point(1).Y() - r.point(0).Y()) * data[0] - value);
            return;
        case ConstraintKind::Length:
            out.push_back(r.line(0).d.Modulus() - value);
            return;
        case ConstraintKind::Radius:
            out.push_back(r.circle(0).r - value);
            return;
        case ConstraintKind::Diameter:
            out.push_back(2.0 * r.circle(0).r - value);
            return;
        case ConstraintKind::Angle:
            out.push_back(angleResidual(s, r.line(0), r.line(1), value, data[0]));
            return;
    }
}

}  // namespace cad::sketch
