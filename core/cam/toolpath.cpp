// The reading rules of toolpaths: arc sweeps, lengths, points along moves and where steps end.
#include "core/cam/toolpath.h"

#include <cmath>
#include <numbers>

namespace cad::cam {

namespace {

bool isArc(const Move& move)
{
    return move.kind == MoveKind::ClockwiseArc || move.kind == MoveKind::CounterClockwiseArc;
}

}  // namespace

double arcSweep(const Point3& start, const Move& move)
{
    if (!isArc(move)) {
        return 0.0;
    }
    constexpr double kTurn = 2.0 * std::numbers::pi;
    if (std::hypot(move.x - start.x, move.y - start.y) < 1e-9) {
        return move.kind == MoveKind::CounterClockwiseArc ? kTurn : -kTurn;
    }
    const double from = std::atan2(start.y - move.cy, start.x - move.cx);
    const double to = std::atan2(move.y - move.cy, move.x - move.cx);
    double sweep = to - from;
    if (move.kind == MoveKind::CounterClockwiseArc) {
        while (sweep <= 0.0) {
            sweep += kTurn;
        }
        while (sweep > kTurn) {
            sweep -= kTurn;
        }
    } else {
        while (sweep >= 0.0) {
            sweep -= kTurn;
        }
        while (sweep < -kTurn) {
            sweep += kTurn;
        }
    }
    return sweep;
}

double arcRadius(const Point3& start, const Move& move)
{
    return std::hypot(start.x - move.cx, start.y - move.cy);
}

double moveLength(const Point3& start, const Move& move)
{
    if (isArc(move)) {
        return std::hypot(std::abs(arcSweep(start, move)) * arcRadius(start, move), move.z - start.z);
    }
    return std::sqrt((move.x - start.x) * (move.x - start.x) + (move.y - start.y) * (move.y - start.y) +
                     (move.z - start.z) * (move.z - start.z));
}

Point3 pointAlongMove(const Point3& start, const Move& move, double t)
{
    if (isArc(move)) {
        const double radius = arcRadius(start, move);
        const double angle = std::atan2(start.y - move.cy, start.x - move.cx) + t * arcSweep(start, move);
        return {move.cx + radius * std::cos(angle), move.cy + radius * std::sin(angle),
                start.z + t * (move.z - start.z)};
    }
    return {start.x + t * (move.x - start.x), start.y + t * (move.y - start.y),
            start.z + t * (move.z - start.z)};
}

Point3 stepEnd(const Point3& start, const ToolpathStep& step)
{
    if (const auto* move = std::get_if<Move>(&step)) {
        return {move->x, move->y, move->z};
    }
    const auto& cycle = std::get<DrillCycle>(step);
    if (cycle.holes.empty()) {
        return start;
    }
    return {cycle.holes.back().x, cycle.holes.back().y, cycle.retract};
}

const Move* lastMove(const Toolpath& toolpath)
{
    for (auto it = toolpath.rbegin(); it != toolpath.rend(); ++it) {
        if (const auto* move = std::get_if<Move>(&*it)) {
            return move;
        }
    }
    return nullptr;
}

}  // namespace cad::cam
