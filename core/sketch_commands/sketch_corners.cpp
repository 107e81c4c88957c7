// Finding a corner of two lines and the trim distances, centre and sweep of its fillet or bevel.
#include "core/sketch_commands/sketch_corners.h"

#include <algorithm>
#include <cmath>

#include "core/base/units.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/named_points.h"

namespace cad::sketch {
namespace {

/// A line of the corner seen from the corner: its far end, length and unit direction away.
struct Leg {
    gp_Pnt2d far;
    double length = 0.0;
    gp_Vec2d direction;
};

const Line* lineNamed(const std::vector<Entity>& entities, const std::string& name)
{
    const Entity* entity = findEntity(entities, name);
    return entity != nullptr ? std::get_if<Line>(&entity->geometry) : nullptr;
}

Leg legOf(const Line& line, const std::string& cornerPart, const gp_Pnt2d& corner)
{
    Leg leg;
    leg.far = cornerPart == "start" ? line.end : line.start;
    const gp_Vec2d away(corner, leg.far);
    leg.length = away.Magnitude();
    leg.direction = leg.length > 0.0 ? away / leg.length : gp_Vec2d(0.0, 0.0);
    return leg;
}

}  // namespace

std::optional<Corner> findCorner(const Reference& reference, const std::vector<Entity>& entities)
{
    const std::optional<gp_Pnt2d> position = pointAt(reference, entities);
    if (!position) {
        return std::nullopt;
    }
    std::vector<Reference> candidates;
    for (const Entity& entity : entities) {
        const auto* line = std::get_if<Line>(&entity.geometry);
        if (line == nullptr) {
            continue;
        }
        if (line->start.Distance(*position) < 1e-7) {
            candidates.push_back({entity.name, "start"});
        }
        if (line->end.Distance(*position) < 1e-7) {
            candidates.push_back({entity.name, "end"});
        }
        if (candidates.size() > 2) {
            return std::nullopt;
        }
    }
    if (candidates.size() != 2 || candidates[0].entity == candidates[1].entity) {
        return std::nullopt;
    }
    if (candidates[1] == reference) {
        std::swap(candidates[0], candidates[1]);
    }
    return Corner{candidates[0], candidates[1], *position};
}

Result<RoundedCorner> roundCorner(const Corner& corner, const std::vector<Entity>& entities, bool fillet,
                                  double size, std::optional<double> distance2)
{
    const Line* line1 = lineNamed(entities, corner.first.entity);
    const Line* line2 = lineNamed(entities, corner.second.entity);
    if (line1 == nullptr || line2 == nullptr) {
        return Error{"The corner must join two lines."};
    }
    const gp_Pnt2d& p = corner.position;
    const Leg leg1 = legOf(*line1, corner.first.part, p);
    const Leg leg2 = legOf(*line2, corner.second.part, p);

    const double theta = std::acos(std::clamp(leg1.direction.Dot(leg2.direction), -1.0, 1.0));
    const bool noLength = !(leg1.length > 0.0) || !(leg2.length > 0.0);
    if (!noLength && (theta < 1e-6 || theta > kPi - 1e-6)) {
        return Error{"The lines at that corner are in line with each other; there is no corner to round."};
    }
    const char* sizeMessage =
        fillet ? "The radius must be greater than zero." : "The chamfer distance must be greater than zero.";
    if (!(size > 0.0) || (distance2 && !(*distance2 > 0.0))) {
        return Error{sizeMessage};
    }

    const double d1 = fillet ? size / std::tan(theta / 2.0) : size;
    const double d2 = fillet ? d1 : distance2.value_or(size);
    // A line of no length (its ends on the corner) leaves no room for any cut.
    if (noLength || d1 >= leg1.length - 1e-6 || d2 >= leg2.length - 1e-6) {
        if (!fillet) {
            return Error{"That chamfer is longer than the lines it cuts."};
        }
        const double largest = noLength ? 0.0 : std::tan(theta / 2.0) * std::min(leg1.length, leg2.length);
        return Error{"That radius is too large for these lines (the largest that fits is about " +
                     units::formatFixed(largest, 6) + " mm)."};
    }

    RoundedCorner rounded;
    rounded.firstEnd = p.Translated(leg1.direction * d1);
    rounded.secondEnd = p.Translated(leg2.direction * d2);
    if (!fillet) {
        rounded.geometry = Line{rounded.firstEnd, rounded.secondEnd};
        return rounded;
    }
    const gp_Vec2d bisector = leg1.direction + leg2.direction;
    const gp_Pnt2d centre = p.Translated(bisector / bisector.Magnitude() * (size / std::sin(theta / 2.0)));
    const double start = std::atan2(rounded.firstEnd.Y() - centre.Y(), rounded.firstEnd.X() - centre.X());
    const double sweep = std::remainder(
        std::atan2(rounded.secondEnd.Y() - centre.Y(), rounded.secondEnd.X() - centre.X()) - start,
        2.0 * kPi);
    rounded.geometry = Arc{centre, size, toDegrees(start), toDegrees(sweep)};
    return rounded;
}

}  // namespace cad::sketch
