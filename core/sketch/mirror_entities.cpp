// Mirror: the reflection of each kind of geometry, the copies and their symmetric ties.
#include "core/sketch/mirror_entities.h"

#include <cmath>
#include <unordered_map>

#include "core/base/text_utils.h"
#include "core/sketch/named_points.h"

namespace cad::sketch {

namespace {

/// The symmetric and other ties between a chosen entity and its mirrored copy, by the kind of
/// the chosen entity.
void mirrorTies(const Entity& chosen, const std::string& copy, const Reference& line,
                std::vector<ConstraintRequest>& ties)
{
    const std::string& name = chosen.name;
    const auto symmetric = [&](const char* chosenPart, const char* copyPart) {
        ties.push_back({ConstraintKind::Symmetric, {{name, chosenPart}, {copy, copyPart}, line}});
    };
    const Geometry& g = chosen.geometry;
    if (std::holds_alternative<Line>(g) || std::holds_alternative<Slot>(g)) {
        symmetric("start", "start");
        symmetric("end", "end");
    } else if (std::holds_alternative<Circle>(g)) {
        symmetric("center", "center");
        ties.push_back({ConstraintKind::Equal, {{name, ""}, {copy, ""}}});
    } else if (std::holds_alternative<Arc>(g)) {
        symmetric("center", "center");
        symmetric("start", "end");
        symmetric("end", "start");
    } else if (std::holds_alternative<Point>(g)) {
        symmetric("", "");
    } else if (std::holds_alternative<Polygon>(g)) {
        symmetric("center", "center");
    }
}

}  // namespace

gp_Pnt2d mirrorPoint(const gp_Pnt2d& point, const MirrorAxis& axis)
{
    const gp_Vec2d p(axis.point, point);
    const gp_Vec2d reflected = axis.direction * (2.0 * p.Dot(axis.direction)) - p;
    return axis.point.Translated(reflected);
}

std::optional<Geometry> mirrorGeometry(const Geometry& geometry, const MirrorAxis& axis, double axisAngle,
                                       bool axisAligned)
{
    const auto m = [&axis](const gp_Pnt2d& p) { return mirrorPoint(p, axis); };
    if (const auto* line = std::get_if<Line>(&geometry)) {
        return Line{m(line->start), m(line->end)};
    }
    if (const auto* circle = std::get_if<Circle>(&geometry)) {
        return Circle{m(circle->center), circle->radius};
    }
    if (const auto* rectangle = std::get_if<Rectangle>(&geometry)) {
        if (!axisAligned) {
            return std::nullopt;
        }
        const auto corners = rectangle->corners();
        return rectangleFromCorners(m(corners[0]), m(corners[2]));
    }
    if (const auto* point = std::get_if<Point>(&geometry)) {
        return Point{m(point->position)};
    }
    if (const auto* arc = std::get_if<Arc>(&geometry)) {
        double start = std::fmod(2.0 * axisAngle - (arc->startAngle + arc->sweepAngle), 360.0);
        if (start < 0.0) {
            start += 360.0;
        }
        return Arc{m(arc->center), arc->radius, start, arc->sweepAngle};
    }
    if (const auto* polygon = std::get_if<Polygon>(&geometry)) {
        return Polygon{m(polygon->center), polygon->radius, polygon->sides,
                       2.0 * axisAngle - polygon->rotation};
    }
    if (const auto* spline = std::get_if<Spline>(&geometry)) {
        Spline copy = *spline;
        for (gp_Pnt2d& p : copy.points) {
            p = m(p);
        }
        return copy;
    }
    if (const auto* slot = std::get_if<Slot>(&geometry)) {
        return Slot{m(slot->start), m(slot->end), slot->width};
    }
    return std::nullopt;  // text
}

Result<EditResult> mirrorEntities(const std::vector<Entity>& entities,
                                  const std::vector<Constraint>& constraints,
                                  const std::vector<std::string>& names, const Reference& line)
{
    if (names.empty()) {
        return Error{"Choose what to mirror."};
    }
    const std::string lineName = referenceName(line);
    const auto ends = lineAt(line, entities);
    if (!ends || !(ends->first.Distance(ends->second) > kZeroLength)) {
        return Error{"'" + text::excerpt(lineName) + "' isn't a line to mirror across."};
    }
    MirrorAxis axis{ends->first, gp_Vec2d(ends->first, ends->second).Normalized()};
    const double axisAngle = toDegrees(std::atan2(axis.direction.Y(), axis.direction.X()));
    const double r = std::fmod(std::abs(axisAngle), 90.0);
    const bool axisAligned = std::abs(r) < 1e-9 || std::abs(r - 90.0) < 1e-9;

    EditResult edit{entities, constraints, {}, {}, {}};
    // Room for every copy (a rectangle may become four lines), so that `chosen` below stays put.
    edit.entities.reserve(entities.size() + 4 * names.size());
    // Positions by name in the growing list, the first of a name winning: as every lookup of the
    // operation, a name finds the copies made so far too.
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(edit.entities.capacity());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        positions.emplace(entities[i].name, i);
    }
    NewEntityNames newNames(entities);
    std::vector<ConstraintRequest> ties;
    const auto append = [&](std::string name, Geometry geometry, bool construction) {
        positions.emplace(name, edit.entities.size());
        edit.entities.push_back(Entity{name, std::move(geometry), construction, {}, {}});
        edit.added.push_back(std::move(name));
    };
    for (const std::string& name : names) {
        if (name == lineName || name == line.entity) {
            continue;  // the mirror line is never mirrored
        }
        const auto found = positions.find(name);
        if (found == positions.end()) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        const Entity& chosen = edit.entities[found->second];
        if (std::holds_alternative<Text>(chosen.geometry)) {
            return Error{
                "Text can't be mirrored (its letters would read backwards): convert it to outlines first."};
        }
        if (std::optional<Geometry> mirrored =
                mirrorGeometry(chosen.geometry, axis, axisAngle, axisAligned)) {
            std::string copy = newNames.next(entityKindName(*mirrored));
            mirrorTies(chosen, copy, line, ties);
            append(std::move(copy), std::move(*mirrored), chosen.construction);
            continue;
        }
        // A rectangle across a slanted line: its four sides as separate, untied lines.
        const auto c = std::get<Rectangle>(chosen.geometry).corners();
        const bool construction = chosen.construction;
        for (std::size_t k = 1; k <= 4; ++k) {
            append(newNames.next("Line"), Line{mirrorPoint(c[k - 1], axis), mirrorPoint(c[k % 4], axis)},
                   construction);
        }
    }
    tryAddConstraints(edit, ties);
    const std::size_t n = names.size();
    edit.message = "Mirrored " + std::to_string(n) + (n == 1 ? " entity" : " entities") + " across " +
                   text::toValidUtf8(lineName) + ".";
    return edit;
}

}  // namespace cad::sketch
