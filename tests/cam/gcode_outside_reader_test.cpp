// Programs we post read by an independent interpreter, LinuxCNC's rs274 (Debian linuxcnc-uspace):
// it accepts every program of the three built-in posts and its move ends equal our reader's; its
// sample programs read back through our reader the same way.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/cam/contour.h"
#include "core/cam/pocket.h"
#include "tests/cam/cam_test_support.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/gcode_support.h"
#include "tests/cam/outside_reader.h"
#include "tests/support/test_pictures.h"

namespace cad::cam {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/usr/share/linuxcnc/ncfiles";

using test::canonicalCalls;
using test::interpret;
using test::Motion;
using test::numbersIn;

/// Our reading as the interpreter would report it: move ends and arc centres, and the bottom of
/// each drilled hole, in program units (`scale` mm per unit).
std::vector<Motion> ours(const GcodeReading& reading, double scale, bool& drills)
{
    std::vector<Motion> motions;
    drills = false;
    for (const ToolpathStep& step : test::stepsOf(reading)) {
        if (const auto* move = std::get_if<Move>(&step)) {
            const bool arc =
                move->kind == MoveKind::ClockwiseArc || move->kind == MoveKind::CounterClockwiseArc;
            motions.push_back({arc,
                               {move->x / scale, move->y / scale, move->z / scale},
                               move->cx / scale,
                               move->cy / scale});
            continue;
        }
        drills = true;
        const auto& cycle = std::get<DrillCycle>(step);
        for (const Point3& hole : cycle.holes) {
            motions.push_back({false, {hole.x / scale, hole.y / scale, cycle.bottom / scale}});
        }
    }
    return motions;
}

bool near(const Point3& a, const Point3& b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

/// Every motion of ours is met, in order, among the interpreter's, arcs with their centres; and
/// both report the same number of arcs.
void expectSameMotions(const std::vector<Motion>& theirs, const std::vector<Motion>& mine, double tolerance)
{
    std::size_t next = 0;
    for (const Motion& wanted : mine) {
        while (next < theirs.size() &&
               !(theirs[next].arc == wanted.arc && near(theirs[next].end, wanted.end, tolerance))) {
            ++next;
        }
        ASSERT_LT(next, theirs.size())
            << "no motion to " << wanted.end.x << ", " << wanted.end.y << ", " << wanted.end.z;
        if (wanted.arc) {
            EXPECT_NEAR(theirs[next].cx, wanted.cx, 2 * tolerance);
            EXPECT_NEAR(theirs[next].cy, wanted.cy, 2 * tolerance);
        }
        ++next;
    }
    const auto arcs = [](const std::vector<Motion>& motions) {
        return std::count_if(motions.begin(), motions.end(), [](const Motion& m) { return m.arc; });
    };
    EXPECT_EQ(arcs(theirs), arcs(mine));
}

class OutsideReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::haveInterpreter()) {
            GTEST_SKIP()
                << "LinuxCNC's rs274 is not installed (Debian package linuxcnc-uspace; scripts/setup.sh "
                   "installs it): the independent reading is not checked.";
        }
    }

    cad::test::ScratchFolder folder;
};

OperationOutput operation(const char* name, int tool, Toolpath path)
{
    OperationOutput output = test::examplePocket();
    output.name = name;
    output.tool.id = "t" + std::to_string(tool);
    output.tool.number = tool;
    output.tool.lengthOffset = tool;
    output.tool.diameterOffset = tool;
    output.toolpath = std::move(path);
    return output;
}

/// A real pocket: a 40 x 20 rectangle round a round island, 6 mm tool, three levels.
Toolpath pocketPath()
{
    PocketOptions options;
    options.boundaries = {test::rectangle(0, 0, 40, 20), test::circle(20, 10, 4, 48)};
    std::reverse(options.boundaries[1].begin(), options.boundaries[1].end());
    options.stepdown = 2;
    Heights heights;
    heights.clearance = 15;
    heights.retract = 5;
    heights.feedHeight = 2;
    heights.top = 0;
    heights.bottom = -6;
    const Result<Toolpath> path =
        pocket(test::toolOf(6.0), options, heights, Feeds{1000, 200, 300, 400, 500}, Linking{}, 0.005);
    EXPECT_TRUE(path.ok()) << path.error();
    return path.ok() ? *path : Toolpath{};
}

