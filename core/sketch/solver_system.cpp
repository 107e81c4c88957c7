// Parameter blocks of the entity kinds, the solver system over an entity list, the compiling of
// constraints into rows, and points, lines and the residual vector evaluated from parameters.
#include "core/sketch/solver_system.h"

#include <algorithm>
#include <cmath>

#include "core/sketch/overloaded.h"

namespace cad::sketch {

int parameterCount(const Geometry& geometry)
{
    switch (geometry.index()) {
        case kKindOf<Line>:
            return 4;
        case kKindOf<Circle>:
            return 3;
        case kKindOf<Rectangle>:
            return 4;
        case kKindOf<Point>:
            return 2;
        case kKindOf<Arc>:
            return 5;
        case kKindOf<Polygon>:
            return 4;
        case kKindOf<Spline>:
            return 2 * static_cast<int>(std::get<Spline>(geometry).points.size());
        case kKindOf<Slot>:
            return 5;
        default:
            return 2;
    }
}

void appendParameters(const Geometry& geometry, std::vector<double>& out)
{
    const auto xy = [&out](const gp_Pnt2d& p) {
        out.push_back(p.X());
        out.push_back(p.Y());
    };
    std::visit(Overloaded{
                   [&](const Line& g) {
                       xy(g.start);
                       xy(g.end);
                   },
                   [&](const Circle& g) {
                       xy(g.center);
                       out.push_back(g.radius);
                   },
                   [&](const Rectangle& g) {
                       out.insert(out.end(), {g.x, g.y, g.width, g.height});
                   },
                   [&](const Point& g) { xy(g.position); },
                   [&](const Arc& g) {
                       xy(g.center);
                       out.insert(out.end(), {g.radius, toRadians(g.startAngle), toRadians(g.sweepAngle)});
                   },
                   [&](const Polygon& g) {
                       xy(g.center);
                       out.insert(out.end(), {g.radius, toRadians(g.rotation)});
                   },
                   [&](const Spline& g) {
                       for (const gp_Pnt2d& p : g.points) {
                           xy(p);
                       }
                   },
                   [&](const Slot& g) {
                       xy(g.start);
                       xy(g.end);
                       out.push_back(g.width);
                   },
                   [&](const Text& g) { xy(g.position); },
               },
               geometry);
}

Geometry geometryFromParameters(std::span<const double> block, const Geometry& old)
{
    CAD_ASSERT(static_cast<int>(block.size()) >= parameterCount(old));
    const double* p = block.data();
    return std::visit(Overloaded{
                          [&](const Line&) -> Geometry {
                              return Line{gp_Pnt2d(p[0], p[1]), gp_Pnt2d(p[2], p[3])};
                          },
                          [&](const Circle&) -> Geometry {
                              return Circle{gp_Pnt2d(p[0], p[1]), p[2]};
                          },
                          [&](const Rectangle&) -> Geometry {
                              return Rectangle{p[0], p[1], p[2], p[3]};
                          },
                          [&](const Point&) -> Geometry { return Point{gp_Pnt2d(p[0], p[1])}; },
                          [&](const Arc&) -> Geometry {
                              return Arc{gp_Pnt2d(p[0], p[1]), p[2], toDegrees(p[3]), toDegrees(p[4])};
                          },
                          [&](const Polygon& g) -> Geometry {
                              return Polygon{gp_Pnt2d(p[0], p[1]), p[2], g.sides, toDegrees(p[3])};
                          },
                          [&](const Spline& g) -> Geometry {
                              Spline s;
                              s.closed = g.closed;
                              s.points.reserve(g.points.size());
                              for (std::size_t i = 0; i < g.points.size(); ++i) {
                                  s.points.emplace_back(p[2 * i], p[2 * i + 1]);
                              }
                              return s;
                          },
                          [&](const Slot&) -> Geometry {
                              return Slot{gp_Pnt2d(p[0], p[1]), gp_Pnt2d(p[2], p[3]), p[4]};
                          },
                          [&](const Text& g) -> Geometry {
                              Text t = g;
                              t.position = gp_Pnt2d(p[0], p[1]);
                              return t;
                          },
                      },
                      old);
}

Geometry applyParameters(std::span<const double> block, const Entity& entity)
{
    return geometryFromParameters(block, entity.geometry);
}

SolverSystem::SolverSystem(const std::vector<Entity>& list) : entities(&list)
{
    offsets.reserve(list.size() + 1);
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    for (const Entity& entity : list) {
        offsets.push_back(static_cast<std::int32_t>(start.size()));
        appendParameters(entity.geometry, start);
        for (const gp_Pnt2d& p : keyPoints(entity.geometry)) {
            // A point that is not finite says nothing about the sketch's size.
            if (std::isfinite(p.X()) && std::isfinite(p.Y())) {
                minX = std::min(minX, p.X());
                maxX = std::max(maxX, p.X());
                minY = std::min(minY, p.Y());
                maxY = std::max(maxY, p.Y());
            }
        }
    }
    offsets.push_back(static_cast<std::int32_t>(start.size()));
    const double diagonal = std::hypot(maxX - minX, maxY - minY);
    scale = diagonal < 1.0 ? 1.0 : diagonal;
}

Result<void> SolverSystem::addConstraints(const std::vector<Constraint>& constraints)
{
    return buildRows(*this, constraints);
}

namespace {

/// The data of a row, completed where a stored constraint lacks what its equations read.
std::vector<double> rowData(const SolverSystem& system, const Constraint& c,
                            const std::vector<ResolvedRef>& refs)
{
    std::vector<double> data = c.data;
    std::size_t signs = 0;
    switch (c.kind) {
        case ConstraintKind::Fix:
            if (refs[0].kind == RefKind::Point && data.size() < 2) {
                const gp_Pnt2d p = evalPoint(system, refs[0], system.start);
                data = {p.X(), p.Y()};
            }
            return data;
        case ConstraintKind::Tangent:
        case ConstraintKind::HorizontalDistance:
        case ConstraintKind::VerticalDistance:
        case ConstraintKind::Angle:
            signs = 1;
            break;
        case ConstraintKind::EqualOffset:
            signs = 2;
            break;
        case ConstraintKind::Distance:
            signs = refs[0].kind == RefKind::Point && refs[1].kind == RefKind::Point ? 0 : 1;
            break;
        default:
            break;
    }
    if (data.size() < signs) {
        data.resize(signs, 1.0);
    }
    return data;
}

}  // namespace

Result<void> buildRows(SolverSystem& system, const std::vector<Constraint>& constraints)
{
    const std::vector<Entity>& entities = *system.entities;
    const EntityNames names(entities);
    system.rows.clear();
    system.rows.reserve(constraints.size());
    for (const Constraint& c : constraints) {
        ConstraintRow row;
        row.constraint = &c;
        row.refs.reserve(c.refs.size());
        for (const Reference& ref : c.refs) {
            Result<ResolvedRef> r = resolveRef(ref, entities, names);
            if (!r.ok()) {
                return Error{c.id + ": " + r.error()};
            }
            row.refs.push_back(*r);
        }
        // Constraints are made with suitable references; one read from a file may not be.
        const std::string misfit = arityMessage(c.kind, row.refs);
        if (!misfit.empty()) {
            return Error{c.id + ": " + std::string(constraintKindName(c.kind)) + ": " + misfit};
        }
        row.data = rowData(system, c, row.refs);
        system.rows.push_back(std::move(row));
    }
    return {};
}

gp_Pnt2d blockPoint(const Geometry& geometry, const double* p, std::int32_t part)
{
    switch (geometry.index()) {
        case kKindOf<Line>:
            return part == 0 ? gp_Pnt2d(p[0], p[1]) : gp_Pnt2d(p[2], p[3]);
        case kKindOf<Rectangle>:
            switch (part) {
                case 0:
                    return gp_Pnt2d(p[0], p[1]);
                case 1:
                    return gp_Pnt2d(p[0] + p[2], p[1]);
                case 2:
                    return gp_Pnt2d(p[0] + p[2], p[1] + p[3]);
                case 3:
                    return gp_Pnt2d(p[0], p[1] + p[3]);
                default:
                    return gp_Pnt2d(p[0] + p[2] / 2.0, p[1] + p[3] / 2.0);
            }
        case kKindOf<Arc>: {
            if (part == 0) {
                return gp_Pnt2d(p[0], p[1]);
            }
            const double a = part == 1 ? p[3] : p[3] + p[4];
            return gp_Pnt2d(p[0] + p[2] * std::cos(a), p[1] + p[2] * std::sin(a));
        }
        case kKindOf<Polygon>: {
            if (part < 0) {
                return gp_Pnt2d(p[0], p[1]);
            }
            const double a = part * 2.0 * kPi / std::get<Polygon>(geometry).sides + p[3];
            return gp_Pnt2d(p[0] + p[2] * std::cos(a), p[1] + p[2] * std::sin(a));
        }
        case kKindOf<Spline>:
            return gp_Pnt2d(p[2 * part], p[2 * part + 1]);
        case kKindOf<Slot>:
            return part == 0 ? gp_Pnt2d(p[0], p[1]) : gp_Pnt2d(p[2], p[3]);
        default:
            return gp_Pnt2d(p[0], p[1]);  // circle, point, text
    }
}

std::pair<gp_Pnt2d, gp_Pnt2d> blockLine(const Geometry& geometry, const double* p, std::int32_t part)
{
    switch (geometry.index()) {
        case kKindOf<Rectangle>: {
            static constexpr std::int32_t ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
            const std::int32_t side = part >= 0 && part < 4 ? part : 0;
            return {blockPoint(geometry, p, ends[side][0]), blockPoint(geometry, p, ends[side][1])};
        }
        case kKindOf<Polygon>: {
            const std::int32_t sides = std::get<Polygon>(geometry).sides;
            return {blockPoint(geometry, p, part),
                    blockPoint(geometry, p, sides > 0 ? (part + 1) % sides : 0)};
        }
        default:
            return {gp_Pnt2d(p[0], p[1]), gp_Pnt2d(p[2], p[3])};  // line
    }
}

gp_Pnt2d evalPoint(const SolverSystem& system, const ResolvedRef& ref, std::span<const double> x)
{
    if (ref.entity < 0) {
        return gp_Pnt2d(0.0, 0.0);
    }
    return blockPoint((*system.entities)[static_cast<std::size_t>(ref.entity)].geometry,
                      x.data() + system.offsets[static_cast<std::size_t>(ref.entity)], ref.part);
}

std::pair<gp_Pnt2d, gp_Pnt2d> evalLine(const SolverSystem& system, const ResolvedRef& ref,
                                       std::span<const double> x)
{
    if (ref.entity == kXAxisEntity) {
        return {gp_Pnt2d(0.0, 0.0), gp_Pnt2d(1.0, 0.0)};
    }
    if (ref.entity == kYAxisEntity) {
        return {gp_Pnt2d(0.0, 0.0), gp_Pnt2d(0.0, 1.0)};
    }
    if (ref.entity < 0) {
        return {gp_Pnt2d(0.0, 0.0), gp_Pnt2d(0.0, 0.0)};
    }
    return blockLine((*system.entities)[static_cast<std::size_t>(ref.entity)].geometry,
                     x.data() + system.offsets[static_cast<std::size_t>(ref.entity)], ref.part);
}

void residuals(const SolverSystem& system, const PinSet& pins, std::span<const double> x,
               std::vector<double>& out)
{
    out.clear();
    for (const ConstraintRow& row : system.rows) {
        row.residuals(system, x, out);
    }
    for (const std::int32_t i : pins.pinned) {
        out.push_back(x[static_cast<std::size_t>(i)] - system.start[static_cast<std::size_t>(i)]);
    }
    if (pins.dragging) {
        const gp_Pnt2d p = evalPoint(system, pins.drag, x);
        out.push_back(p.X() - pins.targetX);
        out.push_back(p.Y() - pins.targetY);
    }
}

}  // namespace cad::sketch
