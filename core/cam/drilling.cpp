// Drilling: nearest-neighbour order, cycle depths from the hole, the drill point or a spot
// diameter, and cycles grouped by depth and retract plane.
#include "core/cam/drilling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/cam/gcode_text.h"
#include "core/cam/helix_milling.h"
#include "core/cam/program_material.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {

namespace {

/// The holes in visiting order: the first hole, then always the nearest one left (the earlier in
/// the list on equal distance).
std::vector<const DrillHole*> visitingOrder(const std::vector<DrillHole>& holes)
{
    std::vector<const DrillHole*> order;
    order.reserve(holes.size());
    std::vector<bool> visited(holes.size(), false);
    std::size_t current = 0;
    for (std::size_t n = 0; n < holes.size(); ++n) {
        visited[current] = true;
        order.push_back(&holes[current]);
        std::size_t nearest = holes.size();
        double best = 0.0;
        for (std::size_t i = 0; i < holes.size(); ++i) {
            if (visited[i]) {
                continue;
            }
            const double dx = holes[i].x - holes[current].x;
            const double dy = holes[i].y - holes[current].y;
            const double d = dx * dx + dy * dy;
            if (nearest == holes.size() || d < best) {
                nearest = i;
                best = d;
            }
        }
        current = nearest;
    }
    return order;
}

/// Opens a cycle for a hole of this bottom and retract plane.
DrillCycle openCycle(const Tool& tool, const DrillingOptions& options, double bottom, double retract,
                     double drillingFeed, double spindleSpeed)
{
    DrillCycle cycle;
    cycle.kind = options.cycle;
    cycle.bottom = bottom;
    cycle.retract = retract;
    cycle.peck = options.peck > 0.0 ? options.peck : tool.diameter;
    cycle.dwell = options.dwell;
    cycle.feed = drillingFeed;
    if (cycle.kind == CycleKind::Peck || cycle.kind == CycleKind::ChipBreak) {
        cycle.peckDecrease = std::max(0.0, options.peckDecrease);
        cycle.minPeck = options.minPeck > 0.0 ? options.minPeck : cycle.peck / 4.0;
    }
    if (cycle.kind == CycleKind::Tap) {
        cycle.pitch = tool.threadPitch;
        cycle.feed = cycle.pitch * spindleSpeed;
    } else if (options.breakthroughDepth > 0.0) {
        cycle.breakthroughDepth = options.breakthroughDepth;
        cycle.breakthroughFeed =
            options.breakthroughFeed > 0.0 ? options.breakthroughFeed : drillingFeed / 2.0;
    }
    return cycle;
}

/// Refuses a pecking cycle whose holes would take more than the limit of pecks each.
Result<void> checkPecks(const DrillCycle& cycle)
{
    if (cycle.kind != CycleKind::Peck && cycle.kind != CycleKind::ChipBreak) {
        return {};
    }
    const double depth = cycle.retract - cycle.bottom;
    if (peckCount(depth, cycle.peck, cycle.peckDecrease, cycle.minPeck, kMaxRepetitions) <= kMaxRepetitions) {
        return {};
    }
    // Name the setting that makes the pecks short: the peck itself, or the shortest peck the
    // pecks shrink to.
    if (cycle.peckDecrease <= 0.0 || depth / cycle.peck > kMaxRepetitions) {
        return Error{"The peck is too small: a hole would need more than 10000 pecks."};
    }
    return Error{"The shortest peck is too small: a hole would need more than 10000 pecks."};
}

/// How much wider than the hole the tool may be where it enters: the path tolerance on each side.
constexpr double kWiderThanHole = 0.01;

/// The tool's width (mm) at `height` mm above its tip: its whole diameter for a tool without a
/// point, else the point's width there, never more than the diameter.
double widthAbove(const Tool& tool, const PointedToolGeometry& point, double height)
{
    if (!point.valid) {
        return tool.diameter;
    }
    const double slope = std::tan(point.halfAngle * std::numbers::pi / 180.0);
    return std::min(tool.diameter, 2.0 * (point.tipRadius + std::max(0.0, height) * slope));
}

/// The lowest the tip of `tool` may go at the hole without its point or body touching the part
/// beside the hole, above the hole's top; minus infinity where nothing is in the way.
double lowestTip(const Tool& tool, const PointedToolGeometry& point, const DrillHole& hole,
                 const PartAround& part)
{
    const double reach = tool.diameter / 2.0;
    const double slope = std::tan(point.halfAngle * std::numbers::pi / 180.0);
    double lowest = -std::numeric_limits<double>::infinity();
    for (const PartSpot& spot : part({hole.x, hole.y}, reach)) {
        if (spot.distance >= reach || !(spot.height > hole.top + kMaterialTolerance)) {
            continue;
        }
        // The tool's surface stands this far above its tip at the spot's distance from the axis.
        const double rise = point.valid ? std::max(0.0, spot.distance - point.tipRadius) / slope : 0.0;
        lowest = std::max(lowest, spot.height - rise);
    }
    return lowest;
}

/// A hole's position for messages and notes.
std::string holeText(const DrillHole& hole)
{
    return formatNumber(hole.x, 3) + ", " + formatNumber(hole.y, 3);
}

}  // namespace