Toolpath arcsPath()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    Toolpath path = {test::rapid(50, 50, 15), test::feedTo(50, 50, -1, 300)};
    Point3 at{50, 50, -1};
    for (int i = 0; i < 60; ++i) {
        const double cx = coordinate(random);
        const double cy = coordinate(random);
        const double radius = std::hypot(at.x - cx, at.y - cy);
        const double angle =
            i % 7 == 0 ? std::atan2(at.y - cy, at.x - cx) : coordinate(random) / 100.0 * 6.283;
        const double z = i % 3 == 0 ? at.z - 0.25 : at.z;
        const Move arc =
            test::arcTo(i % 2 == 0 ? MoveKind::ClockwiseArc : MoveKind::CounterClockwiseArc,
                        cx + radius * std::cos(angle), cy + radius * std::sin(angle), z, cx, cy, 700);
        path.push_back(arc);
        at = {arc.x, arc.y, arc.z};
    }
    path.push_back(test::rapid(at.x, at.y, 15));
    return path;
}

Toolpath drillingPath()
{
    Toolpath path = {test::rapid(10, 10, 15)};
    const std::vector<Point3> holes = {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}};
    for (const CycleKind kind : {CycleKind::Drill, CycleKind::Dwell, CycleKind::Peck, CycleKind::ChipBreak,
                                 CycleKind::Bore, CycleKind::BoreDwell}) {
        DrillCycle cycle;
        cycle.kind = kind;
        cycle.holes = holes;
        cycle.bottom = -7 - static_cast<int>(kind);
        cycle.retract = 2;
        cycle.peck = 2.5;
        cycle.dwell = 0.5;
        cycle.feed = 120;
        path.push_back(cycle);
    }
    // The dwelling cycles with no dwell time (the controller refuses G82 and G89 without P).
    for (const CycleKind kind : {CycleKind::Dwell, CycleKind::BoreDwell}) {
        DrillCycle cycle;
        cycle.kind = kind;
        cycle.holes = {{50, 30, 0}};
        cycle.bottom = -4;
        cycle.retract = 2;
        cycle.feed = 120;
        path.push_back(cycle);
    }
    DrillCycle breakthrough;
    breakthrough.holes = {{50, 10, 0}};
    breakthrough.bottom = -12;
    breakthrough.retract = 2;
    breakthrough.feed = 150;
    breakthrough.breakthroughDepth = 2;
    breakthrough.breakthroughFeed = 50;
    path.push_back(breakthrough);
    path.push_back(test::rapid(50, 10, 15));
    return path;
}

TEST_F(OutsideReader, EveryProgramOfTheBuiltInPostsReadsAlike)
{
    const std::vector<OperationOutput> outputs = {
        test::examplePocket(), operation("Pocket2", 3, pocketPath()), operation("Arcs", 4, arcsPath()),
        operation("Drill1", 5, drillingPath())};
    for (const char* unit : {"mm", "in"}) {
        Machine machine = test::builtInMachine("generic-linuxcnc-mill");
        machine.programUnit = unit;
        const double scale = machine.programUnit == "in" ? 25.4 : 1.0;
        for (const Post& post : builtInPosts()) {
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                SCOPED_TRACE(std::string(unit) + " " + post.id + " " + outputs[i].name);
                PostOptions options;
                options.programName = outputs[i].name;
                const Result<PostResult> program = writeProgram({outputs[i]}, machine, post, options);
                ASSERT_TRUE(program.ok()) << program.error();
                const GcodeReading reading = readGcode(program->code);
                EXPECT_TRUE(reading.notes.empty()) << reading.notes.front();
                bool drills = false;
                const std::vector<Motion> mine = ours(reading, scale, drills);
                const std::vector<Motion> theirs = interpret(folder, program->code);
                const int decimals = machine.programUnit == "in" ? post.decimalsIn : post.decimalsMm;
                expectSameMotions(theirs, mine, std::pow(10.0, -decimals));
                if (!drills) {
                    // Nothing but the machine-coordinate moves is left out of our reading.
                    const std::vector<std::string> lines = test::linesOf(program->code);
                    const auto homeMoves = static_cast<std::size_t>(
                        std::count_if(lines.begin(), lines.end(),
                                      [](const std::string& line) { return line.rfind("G53 ", 0) == 0; }));
                    EXPECT_EQ(theirs.size(), mine.size() + homeMoves);
                }
            }
        }
    }
}

