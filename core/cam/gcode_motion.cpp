// Writing toolpath steps: moves with their checks, arcs, and drilling cycles canned or expanded.
#include "core/cam/gcode_motion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace cad::cam {
namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
/// The shortest arc piece or chord angle written, radians: a post asking for less gets this,
/// so no arc turns into more than about 6300 lines.
constexpr double kMinPieceAngle = 0.001;
/// The most pecks one expanded hole gets; a hole deeper than this many pecks is finished with one feed.
constexpr int kMaxPecks = 100000;

bool finite(double value)
{
    return std::isfinite(value);
}

bool validMove(const Move& move)
{
    return finite(move.x) && finite(move.y) && finite(move.z) && finite(move.cx) && finite(move.cy) &&
           finite(move.feed) && finite(move.a);
}

bool validCycle(const DrillCycle& cycle)
{
    if (!(finite(cycle.bottom) && finite(cycle.retract) && finite(cycle.peck) && finite(cycle.dwell) &&
          finite(cycle.feed) && finite(cycle.peckDecrease) && finite(cycle.minPeck) &&
          finite(cycle.breakthroughDepth) && finite(cycle.breakthroughFeed))) {
        return false;
    }
    return std::all_of(cycle.holes.begin(), cycle.holes.end(),
                       [](const Point3& hole) { return finite(hole.x) && finite(hole.y) && finite(hole.z); });
}

bool hasCycle(const Post& post, CycleKind kind)
{
    return std::find(post.cycles.begin(), post.cycles.end(), cycleName(kind)) != post.cycles.end();
}

/// The cycle's G word. Without a dwell time the dwelling cycles are the plain ones: controllers
/// refuse G82 and G89 without a P word.
const char* cannedWord(const DrillCycle& cycle)
{
    switch (cycle.kind) {
        case CycleKind::Dwell:
            return hasDwell(cycle.dwell) ? "G82" : "G81";
        case CycleKind::Peck:
            return "G83";
        case CycleKind::ChipBreak:
            return "G73";
        case CycleKind::Tap:
            return "G84";
        case CycleKind::Bore:
            return "G85";
        case CycleKind::BoreDwell:
            return hasDwell(cycle.dwell) ? "G89" : "G85";
        case CycleKind::Drill:
            break;
    }
    return "G81";
}

Point3 at(double x, double y, double z)
{
    return {x, y, z};
}

/// The height a step is headed for: where the first move after a tool change rises to at least.
double stepHeight(const ToolpathStep& step)
{
    if (const auto* move = std::get_if<Move>(&step)) {
        return move->z;
    }
    return std::get<DrillCycle>(step).retract;
}

/// After a tool change the tool's height is unknown: it rises to the operation's safe height (or
/// the step's own height when higher) before anything moves it sideways.
void riseAfterToolChange(MotionRun& run, double height)
{
    ProgramWriter& out = run.out;
    const double safe = std::max(run.safeHeight, height);
    out.move("G0", at(out.position.x, out.position.y, safe), 0.0, std::nullopt, false, true);
}

/// The part of an arc from `start` (its whole `sweep`, radians) between the fractions `from` and
/// `to` as straight G1 lines, none farther from the arc than the post's `arcLineTolerance`.
void writeArcAsLines(ProgramWriter& out, const Point3& start, const Move& move, double sweep, double from,
                     double to)
{
    const double radius = arcRadius(start, move);
    const double tolerance = out.post->arcLineTolerance;
    const double chord =
        radius > tolerance ? 2.0 * std::acos(1.0 - tolerance / radius) : std::numbers::pi / 8.0;
    const double pieces =
        std::ceil(sweep * (to - from) / std::max(kMinPieceAngle, std::isnan(chord) ? 0.0 : chord));
    const int count = pieces < 2.0 ? 1 : static_cast<int>(pieces);
    for (int i = 1; i <= count; ++i) {
        const Point3 point = i == count && to == 1.0
                                 ? Point3{move.x, move.y, move.z}
                                 : arcPoint(start, move, sweep, from + (to - from) * i / count);
        out.move("G1", point, move.feed, std::nullopt, true, true);
    }
}

/// Where an operation's first step goes first: its end, or a cycle's first hole at its plane.
Point3 stepStart(const ToolpathStep& step)
{
    if (const auto* move = std::get_if<Move>(&step)) {
        return {move->x, move->y, move->z};
    }
    const DrillCycle& cycle = std::get<DrillCycle>(step);
    return {cycle.holes.front().x, cycle.holes.front().y, cycle.retract};
}

