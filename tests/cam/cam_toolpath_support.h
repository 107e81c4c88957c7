// What the toolpath tests share: rectangles and circles as rings, tools of a diameter, the moves
// of a toolpath, and samples along them.
#pragma once

#include <cmath>
#include <numbers>
#include <variant>
#include <vector>

#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam::test {

inline Ring rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

/// A regular polygon of `count` vertices on a circle, counter-clockwise.
inline Ring circle(double cx, double cy, double radius, int count)
{
    Ring ring;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

/// Heights for generator tests: clearance 30, retract 5, feed height 2, top 0, the given bottom (mm).
inline Heights millingHeights(double bottom)
{
    Heights heights;
    heights.clearance = 30;
    heights.retract = 5;
    heights.feedHeight = 2;
    heights.top = 0;
    heights.bottom = bottom;
    return heights;
}

/// Feeds told apart by their values: cut 1000, plunge 200, ramp 300, lead-in 400, lead-out 500.
inline constexpr Feeds kTestFeeds{1000, 200, 300, 400, 500};

inline Tool toolOf(double diameter, const char* description = "Flat end mill")
{
    Tool tool;
    tool.diameter = diameter;
    tool.description = description;
    return tool;
}

/// The moves of a toolpath, cycles left out.
inline std::vector<Move> movesOf(const Toolpath& path)
{
    std::vector<Move> out;
    for (const ToolpathStep& step : path) {
        if (const auto* move = std::get_if<Move>(&step)) {
            out.push_back(*move);
        }
    }
    return out;
}

/// One move with where it starts.
struct PlacedMove {
    Point3 start;
    Move move;
};

/// Every move with its start, the first starting at `origin`.
inline std::vector<PlacedMove> placedMoves(const Toolpath& path, Point3 origin = {})
{
    std::vector<PlacedMove> out;
    Point3 at = origin;
    for (const ToolpathStep& step : path) {
        if (const auto* move = std::get_if<Move>(&step)) {
            out.push_back({at, *move});
        }
        at = stepEnd(at, step);
    }
    return out;
}

/// Points along a move no farther than `spacing` mm apart, its start and end included.
inline std::vector<Point3> samples(const PlacedMove& placed, double spacing)
{
    const double length = moveLength(placed.start, placed.move);
    const int count = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    std::vector<Point3> out;
    for (int i = 0; i <= count; ++i) {
        out.push_back(pointAlongMove(placed.start, placed.move, static_cast<double>(i) / count));
    }
    return out;
}

}  // namespace cad::cam::test
