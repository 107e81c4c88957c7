// Building stock grids from boxes and cylinders, the cutter's surface and footprint, and lowering
// the grid along segments, arcs and drilling cycles.
#include "core/cam/stock_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <variant>

namespace cad::cam {
namespace {

bool finite(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// Cells needed along an extent: at least 1, held as floating point so any extent is safe.
double cellCount(double extent, double cell)
{
    return std::max(1.0, std::ceil(extent / cell - 1e-9));
}

/// The cell a grid over extents `dx` by `dy` (finite, mm) uses when `cell` was asked for.
double chosenCell(double dx, double dy, double cell)
{
    if (!(cell > 0.0) || !std::isfinite(cell)) {
        cell = std::max(0.1, std::max(dx, dy) / 600.0);
    }
    if (cellCount(dx, cell) * cellCount(dy, cell) > StockGrid::kMaxCells) {
        const double wide = std::max(std::abs(dx), std::abs(dy)) / StockGrid::kMaxCells;
        const double square =
            std::sqrt(std::abs(dx)) * std::sqrt(std::abs(dy)) / std::sqrt(StockGrid::kMaxCells);
        cell = std::max({cell, wide, square});
        while (cellCount(dx, cell) * cellCount(dy, cell) > StockGrid::kMaxCells) {
            cell *= 1.001;
        }
    }
    return cell;
}

/// A grid of the given corner, extents and cell, every height at `top`.
StockGrid gridOver(double x0, double y0, double dx, double dy, double cell, double bottom, double top)
{
    StockGrid grid;
    grid.cell = chosenCell(dx, dy, cell);
    grid.x0 = x0;
    grid.y0 = y0;
    grid.bottom = bottom;
    grid.top = top;
    grid.nx = static_cast<std::int32_t>(cellCount(dx, grid.cell));
    grid.ny = static_cast<std::int32_t>(cellCount(dy, grid.cell));
    grid.heights.assign(static_cast<std::size_t>(grid.nx) * static_cast<std::size_t>(grid.ny),
                        static_cast<float>(top));
    return grid;
}

bool isConical(ToolType type)
{
    switch (type) {
        case ToolType::ChamferMill:
        case ToolType::Drill:
        case ToolType::SpotDrill:
        case ToolType::CenterDrill:
        case ToolType::Countersink:
        case ToolType::Engraver:
            return true;
        default:
            return false;
    }
}

double bullNoseHeight(double radius, double corner, double distance)
{
    const double c = std::clamp(corner, 0.0, radius);
    if (distance <= radius - c) {
        return 0.0;
    }
    const double e = distance - (radius - c);
    return c - std::sqrt(std::max(0.0, c * c - e * e));
}

bool isArc(const Move& move)
{
    return move.kind == MoveKind::ClockwiseArc || move.kind == MoveKind::CounterClockwiseArc;
}

}  // namespace

double toolSurfaceHeight(const Tool& tool, double distance)
{
    const double radius = tool.diameter / 2.0;
    if (distance > radius + 1e-9) {
        return std::numeric_limits<double>::infinity();
    }
    if (tool.type == ToolType::BallEndMill) {
        return radius - std::sqrt(std::max(0.0, radius * radius - distance * distance));
    }
    if (tool.type == ToolType::BullNoseEndMill) {
        return bullNoseHeight(radius, tool.cornerRadius, distance);
    }
    if (isConical(tool.type)) {
        const double angle = tool.tipAngle > 0.0 && tool.tipAngle < 180.0 ? tool.tipAngle : 118.0;
        const double flat = std::max(0.0, tool.tipDiameter / 2.0);
        if (distance <= flat) {
            return 0.0;
        }
        return (distance - flat) / std::tan(angle / 2.0 * std::numbers::pi / 180.0);
    }
    return tool.cornerRadius > 0.0 ? bullNoseHeight(radius, tool.cornerRadius, distance) : 0.0;
}

StockGrid StockGrid::forBox(const Point3& lower, const Point3& upper, double cell)
{
    const double dx = upper.x - lower.x;
    const double dy = upper.y - lower.y;
    if (!finite(lower) || !finite(upper) || !std::isfinite(dx) || !std::isfinite(dy)) {
        return StockGrid{};
    }
    return gridOver(lower.x, lower.y, dx, dy, cell, lower.z, upper.z);
}

StockGrid StockGrid::forCylinder(double cx, double cy, double radius, double bottom, double top, double cell)
{
    const double side = 2.0 * radius;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(side) || !std::isfinite(bottom) ||
        !std::isfinite(top) || !std::isfinite(cx - radius) || !std::isfinite(cy - radius)) {
        return StockGrid{};
    }
    StockGrid grid = gridOver(cx - radius, cy - radius, side, side, cell, bottom, top);
    for (std::int32_t j = 0; j < grid.ny; ++j) {
        for (std::int32_t i = 0; i < grid.nx; ++i) {
            const double x = grid.x0 + (i + 0.5) * grid.cell;
            const double y = grid.y0 + (j + 0.5) * grid.cell;
            if (std::hypot(x - cx, y - cy) > radius) {
                grid.heights[static_cast<std::size_t>(j) * grid.nx + i] = static_cast<float>(bottom);
            }
        }
    }
    return grid;
}

void StockGrid::cutSegment(const Tool& tool, const Point3& from, const Point3& to)
{
    if (!(tool.diameter > 0.0) || !std::isfinite(tool.diameter) || !finite(from) || !finite(to) ||
        top <= std::min(from.z, to.z)) {
        return;
    }
    const double radius = tool.diameter / 2.0;
    if (tool.diameter != footprintDiameter || tool.cornerRadius != footprintCornerRadius ||
        tool.tipAngle != footprintTipAngle || static_cast<std::int32_t>(tool.type) != footprintType) {
        // Offsets past the grid's own size never land in it: the footprint needs no more.
        const double reach = std::ceil(radius / cell);
        const auto nxReach = static_cast<std::int32_t>(std::min(reach, static_cast<double>(nx)));
        const auto nyReach = static_cast<std::int32_t>(std::min(reach, static_cast<double>(ny)));
        footprint.clear();
        for (std::int32_t dy = -nyReach; dy <= nyReach; ++dy) {
            for (std::int32_t dx = -nxReach; dx <= nxReach; ++dx) {
                const double dz = toolSurfaceHeight(tool, std::hypot(dx * cell, dy * cell));
                if (std::isfinite(dz)) {
                    footprint.push_back({dx, dy, static_cast<float>(dz)});
                }
            }
        }
        footprintDiameter = tool.diameter;
        footprintCornerRadius = tool.cornerRadius;
        footprintTipAngle = tool.tipAngle;
        footprintType = static_cast<std::int32_t>(tool.type);
    }

    // Samples whose footprint cannot touch the grid are left out; those that can keep the
    // positions k / n of the whole segment.
    const double margin = radius + 2.0 * cell;
    const double lowX = x0 - margin;
    const double highX = x0 + nx * cell + margin;
    const double lowY = y0 - margin;
    const double highY = y0 + ny * cell + margin;
    double t0 = 0.0;
    double t1 = 1.0;
    const auto clip = [&](double start, double delta, double low, double high) {
        if (delta == 0.0) {
            return start >= low && start <= high;
        }
        double a = (low - start) / delta;
        double b = (high - start) / delta;
        if (a > b) {
            std::swap(a, b);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        return t0 <= t1;
    };
    if (!clip(from.x, to.x - from.x, lowX, highX) || !clip(from.y, to.y - from.y, lowY, highY)) {
        return;
    }
    const double length = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) +
                                    (to.z - from.z) * (to.z - from.z));
    // Held below 2^50 so that whole-number steps of k stay exact.
    const double count = std::min(std::max(1.0, std::ceil(length / (cell / 2.0))), 1e15);
    const double firstK = std::ceil(t0 * count);
    const double lastK = std::floor(t1 * count);
    const auto floorBottom = static_cast<float>(bottom);
    // A sample on the same cell at the same height as the one before lowers nothing more: skipped.
    std::int32_t lastI = 0;
    std::int32_t lastJ = 0;
    float lastZ = 0.0F;
    bool stamped = false;
    for (double k = firstK; k <= lastK; k += 1.0) {
        const double t = k / count;
        const double x = from.x + t * (to.x - from.x);
        const double y = from.y + t * (to.y - from.y);
        const double column = std::floor((x - x0) / cell);
        const double row = std::floor((y - y0) / cell);
        if (!(column >= -1.0 - nx && column <= 2.0 * nx && row >= -1.0 - ny && row <= 2.0 * ny)) {
            continue;
        }
        const auto i = static_cast<std::int32_t>(column);
        const auto j = static_cast<std::int32_t>(row);
        const auto z = static_cast<float>(from.z + t * (to.z - from.z));
        if (stamped && i == lastI && j == lastJ && z == lastZ) {
            continue;
        }
        stamped = true;
        lastI = i;
        lastJ = j;
        lastZ = z;
        for (const FootprintCell& entry : footprint) {
            const std::int32_t ci = i + entry.dx;
            const std::int32_t cj = j + entry.dy;
            if (ci < 0 || cj < 0 || ci >= nx || cj >= ny) {
                continue;
            }
            float& h = heights[static_cast<std::size_t>(cj) * nx + ci];
            const float s = z + entry.dz;
            if (h > s) {
                const float lowered = std::max(s, floorBottom);
                removed += static_cast<double>(h) - static_cast<double>(lowered);
                h = lowered;
            }
        }
    }
}