/// An operation's first step with the tool where the last one left it: the tool reaches the
/// step's place at the operation's safe height (risen to it first when below) and only then goes
/// down, never slanting down across the work from elsewhere.
void arriveOverStart(MotionRun& run, const ToolpathStep& step)
{
    ProgramWriter& out = run.out;
    const Point3 start = stepStart(step);
    const bool sideways = std::hypot(start.x - out.position.x, start.y - out.position.y) > 1e-9;
    if (!out.xyKnown || !sideways || !(start.z < run.safeHeight - 1e-9)) {
        return;
    }
    if (out.position.z < run.safeHeight - 1e-9) {
        out.move("G0", at(out.position.x, out.position.y, run.safeHeight), 0.0, std::nullopt, false, true);
    }
    out.move("G0", at(start.x, start.y, out.position.z), 0.0, std::nullopt, true, false);
}

void writeArc(MotionRun& run, const Move& move)
{
    ProgramWriter& out = run.out;
    const Post& post = *out.post;
    checkFeed(run, move.feed);
    const Point3 start = out.position;
    const Point3 end{move.x, move.y, move.z};
    const double radius = arcRadius(start, move);
    const double sweep = std::abs(arcSweep(start, move));
    const bool clockwise = move.kind == MoveKind::ClockwiseArc;
    // The 17 points at sixteenths of the sweep: the start's offset from the centre turned step by step.
    const double step = (clockwise ? -sweep : sweep) / 16.0;
    const double cosStep = std::cos(step);
    const double sinStep = std::sin(step);
    double dx = start.x - move.cx;
    double dy = start.y - move.cy;
    for (int i = 0; i <= 16; ++i) {
        run.bounds.add({move.cx + dx, move.cy + dy, start.z + (end.z - start.z) * (i / 16.0)});
        const double turned = dx * cosStep - dy * sinStep;
        dy = dx * sinStep + dy * cosStep;
        dx = turned;
    }
    const bool helical = std::abs(end.z - start.z) > 1e-9;
    if (!post.arcs || (helical && !post.helicalArcs) || radius < 1e-6) {
        writeArcAsLines(out, start, move, sweep, 0.0, 1.0);
        return;
    }
    const double limit = post.maxArcSweep > 0.0 ? post.maxArcSweep * std::numbers::pi / 180.0 : kTurn;
    const double pieces = std::ceil(sweep / std::max(kMinPieceAngle, limit) - 1e-9);
    const int count = pieces < 2.0 ? 1 : static_cast<int>(pieces);
    for (int i = 1; i <= count; ++i) {
        const Point3 point = i == count ? end : arcPoint(start, move, sweep, static_cast<double>(i) / count);
        // A piece whose radius or sweep the written digits cannot carry (a huge radius over a short
        // chord, ends the digits bring together) goes as lines, which a controller reads as meant.
        if (const auto centre = out.arcCentreWords(clockwise, point, move.cx, move.cy, sweep / count)) {
            out.arc(clockwise, point, move.cx, move.cy, move.feed, *centre);
        } else {
            writeArcAsLines(out, start, move, sweep, static_cast<double>(i - 1) / count,
                            i == count ? 1.0 : static_cast<double>(i) / count);
        }
    }
}

void writeMove(MotionRun& run, const Move& move)
{
    const Post& post = *run.out.post;
    if (move.a != 0.0 && run.rotary == nullptr && std::abs(move.a) > 1e-9 && !run.rotaryNoted) {
        run.note(0, run.machine.name + " has no rotary axis.");
        run.rotaryNoted = true;
    }
    run.bounds.add({move.x, move.y, move.z});
    if (move.compensation != Compensation::None) {
        if (post.cutterCompensation) {
            switch (move.compensation) {
                case Compensation::Cancel:
                    run.out.pendingCompensation = "G40";
                    break;
                case Compensation::Left:
                    run.out.pendingCompensation = "G41 D" + std::to_string(run.diameterOffset);
                    break;
                case Compensation::Right:
                    run.out.pendingCompensation = "G42 D" + std::to_string(run.diameterOffset);
                    break;
                case Compensation::None:
                    break;
            }
        } else if (!run.compensationNoted) {
            run.note(0, "The post has no cutter compensation; use compensation in the computer.");
            run.compensationNoted = true;
        }
    }
    if (move.kind == MoveKind::ClockwiseArc || move.kind == MoveKind::CounterClockwiseArc) {
        writeArc(run, move);
    } else {
        writeLinearMove(run, move);
    }
}

