// The toolpath: the ordered moves and drilling cycles one machining operation asks of the machine,
// and the rules by which every reader (G-code writer, simulation, statistics, view) walks it.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace cad::cam {

/// How a move travels: the G-code word it becomes.
enum class MoveKind : std::int32_t {
    Rapid = 0,                ///< G0
    Line = 1,                 ///< G1, a straight feed
    ClockwiseArc = 2,         ///< G2, seen from +Z
    CounterClockwiseArc = 3,  ///< G3, seen from +Z
};

/// What a move does in the path. Writers, simulation and statistics go by the kind alone.
enum class MoveRole : std::int32_t {
    Rapid = 0,    ///< every rapid
    Plunge = 1,   ///< a straight feed down to depth
    Entry = 2,    ///< the descending part of a helix or ramp entry
    Lead = 3,     ///< a lead line or arc onto or off a wall
    Cut = 4,      ///< cutting moves
    Link = 5,     ///< a feed move joining two passes without leaving the depth
    Retract = 6,  ///< a straight feed up
};

/// Cutter compensation, taking effect on the move that carries it.
enum class Compensation : std::int32_t {
    None = 0,    ///< no change
    Left = 1,    ///< start left compensation (G41)
    Right = 2,   ///< start right compensation (G42)
    Cancel = 3,  ///< cancel compensation (G40)
};

/// The canned drilling cycles; posts name them "drill", "dwell", "peck", "chipbreak", "tap",
/// "bore", "boredwell".
enum class CycleKind : std::int32_t {
    Drill = 0,      ///< G81
    Dwell = 1,      ///< G82, drill with a dwell at the bottom
    Peck = 2,       ///< G83, pecks with full retract
    ChipBreak = 3,  ///< G73
    Tap = 4,        ///< G84
    Bore = 5,       ///< G85, feeding out
    BoreDwell = 6,  ///< G89, dwell at the bottom, feeding out
};

/// One move. Lengths in millimetres in the setup's work coordinates; feeds in mm/min.
struct Move {
    MoveKind kind = MoveKind::Line;
    MoveRole role = MoveRole::Cut;
    double x = 0.0;  ///< end point, mm
    double y = 0.0;
    double z = 0.0;
    double cx = 0.0;  ///< arcs: the centre as an absolute point, mm; lines: 0
    double cy = 0.0;
    double cz = 0.0;    ///< arcs: the end point's z, mm; lines: 0
    double feed = 0.0;  ///< mm/min for lines and arcs; 0 for rapids
    double a = 0.0;     ///< rotary (A) axis position as the program's A word gives it; 0 when unused
    Compensation compensation = Compensation::None;

    bool operator==(const Move&) const = default;
};

/// A point in work coordinates, millimetres.
struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    bool operator==(const Point3&) const = default;
};

/// One canned cycle applied to several holes. Heights are z values in mm; feeds in mm/min.
struct DrillCycle {
    CycleKind kind = CycleKind::Drill;
    std::vector<Point3> holes;       ///< in drilling order; z is the hole's top
    double bottom = 0.0;             ///< z of the holes' bottom (the Z word)
    double retract = 0.0;            ///< z of the retract plane (the R word)
    double peck = 0.0;               ///< depth of each peck, mm (the Q word); 0 = no pecking
    double dwell = 0.0;              ///< seconds at the bottom; 0 = none
    double feed = 0.0;               ///< for taps the pitch times the spindle speed
    double pitch = 0.0;              ///< taps: the thread pitch, mm; 0 otherwise
    double peckDecrease = 0.0;       ///< each peck this much shorter than the one before, mm; 0 = constant
    double minPeck = 0.0;            ///< the shortest peck when pecks shrink, mm
    double breakthroughDepth = 0.0;  ///< last stretch above `bottom` at `breakthroughFeed`, mm; 0 = none
    double breakthroughFeed = 0.0;   ///< mm/min

    bool operator==(const DrillCycle&) const = default;
};

/// Whether a dwell of `seconds` is one at all: programs give dwells to a hundredth of a second,
/// so a shorter one is written as none.
inline bool hasDwell(double seconds)
{
    return seconds >= 0.005;
}

/// One step of a toolpath: a move or a drilling cycle.
using ToolpathStep = std::variant<Move, DrillCycle>;

/// The steps in execution order; may be empty.
using Toolpath = std::vector<ToolpathStep>;

// The reading rules every reader follows. The start of a step is where the previous one left the
// tool; the first step starts from a position the reader is given.

/// Signed angle in radians that an arc sweeps from `start` around its centre: in (0, 2π] for a
/// counter-clockwise arc, in [-2π, 0) for a clockwise one; an end at the start's angle, or less
/// than 1e-9 mm from the start in X and Y, is a full turn. 0 for lines and rapids.
double arcSweep(const Point3& start, const Move& move);

/// Radius of an arc: the start's distance from the centre in X and Y, mm (the end point's own
/// distance is not used).
double arcRadius(const Point3& start, const Move& move);

/// Travel of a move from `start`, mm: straight distance for lines and rapids; for arcs the
/// hypotenuse of the swept length at the start's radius and the z change.
double moveLength(const Point3& start, const Move& move);

/// The point a fraction `t` (0 to 1) along a move from `start`: straight moves interpolate, arcs
/// turn by that fraction of their sweep at the start's radius with z linear in the angle.
Point3 pointAlongMove(const Point3& start, const Move& move, double t);

/// Where the step leaves the tool: a move's end point; a cycle's last hole at its retract height;
/// `start` for a cycle without holes.
Point3 stepEnd(const Point3& start, const ToolpathStep& step);

/// The end of the last move of the toolpath (drilling cycles skipped), or none.
const Move* lastMove(const Toolpath& toolpath);

}  // namespace cad::cam
