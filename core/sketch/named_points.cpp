// Lookups of positions in a sketch, evaluated from the entities' current values.
#include "core/sketch/named_points.h"

#include <cmath>
#include <string>

#include "core/sketch/discretize.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

/// The reference resolved, with the parameter block of its entity (empty for the datums).
struct Located {
    ResolvedRef ref;
    std::vector<double> block;
    const Geometry* geometry = nullptr;
};

std::optional<Located> locate(const Reference& reference, const std::vector<Entity>& entities, RefKind kind)
{
    const Result<ResolvedRef> r = resolveRef(reference, entities);
    if (!r.ok() || r->kind != kind) {
        return std::nullopt;
    }
    Located out{*r, {}, nullptr};
    if (r->entity >= 0) {
        out.geometry = &entities[static_cast<std::size_t>(r->entity)].geometry;
        appendParameters(*out.geometry, out.block);
    }
    return out;
}

gp_Pnt2d middle(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return gp_Pnt2d((a.XY() + b.XY()) / 2.0);
}

/// The foot of p on the infinite line through a with direction d.
gp_Pnt2d foot(const gp_Pnt2d& p, const std::pair<gp_Pnt2d, gp_Pnt2d>& line)
{
    const gp_XY a = line.first.XY();
    const gp_XY d = line.second.XY() - a;
    const double t = (p.XY() - a).Dot(d) / std::max(d.SquareModulus(), 1e-12);
    return gp_Pnt2d(a + d * t);
}

std::optional<gp_Pnt2d> angleAnchor(const std::pair<gp_Pnt2d, gp_Pnt2d>& l1,
                                    const std::pair<gp_Pnt2d, gp_Pnt2d>& l2)
{
    const gp_XY a1 = l1.first.XY();
    const gp_XY d1 = l1.second.XY() - a1;
    const gp_XY a2 = l2.first.XY();
    const gp_XY d2 = l2.second.XY() - a2;
    const double denominator = d1.Crossed(d2);
    if (std::abs(denominator) < 1e-12) {
        return middle(l1.first, l1.second);
    }
    return gp_Pnt2d(a1 + d1 * ((a2 - a1).Crossed(d2) / denominator));
}

}  // namespace

std::optional<gp_Pnt2d> pointAt(const Reference& reference, const std::vector<Entity>& entities)
{
    const std::optional<Located> at = locate(reference, entities, RefKind::Point);
    if (!at) {
        return std::nullopt;
    }
    if (at->geometry == nullptr) {
        return gp_Pnt2d(0.0, 0.0);
    }
    return blockPoint(*at->geometry, at->block.data(), at->ref.part);
}

std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> lineAt(const Reference& reference,
                                                    const std::vector<Entity>& entities)
{
    const std::optional<Located> at = locate(reference, entities, RefKind::Line);
    if (!at) {
        return std::nullopt;
    }
    if (at->geometry == nullptr) {
        const gp_Pnt2d end = at->ref.entity == kXAxisEntity ? gp_Pnt2d(1.0, 0.0) : gp_Pnt2d(0.0, 1.0);
        return std::make_pair(gp_Pnt2d(0.0, 0.0), end);
    }
    return blockLine(*at->geometry, at->block.data(), at->ref.part);
}

std::optional<CircleValue> circleAt(const Reference& reference, const std::vector<Entity>& entities)
{
    const std::optional<Located> at = locate(reference, entities, RefKind::Circle);
    if (!at || at->geometry == nullptr) {
        return std::nullopt;
    }
    return CircleValue{gp_Pnt2d(at->block[0], at->block[1]), at->block[2]};
}