void writeCanned(MotionRun& run, const DrillCycle& cycle)
{
    ProgramWriter& out = run.out;
    if (run.watch != nullptr) {
        // The controller's own moves: over each hole at the height it has, down to R, the hole,
        // back up to R (G99), and on to the next hole at R.
        run.watch->cannedCycle(out.position, out.xyKnown, cycle.holes, cycle.retract, cycle.bottom);
    }
    const Point3& first = cycle.holes.front();
    std::string content = "G99 ";
    content += cannedWord(cycle);
    content += " X" + out.lengthWord(first.x) + " Y" + out.lengthWord(first.y) + " Z" +
               out.lengthWord(cycle.bottom) + " R" + out.lengthWord(cycle.retract);
    if (cycle.kind == CycleKind::Peck || cycle.kind == CycleKind::ChipBreak) {
        content += " Q" + out.lengthWord(cycle.peck);
    }
    if ((cycle.kind == CycleKind::Dwell || cycle.kind == CycleKind::Tap ||
         cycle.kind == CycleKind::BoreDwell) &&
        hasDwell(cycle.dwell)) {
        content += " P" + formatNumber(cycle.dwell, 2);
    }
    content += " F" + out.feedWord(cycle.feed);
    out.line(content);
    for (std::size_t i = 1; i < cycle.holes.size(); ++i) {
        out.line("X" + out.lengthWord(cycle.holes[i].x) + " Y" + out.lengthWord(cycle.holes[i].y));
    }
    out.line("G80");
    const Point3& last = cycle.holes.back();
    out.afterCycle(at(last.x, last.y, cycle.retract), cycle.feed);
}

void peckHole(MotionRun& run, const DrillCycle& cycle, const Point3& hole)
{
    ProgramWriter& out = run.out;
    const double retract = cycle.retract;
    double depth = std::min(retract, hole.z);
    if (!(depth > cycle.bottom + 1e-9)) {
        return;
    }
    double peck = cycle.peck;
    for (int count = 1;; ++count) {
        // A peck shrunk to nothing, or one past the most pecks, finishes the hole.
        const bool last = count >= kMaxPecks || !(peck > 1e-6);
        depth = last ? cycle.bottom : std::max(depth - peck, cycle.bottom);
        feedToDepth(run, cycle, hole, depth);
        if (cycle.peckDecrease > 0.0) {
            peck = std::max(peck - cycle.peckDecrease, cycle.minPeck);
        }
        if (depth <= cycle.bottom + 1e-9) {
            return;
        }
        if (cycle.kind == CycleKind::Peck) {
            out.move("G0", at(hole.x, hole.y, retract), 0.0, std::nullopt, true, true);
            out.move("G0", at(hole.x, hole.y, depth + 0.5), 0.0, std::nullopt, true, true);
        } else {
            out.move("G0", at(hole.x, hole.y, depth + 0.25), 0.0, std::nullopt, true, true);
        }
    }
}

void writeExpanded(MotionRun& run, const DrillCycle& cycle)
{
    ProgramWriter& out = run.out;
    const bool pecking =
        (cycle.kind == CycleKind::Peck || cycle.kind == CycleKind::ChipBreak) && cycle.peck > 0.0;
    for (const Point3& hole : cycle.holes) {
        out.move("G0", at(hole.x, hole.y, out.position.z), 0.0, std::nullopt, true, false);
        out.move("G0", at(hole.x, hole.y, cycle.retract), 0.0, std::nullopt, true, true);
        if (pecking) {
            peckHole(run, cycle, hole);
        } else {
            feedToDepth(run, cycle, hole, cycle.bottom);
        }
        if ((cycle.kind == CycleKind::Dwell || cycle.kind == CycleKind::BoreDwell) && hasDwell(cycle.dwell)) {
            out.line("G4 P" + formatNumber(cycle.dwell, 2));
        }
        if (cycle.kind == CycleKind::Bore || cycle.kind == CycleKind::BoreDwell) {
            out.move("G1", at(hole.x, hole.y, cycle.retract), cycle.feed, std::nullopt, true, true);
        } else {
            out.move("G0", at(hole.x, hole.y, cycle.retract), 0.0, std::nullopt, true, true);
        }
    }
}

void writeCycle(MotionRun& run, const DrillCycle& cycle)
{
    ProgramWriter& out = run.out;
    const bool canned =
        hasCycle(*out.post, cycle.kind) && !(cycle.peckDecrease > 0.0) && !(cycle.breakthroughDepth > 0.0);
    for (const Point3& hole : cycle.holes) {
        run.bounds.add(at(hole.x, hole.y, cycle.retract));
        run.bounds.add(at(hole.x, hole.y, cycle.bottom));
    }
    checkFeed(run, cycle.feed);
    if (cycle.kind == CycleKind::Tap && !canned) {
        run.note(0, "The post has no tapping cycle; the holes weren't tapped.");
        out.comment("Tapping skipped: no tapping cycle in this post");
        return;
    }
    if (out.position.z < cycle.retract - 1e-9) {
        out.move("G0", at(out.position.x, out.position.y, cycle.retract), 0.0, std::nullopt, false, true);
    }
    if (canned) {
        writeCanned(run, cycle);
    } else {
        writeExpanded(run, cycle);
    }
}

}  // namespace