TEST_F(OutsideReader, EveryToolChangeRisesAndSetsTheNewToolsLength)
{
    // The second tool starts beside where the first one ended, below the first tool's clearance.
    OperationOutput second = operation(
        "Pocket2", 3, {test::rapid(50, 40, 5), test::feedTo(50, 40, -1, 300), test::rapid(50, 40, 20)});
    second.clearance = 20;
    const Machine machine = test::builtInMachine("generic-linuxcnc-mill");
    for (const Post& post : builtInPosts()) {
        SCOPED_TRACE(post.id);
        PostOptions options;
        const Result<PostResult> program =
            writeProgram({test::examplePocket(), second}, machine, post, options);
        ASSERT_TRUE(program.ok()) << program.error();
        EXPECT_TRUE(program->isClean());
        interpret(folder, program->code);
        const std::vector<std::string> calls = canonicalCalls(folder);
        const auto isTraverse = [](const std::string& call) {
            return call.rfind("STRAIGHT_TRAVERSE(", 0) == 0;
        };
        const auto isMotion = [](const std::string& call) {
            return call.rfind("STRAIGHT_", 0) == 0 || call.rfind("ARC_FEED(", 0) == 0;
        };
        std::size_t changes = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const bool change = calls[i].rfind("CHANGE_TOOL(", 0) == 0;
            const bool stop = calls[i].rfind("PROGRAM_STOP(", 0) == 0;
            if (!change && !stop) {
                continue;
            }
            ++changes;
            // Before it: the last motion is a rapid straight up or down, X and Y as they were.
            std::vector<std::size_t> before;
            for (std::size_t j = 0; j < i; ++j) {
                if (isMotion(calls[j])) {
                    before.push_back(j);
                }
            }
            if (before.size() >= 2) {
                const std::vector<double> last = numbersIn(calls[before.back()]);
                const std::vector<double> previous = numbersIn(calls[before[before.size() - 2]]);
                EXPECT_TRUE(isTraverse(calls[before.back()])) << calls[before.back()];
                EXPECT_EQ(last[0], previous[0]);
                EXPECT_EQ(last[1], previous[1]);
            }
            // Between it and the next motion the new length is applied, or the stop's message asks
            // the operator to set it.
            std::size_t next = i + 1;
            bool lengthSet = false;
            while (next < calls.size() && !isMotion(calls[next])) {
                lengthSet = lengthSet || calls[next].rfind("USE_TOOL_LENGTH_OFFSET(", 0) == 0;
                ++next;
            }
            if (stop) {
                ASSERT_GT(i, 0u);
                lengthSet = calls[i - 1].rfind("MESSAGE(", 0) == 0 &&
                            calls[i - 1].find("Z zero for its length") != std::string::npos;
            }
            EXPECT_TRUE(lengthSet) << calls[i];
            // After it: the first motion goes straight up or down to the new tool's clearance.
            ASSERT_LT(next, calls.size());
            EXPECT_TRUE(isTraverse(calls[next])) << calls[next];
            if (!before.empty()) {
                const std::vector<double> was = numbersIn(calls[before.back()]);
                const std::vector<double> now = numbersIn(calls[next]);
                EXPECT_EQ(now[0], was[0]);
                EXPECT_EQ(now[1], was[1]);
                EXPECT_TRUE(now[2] == 15.0 || now[2] == 20.0) << calls[next];
            }
        }
        EXPECT_EQ(changes, 2u);
    }
}