std::vector<NamedPoint> namedPoints(const Entity& entity)
{
    std::vector<std::string> parts;
    const auto numbered = [&parts](const char* stem, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            parts.push_back(stem + std::to_string(i));
        }
    };
    switch (entity.geometry.index()) {
        case kKindOf<Line>:
            parts = {"start", "end"};
            break;
        case kKindOf<Circle>:
            parts = {"center"};
            break;
        case kKindOf<Rectangle>:
            parts = {"bottom_left", "bottom_right", "top_right", "top_left", "center"};
            break;
        case kKindOf<Point>:
            parts = {""};
            break;
        case kKindOf<Arc>:
            parts = {"center", "start", "end"};
            break;
        case kKindOf<Polygon>:
            parts = {"center"};
            numbered("corner",
                     static_cast<std::size_t>(std::max(std::get<Polygon>(entity.geometry).sides, 0)));
            break;
        case kKindOf<Spline>:
            numbered("point", std::get<Spline>(entity.geometry).points.size());
            break;
        case kKindOf<Slot>:
            parts = {"start", "end"};
            break;
        default:
            parts = {"position"};
            break;
    }
    std::vector<double> block;
    appendParameters(entity.geometry, block);
    std::vector<NamedPoint> out;
    out.reserve(parts.size());
    for (std::string& part : parts) {
        Reference reference{entity.name, std::move(part)};
        const Result<ResolvedRef> r = resolvePart(reference, entity, 0);
        if (r.ok() && r->kind == RefKind::Point) {
            const gp_Pnt2d position = blockPoint(entity.geometry, block.data(), r->part);
            out.push_back({std::move(reference), position});
        }
    }
    return out;
}

std::vector<PickSegment> entitySegments(const Entity& entity, double deflection)
{
    std::vector<PickSegment> out;
    if (std::holds_alternative<Point>(entity.geometry)) {
        return out;
    }
    std::vector<double> block;
    appendParameters(entity.geometry, block);
    const auto side = [&](const std::string& part, std::int32_t index) {
        const auto [a, b] = blockLine(entity.geometry, block.data(), index);
        out.push_back({{entity.name, part}, {a, b}});
    };
    if (std::holds_alternative<Rectangle>(entity.geometry)) {
        side("bottom", 0);
        side("right", 1);
        side("top", 2);
        side("left", 3);
        return out;
    }
    if (const Polygon* polygon = std::get_if<Polygon>(&entity.geometry)) {
        for (std::int32_t i = 0; i < polygon->sides; ++i) {
            side("edge" + std::to_string(i), i);
        }
        return out;
    }
    for (Polyline& polyline : discretize(entity.geometry, deflection)) {
        out.push_back({{entity.name, ""}, std::move(polyline)});
    }
    return out;
}

std::optional<gp_Pnt2d> dimensionAnchors(const Constraint& constraint, const std::vector<Entity>& entities)
{
    if (!constraintHasValue(constraint.kind) || constraint.refs.empty()) {
        return std::nullopt;
    }
    const std::vector<Reference>& refs = constraint.refs;
    switch (constraint.kind) {
        case ConstraintKind::Length: {
            const auto line = lineAt(refs[0], entities);
            return line ? std::optional(middle(line->first, line->second)) : std::nullopt;
        }
        case ConstraintKind::Radius:
        case ConstraintKind::Diameter: {
            const auto circle = circleAt(refs[0], entities);
            return circle ? std::optional(circle->center) : std::nullopt;
        }
        case ConstraintKind::Angle: {
            if (refs.size() < 2) {
                return std::nullopt;
            }
            const auto l1 = lineAt(refs[0], entities);
            const auto l2 = lineAt(refs[1], entities);
            return l1 && l2 ? angleAnchor(*l1, *l2) : std::nullopt;
        }
        default:
            break;
    }
    if (refs.size() < 2) {
        return std::nullopt;
    }
    const auto p1 = pointAt(refs[0], entities);
    const auto p2 = pointAt(refs[1], entities);
    if (p1 && p2) {
        return middle(*p1, *p2);
    }
    const auto l1 = lineAt(refs[0], entities);
    const auto l2 = lineAt(refs[1], entities);
    if (p1 && l2) {
        return middle(*p1, foot(*p1, *l2));
    }
    if (l1 && p2) {
        return middle(*p2, foot(*p2, *l1));
    }
    if (l1 && l2) {
        const gp_Pnt2d m = middle(l2->first, l2->second);
        return middle(m, foot(m, *l1));
    }
    return std::nullopt;
}

}  // namespace cad::sketch