void ProgramBounds::add(const Point3& point)
{
    if (!valid) {
        min = point;
        max = point;
        valid = true;
        return;
    }
    min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
    max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
}

MotionRun::MotionRun(ProgramWriter& out, const Machine& machine, const PostOptions& options)
    : out(out), machine(machine), options(options)
{
    if (options.material != nullptr) {
        watch = std::make_unique<MaterialWatch>(
            options.material,
            [this](const MaterialHit& hit) {
                rapidNoted = true;
                note(0, std::string("A rapid move goes through the ") + (hit.part ? "part" : "stock") +
                            " at " + pointText(this->out, hit.at) + ".");
            },
            [this](double depth, const ToolReach& reach) {
                note(0, "The tool cuts " + lengthText(depth, false) +
                            " deep below the material beside it, more than its " +
                            lengthText(reach.length, false) + " " + std::string(reach.what) +
                            ": above that the tool would rub the material or break.");
            });
        out.observer = watch.get();
    }
    for (const MachineAxis& axis : machine.axes) {
        if (axis.rotary) {
            if (rotary == nullptr) {
                rotary = &axis;
            }
        } else if (axis.maxFeed > 0.0 && (feedLimit == 0.0 || axis.maxFeed < feedLimit)) {
            feedLimit = axis.maxFeed;
        }
    }
}

void MotionRun::note(std::int32_t level, std::string text)
{
    notes.push_back({level, where, std::move(text)});
}

void MotionRun::startOperation(const OperationOutput& output)
{
    where = output.name;
    diameterOffset = output.tool.diameterOffset;
    safeHeight = std::isfinite(output.clearance) ? output.clearance : 0.0;
    feedNoted = false;
    rapidNoted = false;
    rotaryNoted = false;
    compensationNoted = false;
    positionNoted = false;
    opening = true;
    if (watch != nullptr) {
        watch->startOperation(output.tool);
    }
}

void MotionRun::endOperation()
{
    if (watch != nullptr) {
        watch->finishOperation();
    }
}

void MotionRun::finish()
{
    if (watch != nullptr && watch->gaveUp()) {
        where.clear();
        note(0,
             "The rapids couldn't all be checked against the stock and the part in the time allowed: check "
             "the program in a simulator.");
    }
    out.observer = nullptr;
}

std::string_view cycleName(CycleKind kind)
{
    switch (kind) {
        case CycleKind::Dwell:
            return "dwell";
        case CycleKind::Peck:
            return "peck";
        case CycleKind::ChipBreak:
            return "chipbreak";
        case CycleKind::Tap:
            return "tap";
        case CycleKind::Bore:
            return "bore";
        case CycleKind::BoreDwell:
            return "boredwell";
        case CycleKind::Drill:
            break;
    }
    return "drill";
}

void writeStep(MotionRun& run, const ToolpathStep& step)
{
    const Move* move = std::get_if<Move>(&step);
    const DrillCycle* cycle = std::get_if<DrillCycle>(&step);
    if (move != nullptr ? !validMove(*move) : !validCycle(*cycle)) {
        if (!run.positionNoted) {
            run.note(0, "A move has no valid position.");
            run.positionNoted = true;
        }
        return;
    }
    if (cycle != nullptr && cycle->holes.empty()) {
        return;
    }
    if (!run.out.zKnown) {
        riseAfterToolChange(run, stepHeight(step));
    } else if (run.opening) {
        arriveOverStart(run, step);
    }
    run.opening = false;
    if (move != nullptr) {
        writeMove(run, *move);
    } else {
        writeCycle(run, *cycle);
    }
}

void writeLinearMove(MotionRun& run, const Move& move)
{
    ProgramWriter& out = run.out;
    const Point3 target{move.x, move.y, move.z};
    const std::optional<double> a = run.rotary != nullptr ? std::optional<double>(move.a) : std::nullopt;
    if (move.kind == MoveKind::Rapid) {
        if (!out.xyKnown || !out.zKnown) {
            out.move("G0", target, 0.0, a, true, false);
            out.move("G0", target, 0.0, std::nullopt, false, true);
            return;
        }
        checkRapid(run, out.position, target);
        out.move("G0", target, 0.0, a, true, true);
        return;
    }
    checkFeed(run, move.feed);
    out.move("G1", target, move.feed, a, true, true);
}