void StockGrid::cut(const OperationOutput& output)
{
    std::optional<Point3> position;
    for (const ToolpathStep& step : output.toolpath) {
        if (const auto* move = std::get_if<Move>(&step)) {
            const Point3 end{move->x, move->y, move->z};
            if (!finite(end) || (isArc(*move) && !(std::isfinite(move->cx) && std::isfinite(move->cy)))) {
                continue;
            }
            if (position && move->kind != MoveKind::Rapid) {
                if (isArc(*move)) {
                    const Point3 start = *position;
                    const double r = arcRadius(start, *move);
                    const double sweep = arcSweep(start, *move);
                    const double a0 = std::atan2(start.y - move->cy, start.x - move->cx);
                    const double chords =
                        std::clamp(std::floor(std::abs(sweep) * std::max(cell, r) / cell), 2.0, 4000.0);
                    const auto n = static_cast<int>(chords);
                    Point3 previous = start;
                    for (int k = 1; k <= n; ++k) {
                        const double t = static_cast<double>(k) / n;
                        const double a = a0 + t * sweep;
                        const Point3 next{move->cx + r * std::cos(a), move->cy + r * std::sin(a),
                                          start.z + t * (end.z - start.z)};
                        cutSegment(output.tool, previous, next);
                        previous = next;
                    }
                } else {
                    cutSegment(output.tool, *position, end);
                }
            }
            position = end;
            continue;
        }
        const auto& cycle = std::get<DrillCycle>(step);
        if (!std::isfinite(cycle.retract) || !std::isfinite(cycle.bottom)) {
            continue;
        }
        for (const Point3& hole : cycle.holes) {
            if (std::isfinite(hole.x) && std::isfinite(hole.y)) {
                cutSegment(output.tool, {hole.x, hole.y, cycle.retract}, {hole.x, hole.y, cycle.bottom});
                position = Point3{hole.x, hole.y, cycle.retract};
            }
        }
    }
}

}  // namespace cad::cam