TEST_F(OutsideReader, AContourCompensatedInTheControlIsAccepted)
{
    // The path on the wall itself, leads 3.3 mm long (more than the table's 3 mm radius) carrying
    // the compensation on and off.
    ContourOptions options;
    options.loops = {test::rectangle(0, 0, 40, 20)};
    options.compensation = CompensationMode::Control;
    options.stepdown = 3;
    Heights heights;
    heights.clearance = 15;
    heights.retract = 5;
    heights.feedHeight = 2;
    heights.top = 0;
    heights.bottom = -6;
    const Result<Toolpath> path =
        contour(test::toolOf(6.0), options, heights, Feeds{1000, 200, 300, 400, 500}, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    const Machine machine = test::builtInMachine("generic-linuxcnc-mill");
    for (const Post& post : builtInPosts()) {
        if (post.id != "linuxcnc-mill") {
            continue;
        }
        PostOptions postOptions;
        postOptions.programName = "Contour1";
        const Result<PostResult> program =
            writeProgram({operation("Contour1", 6, *path)}, machine, post, postOptions);
        ASSERT_TRUE(program.ok()) << program.error();
        const std::size_t on = program->code.find("G41 D6");
        ASSERT_NE(on, std::string::npos) << program->code;
        EXPECT_NE(program->code.find("G40", on), std::string::npos);
        EXPECT_FALSE(interpret(folder, program->code).empty());
    }
}

/// How far `p` lies from the arc about `c` of `radius` that starts at angle `from` and turns by
/// `sweep` (radians, positive anticlockwise).
double distanceToArc(Point3 p, Point3 c, double radius, double from, double sweep)
{
    const double angle = std::atan2(p.y - c.y, p.x - c.x);
    double into = sweep >= 0 ? angle - from : from - angle;  // how far round from the start
    constexpr double kTurn = 2.0 * std::numbers::pi;
    into -= kTurn * std::floor(into / kTurn);
    if (into <= std::abs(sweep)) {
        return std::abs(std::hypot(p.x - c.x, p.y - c.y) - radius);
    }
    const auto at = [&](double a) {
        return std::hypot(p.x - c.x - radius * std::cos(a), p.y - c.y - radius * std::sin(a));
    };
    return std::min(at(from), at(from + sweep));
}

// Arcs of every radius and sweep, as the interpreter reads them: the end of each G2/G3 it runs lies
// on the circle through its start about its centre within what controllers accept (0.002 mm,
// 0.0001 in), and everything it runs stays on our arcs within the post's line tolerance and the
// digits. Arcs the digits cannot carry, such as a 390 in radius over a 0.3 in move or an arc whose
// ends the digits bring together (which would read as a full turn), come as lines.
TEST_F(OutsideReader, ArcsAreReadAsTheyWereMeantWhateverTheirRadius)
{
    struct Arc {
        double radius;  ///< mm
        double sweep;   ///< radians, positive anticlockwise
    };
    std::vector<Arc> arcs{{390 * 25.4, 0.3 / 390},
                          {390 * 25.4, -0.3 / 390},
                          {0.0003, 1.2},
                          {3.0, -0.0001},
                          {2.0, 2 * std::numbers::pi - 1e-5}};
    std::mt19937 random(5);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int i = 0; i < 150; ++i) {
        const double radius = std::pow(10.0, uniform(-3.5, 4.1));
        const double sweep = std::min(std::pow(10.0, uniform(-6, std::log10(6.28))), 150.0 / radius);
        arcs.push_back({radius, i % 2 == 0 ? sweep : -sweep});
    }
    // Each arc at its own height, -1 or -1.5 in turn, after a straight move down or up to it: the
    // interpreter's motions at that height after that move are the arc's.
    Toolpath path = {test::rapid(10.1234567, 20.7654321, 15), test::feedTo(10.1234567, 20.7654321, -1, 300)};
    Point3 at{10.1234567, 20.7654321, -1};
    struct Meant {
        Point3 centre;
        double radius;
        double from;
        double sweep;
    };
    std::vector<Meant> meant;
    for (std::size_t k = 0; k < arcs.size(); ++k) {
        const Arc& arc = arcs[k];
        at.z = k % 2 == 0 ? -1.0 : -1.5;
        path.push_back(test::feedTo(at.x, at.y, at.z, 300));
        const double toward = uniform(0, 2 * std::numbers::pi);  // from the start to the centre
        const Point3 centre{at.x + arc.radius * std::cos(toward), at.y + arc.radius * std::sin(toward), at.z};
        const double from = toward + std::numbers::pi;
        const double to = from + arc.sweep;
        const Move move = test::arcTo(arc.sweep > 0 ? MoveKind::CounterClockwiseArc : MoveKind::ClockwiseArc,
                                      centre.x + arc.radius * std::cos(to),
                                      centre.y + arc.radius * std::sin(to), at.z, centre.x, centre.y, 700);
        path.push_back(move);
        meant.push_back({centre, arc.radius, from, arc.sweep});
        at = {move.x, move.y, move.z};
    }
    path.push_back(test::rapid(at.x, at.y, 15));
    const Post post = test::builtInPost("linuxcnc-mill");
    for (const char* unit : {"mm", "in"}) {
        SCOPED_TRACE(unit);
        Machine machine = test::builtInMachine("generic-linuxcnc-mill");
        machine.programUnit = unit;
        const bool inches = machine.programUnit == "in";
        const double scale = inches ? 25.4 : 1.0;
        const double digit = std::pow(10.0, -(inches ? post.decimalsIn : post.decimalsMm)) * scale;  // mm
        const double accepted = inches ? 0.0001 : 0.002;  // program units
        PostOptions options;
        options.programName = "Arcs";
        const Result<PostResult> program = writeProgram({operation("Arcs", 4, path)}, machine, post, options);
        ASSERT_TRUE(program.ok()) << program.error();
        const std::vector<Motion> theirs = interpret(folder, program->code);
        // The plunge leads to the first arc; from there every change of height to the next one.
        std::size_t next = 0;
        while (next < theirs.size() && !(theirs[next].end.z * scale < 0)) {
            ++next;
        }
        std::size_t k = 1;
        std::size_t arcsRead = 0;
        for (++next; next < theirs.size() && theirs[next].end.z * scale < 0; ++next) {
            const Point3 from = theirs[next - 1].end;
            const Motion& motion = theirs[next];
            if (std::abs(motion.end.z - from.z) * scale > 1e-9) {
                ++k;
                continue;
            }
            ASSERT_GE(k, 1u);
            const Meant& m = meant[k - 1];
            std::vector<Point3> along{motion.end};
            if (motion.arc) {
                ++arcsRead;
                const double r1 = std::hypot(from.x - motion.cx, from.y - motion.cy);
                const double r2 = std::hypot(motion.end.x - motion.cx, motion.end.y - motion.cy);
                EXPECT_LE(std::abs(r1 - r2), accepted + 1e-9)
                    << "arc " << k - 1 << " read as " << r1 << " to " << r2;
                const double a0 = std::atan2(from.y - motion.cy, from.x - motion.cx);
                double a1 = std::atan2(motion.end.y - motion.cy, motion.end.x - motion.cx);
                while (motion.rotation > 0 ? a1 <= a0 : a1 >= a0) {
                    a1 += motion.rotation > 0 ? 2 * std::numbers::pi : -2 * std::numbers::pi;
                }
                const int steps =
                    std::clamp(static_cast<int>(std::abs(a1 - a0) * r1 * scale / 0.05), 8, 20000);
                for (int q = 0; q <= steps; ++q) {
                    const double t = static_cast<double>(q) / steps;
                    const double r = r1 + (r2 - r1) * t;
                    along.push_back({motion.cx + r * std::cos(a0 + (a1 - a0) * t),
                                     motion.cy + r * std::sin(a0 + (a1 - a0) * t), motion.end.z});
                }
            }
            double farthest = 0;
            for (const Point3& p : along) {
                farthest = std::max(farthest, distanceToArc({p.x * scale, p.y * scale, 0}, m.centre, m.radius,
                                                            m.from, m.sweep));
            }
            EXPECT_LE(farthest, post.arcLineTolerance + accepted * scale + 2 * digit)
                << "arc " << k - 1 << " of radius " << m.radius << " sweeping " << m.sweep;
        }
        EXPECT_EQ(k, meant.size());
        EXPECT_GT(arcsRead, meant.size() / 2);  // most arcs stay arcs
    }
}

