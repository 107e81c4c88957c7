// Rapids planned over the material an operation starts from.
#include "core/cam/rapid_planning.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/cam/toolpath_building.h"

namespace cad::cam {

void keepRapidsAboveMaterial(Toolpath& toolpath, const MaterialBefore& material, const Heights& heights,
                             double radius, double plungeFeed)
{
    const double lift = std::max(0.0, heights.retract - heights.top);
    Toolpath out;
    out.reserve(toolpath.size());
    std::optional<Point3> at;
    for (ToolpathStep& step : toolpath) {
        const Move* move = std::get_if<Move>(&step);
        if (move == nullptr) {
            out.push_back(std::move(step));
            continue;
        }
        const Point3 to{move->x, move->y, move->z};
        const std::optional<Point3> from = at;
        at = to;
        const bool across = from && std::hypot(to.x - from->x, to.y - from->y) > 1e-9;
        if (!from || move->kind != MoveKind::Rapid || (!across && to.z >= from->z)) {
            out.push_back(std::move(step));
            continue;
        }
        const Point2 start{from->x, from->y};
        const Point2 end{to.x, to.y};
        const double highest = highestMaterial(material, start, end, radius);
        if (highest <= std::min(from->z, to.z) + kMaterialTolerance) {
            out.push_back(std::move(step));
            continue;
        }
        // Up where the tool stands, across above everything on the way, down over the end.
        double travel = highest + lift;
        if (travel > heights.clearance && heights.clearance >= highest) {
            travel = heights.clearance;
        }
        travel = std::max(travel, from->z);
        if (travel > from->z + 1e-9) {
            out.emplace_back(rapidMove(from->x, from->y, travel));
        }
        if (across) {
            out.emplace_back(rapidMove(to.x, to.y, travel));
        }
        if (to.z >= travel - 1e-9) {
            if (to.z > travel + 1e-9) {
                out.emplace_back(rapidMove(to.x, to.y, to.z));
            }
            continue;
        }
        const double below = highestMaterial(material, end, end, radius);
        if (below <= to.z + kMaterialTolerance) {
            out.emplace_back(rapidMove(to.x, to.y, to.z));
            continue;
        }
        const double stop = std::clamp(below + lift, to.z, travel);
        if (stop < travel - 1e-9) {
            out.emplace_back(rapidMove(to.x, to.y, stop));
        }
        if (to.z < stop - 1e-9) {
            out.emplace_back(lineMove(MoveRole::Plunge, to.x, to.y, to.z, plungeFeed));
        }
    }
    toolpath = std::move(out);
}

}  // namespace cad::cam
