// Measuring a toolpath: walking its moves and drilling cycles from a start point, adding up the
// travel at feed and rapid with the time each takes, and the box the tool sweeps.
#include "core/cam/toolpath_stats.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace cad::cam {
namespace {

bool finitePoint(const Point3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double pointDistance(const Point3& a, const Point3& b)
{
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

class StatsWalk {
public:
    StatsWalk(const Point3& start, double rapidRate) : current_(start), rapidRate_(rapidRate) {}

    void move(const Move& move)
    {
        const Point3 end{move.x, move.y, move.z};
        const bool arc = move.kind == MoveKind::ClockwiseArc || move.kind == MoveKind::CounterClockwiseArc;
        if (!finitePoint(end) || (arc && !(std::isfinite(move.cx) && std::isfinite(move.cy)))) {
            return;
        }
        const double length = moveLength(current_, move);
        if (arc) {
            takeArcExtremes(move);
        }
        if (move.kind == MoveKind::Rapid) {
            rapid(length);
        } else {
            feed(length, move.feed);
        }
        take(end);
        current_ = end;
    }

    void cycle(const DrillCycle& cycle)
    {
        if (!std::isfinite(cycle.retract) || !std::isfinite(cycle.bottom)) {
            return;
        }
        for (const Point3& hole : cycle.holes) {
            if (!std::isfinite(hole.x) || !std::isfinite(hole.y)) {
                continue;
            }
            const Point3 above{hole.x, hole.y, cycle.retract};
            rapid(pointDistance(current_, above));
            const double plunge = std::abs(cycle.retract - cycle.bottom);
            feed(plunge, cycle.feed);
            rapid(plunge);
            take(above);
            take({hole.x, hole.y, cycle.bottom});
            current_ = above;
        }
    }

    /// The box stays zero until a step takes a point into it.
    const ToolpathStats& result() const { return stats_; }

private:
    void rapid(double length)
    {
        stats_.rapidLength += length;
        if (rapidRate_ > 0.0) {
            stats_.seconds += length / rapidRate_ * 60.0;
        }
    }

    void feed(double length, double rate)
    {
        stats_.feedLength += length;
        if (rate > 0.0) {
            stats_.seconds += length / rate * 60.0;
        }
    }

    void take(const Point3& p)
    {
        if (!any_) {
            stats_.minX = stats_.maxX = p.x;
            stats_.minY = stats_.maxY = p.y;
            stats_.minZ = stats_.maxZ = p.z;
            any_ = true;
            return;
        }
        stats_.minX = std::min(stats_.minX, p.x);
        stats_.maxX = std::max(stats_.maxX, p.x);
        stats_.minY = std::min(stats_.minY, p.y);
        stats_.maxY = std::max(stats_.maxY, p.y);
        stats_.minZ = std::min(stats_.minZ, p.z);
        stats_.maxZ = std::max(stats_.maxZ, p.z);
    }

    /// The points of the arc from the current point where it is furthest along +X, +Y, -X or -Y
    /// from its centre, each one its sweep passes, at the height the arc has there (its ends are
    /// taken as any move's end).
    void takeArcExtremes(const Move& move)
    {
        constexpr double kQuarter = std::numbers::pi / 2.0;
        constexpr double kTurn = 2.0 * std::numbers::pi;
        const double r = arcRadius(current_, move);
        const double sweep = arcSweep(current_, move);
        const double from = std::atan2(current_.y - move.cy, current_.x - move.cx);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double towards = quarter * kQuarter;
            // How far the arc turns, in its own sense, from its start to that direction.
            double turn = sweep > 0.0 ? towards - from : from - towards;
            turn = std::fmod(turn, kTurn);
            if (turn < 0.0) {
                turn += kTurn;
            }
            if (turn <= std::abs(sweep)) {
                const double z = current_.z + turn / std::abs(sweep) * (move.z - current_.z);
                take({move.cx + r * std::cos(towards), move.cy + r * std::sin(towards), z});
            }
        }
    }

    Point3 current_;
    double rapidRate_;
    ToolpathStats stats_;
    bool any_ = false;
};

}  // namespace

ToolpathStats toolpathStats(const OperationOutput& output, const Point3& start, double rapidRate)
{
    StatsWalk walk(start, rapidRate);
    for (const ToolpathStep& step : output.toolpath) {
        if (const auto* move = std::get_if<Move>(&step)) {
            walk.move(*move);
        } else {
            walk.cycle(std::get<DrillCycle>(step));
        }
    }
    return walk.result();
}

}  // namespace cad::cam