TEST_F(OutsideReader, TheInterpretersSamplesReadBack)
{
    const fs::path spiral = kSamples / "arcspiral.ngc";
    ASSERT_TRUE(fs::exists(spiral));
    const std::string text = cad::test::readBytes(spiral);
    const GcodeReading reading = readGcode(text);
    EXPECT_TRUE(reading.notes.empty()) << reading.notes.front();
    bool drills = false;
    std::vector<Motion> mine = ours(reading, 25.4, drills);
    const std::vector<Motion> theirs = interpret(folder, text);
    std::vector<Motion> theirArcs;
    std::vector<Motion> myArcs;
    std::copy_if(theirs.begin(), theirs.end(), std::back_inserter(theirArcs),
                 [](const Motion& m) { return m.arc; });
    std::copy_if(mine.begin(), mine.end(), std::back_inserter(myArcs), [](const Motion& m) { return m.arc; });
    ASSERT_EQ(theirArcs.size(), 999u);
    ASSERT_EQ(myArcs.size(), 999u);
    for (std::size_t i = 0; i < myArcs.size(); ++i) {
        EXPECT_TRUE(near(theirArcs[i].end, myArcs[i].end, 1e-4)) << "arc " << i;
    }

    // Every sample program reads without a crash or a hang, whatever it holds.
    std::size_t programs = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kSamples)) {
        if (entry.is_regular_file() && entry.path().extension() == ".ngc") {
            SCOPED_TRACE(entry.path().string());
            const GcodeReading any = readGcode(cad::test::readBytes(entry.path()));
            EXPECT_LE(any.notes.size(), kMaxReadingNotes + 1);
            ++programs;
        }
    }
    EXPECT_GT(programs, 20u);
}

}  // namespace
}  // namespace cad::cam