void checkFeed(MotionRun& run, double feed)
{
    if (run.feedNoted) {
        return;
    }
    // A feed too slow for the post's feed decimals is written as F0, which controllers refuse.
    if (feed <= 0.0 || run.out.feedWord(feed) == "0") {
        run.note(0, "A cutting move has no feed.");
        run.feedNoted = true;
    } else if (run.feedLimit > 0.0 && feed > run.feedLimit + 1e-6) {
        const char* unit = run.out.inches ? " in/min" : " mm/min";
        run.note(0, "Feed " + run.out.feedWord(feed) + unit + " is over the machine's " +
                        run.out.feedWord(run.feedLimit) + ".");
        run.feedNoted = true;
    }
}

void checkRapid(MotionRun& run, const Point3& from, const Point3& to)
{
    if (!run.options.stockBox || run.rapidNoted || run.watch != nullptr) {
        return;
    }
    const Point3 delta{to.x - from.x, to.y - from.y, to.z - from.z};
    if (std::hypot(delta.x, delta.y) < 1e-9 && to.z >= from.z) {
        return;
    }
    const std::array<double, 6>& box = *run.options.stockBox;
    const std::array<double, 3> start{from.x, from.y, from.z};
    const std::array<double, 3> step{delta.x, delta.y, delta.z};
    const auto inside = [&](const Point3& p) {
        const std::array<double, 3> c{p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis) {
            if (!(box[axis] + 0.01 < c[axis] && c[axis] < box[axis + 3] - 0.01)) {
                return false;
            }
        }
        return true;
    };
    // The samples lie every half millimetre along the move; only those inside the part of the
    // move that crosses the shrunk box can be in the stock, so the first few of them are tried.
    double enter = 0.0;
    double leave = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double low = box[axis] + 0.01;
        const double high = box[axis + 3] - 0.01;
        if (step[axis] == 0.0) {
            if (!(low < start[axis] && start[axis] < high)) {
                return;
            }
            continue;
        }
        double t0 = (low - start[axis]) / step[axis];
        double t1 = (high - start[axis]) / step[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    if (!(enter <= leave)) {
        return;
    }
    const double length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const double samples = std::max(1.0, std::floor(2.0 * length));
    if (!(samples < 1e15)) {
        return;
    }
    const auto n = static_cast<std::int64_t>(samples);
    const auto firstCandidate =
        std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(enter * samples)) - 1);
    for (std::int64_t i = firstCandidate; i <= n && i <= firstCandidate + 4; ++i) {
        const double t = static_cast<double>(i) / samples;
        const Point3 p{from.x + delta.x * t, from.y + delta.y * t, from.z + delta.z * t};
        if (inside(p)) {
            run.note(0, "A rapid move goes through the stock at " + pointText(run.out, p) + ".");
            run.rapidNoted = true;
            return;
        }
    }
}

Point3 arcPoint(const Point3& start, const Move& arc, double sweep, double t)
{
    const double radius = std::hypot(start.x - arc.cx, start.y - arc.cy);
    const double from = std::atan2(start.y - arc.cy, start.x - arc.cx);
    const double angle = arc.kind == MoveKind::ClockwiseArc ? from - sweep * t : from + sweep * t;
    return {arc.cx + radius * std::cos(angle), arc.cy + radius * std::sin(angle),
            start.z + (arc.z - start.z) * t};
}

std::string pointText(const ProgramWriter& out, const Point3& point)
{
    return "X" + out.lengthWord(point.x) + " Y" + out.lengthWord(point.y) + " Z" + out.lengthWord(point.z);
}

void feedToDepth(MotionRun& run, const DrillCycle& cycle, const Point3& hole, double depth)
{
    ProgramWriter& out = run.out;
    const double breakthrough = cycle.bottom + cycle.breakthroughDepth;
    if (cycle.breakthroughDepth > 0.0 && depth < breakthrough - 1e-9) {
        if (out.position.z > breakthrough + 1e-9) {
            out.move("G1", at(hole.x, hole.y, breakthrough), cycle.feed, std::nullopt, true, true);
        }
        out.move("G1", at(hole.x, hole.y, depth), cycle.breakthroughFeed, std::nullopt, true, true);
        return;
    }
    out.move("G1", at(hole.x, hole.y, depth), cycle.feed, std::nullopt, true, true);
}

}  // namespace cad::cam