double peckCount(double depth, double peck, double decrease, double minimum, double limit)
{
    if (!(depth > 0.0)) {
        return 0.0;
    }
    if (!(peck > 0.0)) {
        return limit + 1.0;
    }
    double drilled = 0.0;
    double count = 0.0;
    double next = peck;
    while (drilled < depth) {
        if (decrease <= 0.0 || next <= minimum) {
            // Constant pecks from here on: the rest in one division.
            const double step = decrease <= 0.0 ? next : std::max(minimum, 0.0);
            if (!(step > 0.0)) {
                return limit + 1.0;
            }
            return std::min(limit + 1.0, count + std::ceil((depth - drilled) / step));
        }
        drilled += next;
        count += 1.0;
        if (count > limit) {
            return count;
        }
        next = std::max(minimum, next - decrease);
    }
    return count;
}

Result<Toolpath> drilling(const Tool& tool, const DrillingOptions& options, const Heights& heights,
                          double drillingFeed, double spindleSpeed, const MaterialHeight& material,
                          const PartAround& part, std::vector<std::string>* notes)
{
    if (options.holes.empty()) {
        return Error{"Pick the holes to drill."};
    }
    const std::vector<const DrillHole*> order = visitingOrder(options.holes);
    const PointedToolGeometry point = pointedToolGeometry(tool);
    const double pointAllowance =
        options.fullDiameter && tool.tipAngle > 0.0 && tool.tipAngle < 180.0
            ? tool.diameter / 2.0 / std::tan(tool.tipAngle / 2.0 * std::numbers::pi / 180.0)
            : 0.0;
    double spotDepth = 0.0;
    if (options.spotDiameter > 0.0) {
        double halfAngle = 0.0;
        if (tool.tipAngle > 0.0 && tool.tipAngle < 180.0) {
            halfAngle = tool.tipAngle / 2.0;
        } else if (tool.taperAngle > 0.0 && tool.taperAngle < 90.0) {
            halfAngle = tool.taperAngle;
        } else {
            return Error{tool.description + " has no point angle to size a spot by its diameter."};
        }
        if (options.spotDiameter / 2.0 > tool.diameter / 2.0 + 1e-9) {
            return Error{"The spot is wider than " + tool.description + "."};
        }
        spotDepth = std::max(0.0, options.spotDiameter / 2.0 - std::max(0.0, tool.tipDiameter) / 2.0) /
                    std::tan(halfAngle * std::numbers::pi / 180.0);
    }
    // Each hole's retract plane, and the height the tool must keep travelling to it from the hole
    // before (minus infinity for the first, and wherever the material is not known).
    const double distance = heights.retract - heights.top;
    const double radius = tool.diameter / 2.0;
    std::vector<double> planes(order.size());
    std::vector<double> travels(order.size(), -std::numeric_limits<double>::infinity());
    double highest = heights.clearance;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Point2 at{order[i]->x, order[i]->y};
        planes[i] = order[i]->top + distance;
        if (material) {
            planes[i] = std::max(order[i]->top, material(at, at, radius)) + distance;
            if (i > 0) {
                travels[i] = material({order[i - 1]->x, order[i - 1]->y}, at, radius) + distance;
            }
        }
        highest = std::max({highest, planes[i], travels[i]});
    }
    Toolpath path;
    path.emplace_back(rapidMove(order.front()->x, order.front()->y, highest));
    DrillCycle cycle;
    const auto close = [&]() -> Result<void> {
        if (cycle.holes.empty()) {
            return {};
        }
        if (auto checked = checkPecks(cycle); !checked) {
            return checked;
        }
        path.emplace_back(std::move(cycle));
        cycle = DrillCycle{};
        return {};
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const DrillHole* hole = order[i];
        double bottom = options.spotDiameter > 0.0 ? hole->top - spotDepth : hole->bottom - pointAllowance;
        // A tap's diameter is the thread's, wider than the hole drilled for it.
        if (options.spotDiameter <= 0.0 && options.cycle != CycleKind::Tap && hole->diameter > 0.0 &&
            widthAbove(tool, point, hole->top - bottom) > hole->diameter + kWiderThanHole) {
            return Error{"A " + diameterText(hole->diameter / 2.0) + " mm hole is too small for " +
                         tool.description + ": use a smaller tool, or give spot_diameter to spot it."};
        }
        // A point has no size to hold the tool to: the tool goes down clear of the part beside it.
        if (options.spotDiameter <= 0.0 && !(hole->diameter > 0.0) && part &&
            lowestTip(tool, point, *hole, part) > bottom + 1e-6) {
            return Error{tool.description + " can't drill at " + holeText(*hole) +
                         ": the part beside the point is in the way."};
        }
        if (options.spotDiameter > 0.0 && part) {
            const double lowest = lowestTip(tool, point, *hole, part);
            if (lowest >= hole->top - 1e-6) {
                return Error{tool.description + " can't spot the hole at " + holeText(*hole) +
                             ": the part beside it is in the way."};
            }
            if (lowest > bottom + 1e-6) {
                bottom = lowest;
                if (notes != nullptr) {
                    notes->push_back("The spot at " + holeText(*hole) + " is made " +
                                     formatNumber(widthAbove(tool, point, hole->top - bottom), 3) +
                                     " mm wide: a wider one would cut the part beside the hole.");
                }
            }
        }
        const double retract = planes[i];
        const bool joins = !cycle.holes.empty() && std::abs(cycle.bottom - bottom) <= 1e-9 &&
                           std::abs(cycle.retract - retract) <= 1e-9 && travels[i] <= cycle.retract + 1e-6;
        if (!joins) {
            // The tool waits at the last cycle's plane: it climbs first where the way is higher.
            const double at = cycle.holes.empty() ? highest : cycle.retract;
            if (auto closed = close(); !closed) {
                return Error{closed.error()};
            }
            if (i > 0 && travels[i] > at + 1e-6) {
                path.emplace_back(rapidMove(order[i - 1]->x, order[i - 1]->y, travels[i]));
                path.emplace_back(rapidMove(hole->x, hole->y, travels[i]));
            }
            cycle = openCycle(tool, options, bottom, retract, drillingFeed, spindleSpeed);
        }
        cycle.holes.push_back({hole->x, hole->y, hole->top});
    }
    if (auto closed = close(); !closed) {
        return Error{closed.error()};
    }
    path.emplace_back(rapidMove(order.back()->x, order.back()->y, highest));
    return path;
}

}  // namespace cad::cam
