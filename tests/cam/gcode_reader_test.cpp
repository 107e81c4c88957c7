// The G-code reader: moves, arcs, canned cycles, units and blocks read back from program lines,
// the notes on what can't be drawn, and text that isn't G-code.
#include <functional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "core/cam/gcode_reader.h"
#include "tests/cam/gcode_support.h"

namespace cad::cam {
namespace {

std::vector<Move> movesRead(const GcodeReading& reading)
{
    std::vector<Move> moves;
    for (const ToolpathStep& step : test::stepsOf(reading)) {
        if (const auto* move = std::get_if<Move>(&step)) {
            moves.push_back(*move);
        }
    }
    return moves;
}

Point3 endOf(const Move& move)
{
    return {move.x, move.y, move.z};
}

TEST(GcodeReader, MovesArcsUnitsAndNotes)
{
    struct Case {
        const char* program;
        std::vector<std::string> notes;
        std::function<void(const GcodeReading&)> check;
    };
    const auto lastMove = [](const GcodeReading& reading) { return movesRead(reading).back(); };
    const Case cases[] = {
        {"G20\nG1 X1 F10\n",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{25.4, 0, 0}));
             EXPECT_EQ(lastMove(r).feed, 254);
         }},
        {"g1 x5 (comment; still a comment) y2 ; rest ignored",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{5, 2, 0}));
         }},
        {"G1 X1 #5\n",
         {"line 1: couldn't read \"G1 X1 #5\""},
         [](const GcodeReading& r) { EXPECT_TRUE(r.blocks.empty()); }},
        {"G2 X10 Y0 R5",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(lastMove(r).kind, MoveKind::ClockwiseArc);
             EXPECT_NEAR(lastMove(r).cx, 5, 1e-12);
             EXPECT_NEAR(lastMove(r).cy, 0, 1e-12);
         }},
        {"G2 X10 Y0 R4",
         {"line 1: an arc's radius is too small for its ends"},
         [](const GcodeReading& r) { EXPECT_TRUE(r.blocks.empty()); }},
        {"G3 X0 Y10 I0 J5",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ((Point3{lastMove(r).cx, lastMove(r).cy, lastMove(r).cz}), (Point3{0, 5, 0}));
         }},
        {"G0 X1\nG3 X0 Y10 I1 J5",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ((Point3{lastMove(r).cx, lastMove(r).cy, 0}), (Point3{2, 5, 0}));
         }},
        {"G0 X1\nG90.1 G3 X0 Y10 I1 J5",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ((Point3{lastMove(r).cx, lastMove(r).cy, 0}), (Point3{1, 5, 0}));
         }},
        {"G2 X1 Y1", {"line 1: an arc without a center"}, [](const GcodeReading&) {}},
        {"G18\nG41 D1\nG40\nG0.5 X1",
         {"line 1: only the XY plane (G17) is drawn", "line 2: G41 ignored", "line 4: G0.5 ignored"},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{1, 0, 0}));
         }},
        {"G0 X1 Y1 Z1\nG28\nG53 G0 Z0\nG1 X2 F5",
         {},
         [&](const GcodeReading& r) {
             ASSERT_EQ(movesRead(r).size(), 2u);
             EXPECT_EQ(endOf(lastMove(r)), (Point3{2, 1, 1}));
         }},
        {"G91\nG0 X1 Y1\nX1\nG81 X1 Y1 Z-1 R1",
         {"line 4: incremental drilling cycles aren't drawn"},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{2, 1, 0}));
         }},
        {"G1 Z-1 F5\nZ1\nX1",
         {},
         [&](const GcodeReading& r) {
             const std::vector<Move> moves = movesRead(r);
             EXPECT_EQ(moves[0].role, MoveRole::Plunge);
             EXPECT_EQ(moves[1].role, MoveRole::Retract);
             EXPECT_EQ(moves[2].role, MoveRole::Cut);
         }},
        // Numbers are G-code numbers: no hexadecimal, exponents, infinities or not-a-numbers.
        {"G0X10",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{10, 0, 0}));
         }},
        {"G0 X1e3",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{1, 0, 0}));
         }},  // E3 is a word
        {"G0 X-.5Y+2.",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{-0.5, 2, 0}));
         }},
        {"G0 X0x1F\nG0 XINF\nG0 XNAN\nG0 X1.2.3\nG0 X\n5 X1\nG0 X+-1",
         {"line 1: couldn't read \"G0 X0x1F\"", "line 2: couldn't read \"G0 XINF\"",
          "line 3: couldn't read \"G0 XNAN\"", "line 4: couldn't read \"G0 X1.2.3\"",
          "line 5: couldn't read \"G0 X\"", "line 6: couldn't read \"5 X1\"",
          "line 7: couldn't read \"G0 X+-1\""},
         [](const GcodeReading& r) { EXPECT_TRUE(r.blocks.empty()); }},
        {"G0 X1\r\n\r\n%\n  \nG1 Y1 F1\r\n",
         {},
         [&](const GcodeReading& r) {
             EXPECT_EQ(endOf(lastMove(r)), (Point3{1, 1, 0}));
         }},
        {"", {}, [](const GcodeReading& r) { EXPECT_TRUE(r.blocks.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const GcodeReading reading = readGcode(c.program);
        EXPECT_EQ(reading.notes, c.notes);
        c.check(reading);
    }
}

TEST(GcodeReader, CannedCyclesAndBlocks)
{
    const GcodeReading r99 = readGcode("G0 X0 Y0 Z25\nG99 G81 X10 Y10 Z-5 R2 F100\nX20 Y10\nG80\nX5 Y5\n");
    ASSERT_EQ(r99.blocks.size(), 1u);
    const Toolpath& path = r99.blocks[0].toolpath;
    ASSERT_EQ(path.size(), 2u);
    const DrillCycle& cycle = std::get<DrillCycle>(path[1]);
    EXPECT_EQ(cycle.kind, CycleKind::Drill);
    EXPECT_EQ(cycle.bottom, -5);
    EXPECT_EQ(cycle.retract, 2);
    EXPECT_EQ(cycle.feed, 100);
    EXPECT_EQ(cycle.holes, (std::vector<Point3>{{10, 10, -5}, {20, 10, 2}}));

    // G98: back to the initial level after each hole; a new cycle at each motion word.
    const GcodeReading r98 = readGcode("G0 Z25\nG98 G83 X1 Y1 Z-5 R2 Q1 F50\nX2\nG83 X3 Y1\n");
    const Toolpath& pecks = r98.blocks[0].toolpath;
    ASSERT_EQ(pecks.size(), 3u);
    EXPECT_EQ(std::get<DrillCycle>(pecks[1]).holes, (std::vector<Point3>{{1, 1, -5}, {2, 1, 25}}));
    EXPECT_EQ(std::get<DrillCycle>(pecks[1]).peck, 1);
    EXPECT_EQ(std::get<DrillCycle>(pecks[2]).kind, CycleKind::Peck);
    EXPECT_EQ(std::get<DrillCycle>(pecks[2]).holes, (std::vector<Point3>{{3, 1, 25}}));

    // Blocks: a tool change after moves, a speed change after moves (same tool), coolant and direction.
    const GcodeReading blocks =
        readGcode("T1 M6\nS1000 M3 M8\nG0 X1\nT2 M6\nS2000 M4 M7\nG0 X2\nS3000\nG0 X3\nM9\nS3000\nG0 X4\n");
    ASSERT_EQ(blocks.blocks.size(), 3u);
    const auto summary = [](const OperationOutput& block) {
        return std::tuple{block.tool.number, block.rpm, block.clockwise, block.coolant,
                          block.toolpath.size()};
    };
    EXPECT_EQ(summary(blocks.blocks[0]), std::tuple(1, 1000.0, true, 1, std::size_t{1}));
    EXPECT_EQ(summary(blocks.blocks[1]), std::tuple(2, 2000.0, false, 2, std::size_t{1}));
    EXPECT_EQ(summary(blocks.blocks[2]), std::tuple(2, 3000.0, false, 2, std::size_t{2}));
}

TEST(GcodeReader, HostileTextIsBounded)
{
    // A line of a million characters: one note quoting the start of it.
    const std::string longLine = "G1 X" + std::string(1000000, '1');
    const GcodeReading long_ = readGcode(longLine);
    ASSERT_EQ(long_.notes.size(), 1u);
    EXPECT_LT(long_.notes[0].size(), 300u);
    EXPECT_EQ(long_.notes[0].rfind("line 1: couldn't read \"G1 X111", 0), 0u);

    // Many bad lines: the notes stop at the cap with one last note.
    std::string bad;
    for (int i = 0; i < 5000; ++i) {
        bad += "G1 X#1\n";
    }
    const GcodeReading many = readGcode(bad);
    ASSERT_EQ(many.notes.size(), kMaxReadingNotes + 1);
    EXPECT_EQ(many.notes.back(), "line 1001: further problems aren't listed");

    // Huge words: no overflow, no crash.
    const GcodeReading huge =
        readGcode("G999999999999 M999999999999 T999999999999 X1\nT-999999999999 M6\nG1 X999999999999 F1");
    EXPECT_EQ(huge.notes, std::vector<std::string>{"line 1: G999999999999 ignored"});
    ASSERT_FALSE(huge.blocks.empty());
    EXPECT_EQ(huge.blocks.back().tool.number, -2147483647);
}

}  // namespace
}  // namespace cad::cam
