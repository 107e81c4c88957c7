// Toolpath steps written into a program: rapids and feeds with modal words, the first rapid
// after a tool change, arcs as G2/G3 or as lines, canned or expanded drilling cycles, and the
// notes on what the machine or the post cannot do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cam/gcode_writer.h"
#include "core/cam/program_material.h"
#include "core/cam/program_writer.h"

namespace cad::cam {

/// The box of all positions written, mm.
struct ProgramBounds {
    bool valid = false;
    Point3 min;
    Point3 max;

    void add(const Point3& point);
};

/// What the steps of one program read and change besides the line state.
struct MotionRun {
    MotionRun(ProgramWriter& out, const Machine& machine, const PostOptions& options);
    MotionRun(const MotionRun&) = delete;
    MotionRun& operator=(const MotionRun&) = delete;

    ProgramWriter& out;
    const Machine& machine;
    const PostOptions& options;
    std::vector<PostNote> notes;
    ProgramBounds bounds;
    double feedLimit = 0.0;               ///< the smallest positive maxFeed of linear axes, mm/min; 0: none
    const MachineAxis* rotary = nullptr;  ///< the machine's first rotary axis
    /// Follows the program through the stock and the part when the options hold them.
    std::unique_ptr<MaterialWatch> watch;

    // The operation being written.
    std::string where;                ///< its name, for notes
    std::int32_t diameterOffset = 0;  ///< its tool's diameter offset register
    double safeHeight = 0.0;  ///< its clearance height, mm: the first move after a tool change rises to it
    bool feedNoted = false;
    bool rapidNoted = false;
    bool rotaryNoted = false;
    bool compensationNoted = false;
    bool positionNoted = false;
    bool opening = false;  ///< no step of the operation written yet

    /// Adds a note about the operation being written.
    void note(std::int32_t level, std::string text);
    /// Clears the per-operation flags and takes the operation's name, offset, clearance and tool.
    void startOperation(const OperationOutput& output);
    /// After the operation's steps: the note on its deepest cut when its tool doesn't reach it.
    void endOperation();
    /// After the last operation: a note when the stock and the part couldn't be followed to the end.
    void finish();
};

/// The post's name of a cycle kind ("drill" ... "boredwell"); kinds outside the list are "drill".
std::string_view cycleName(CycleKind kind);

/// Writes one step of the operation's toolpath. A step holding a coordinate, feed or angle that is
/// not finite is left out with the note "A move has no valid position." (once per operation).
void writeStep(MotionRun& run, const ToolpathStep& step);

/// A rapid or straight feed: XY then Z for the first rapid after a tool change, else one line.
void writeLinearMove(MotionRun& run, const Move& move);
/// The operation's first feed note: "A cutting move has no feed." (also for a feed written as F0)
/// or the machine's feed limit.
void checkFeed(MotionRun& run, double feed);
/// The operation's first note of a rapid from `from` to `to` (mm) through the stock box, when
/// the options give a box and no material to follow.
void checkRapid(MotionRun& run, const Point3& from, const Point3& to);
/// The point at fraction `t` of an arc from `start` that sweeps `sweep` radians (positive),
/// at the start's radius, z linear in the angle.
Point3 arcPoint(const Point3& start, const Move& arc, double sweep, double t);
/// "X.. Y.. Z.." of a point (mm) in the program's unit with coordinate decimals.
std::string pointText(const ProgramWriter& out, const Point3& point);
/// Feeds from the current height down to `depth` (mm) over a hole inside an expanded cycle, the
/// break-through stretch at its own feed.
void feedToDepth(MotionRun& run, const DrillCycle& cycle, const Point3& hole, double depth);

}  // namespace cad::cam
