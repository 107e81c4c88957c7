// The G-code writer: number and comment texts, the example program line by line through the
// built-in posts, the notes, drilling cycles, and programs read back equal to their toolpaths.
#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <tuple>

#include <gtest/gtest.h>

#include "core/cam/gcode_motion.h"
#include "core/cam/gcode_text.h"
#include "tests/cam/gcode_support.h"
#include "tests/support/comma_locale.h"

namespace cad::cam {
namespace {

using test::builtInMachine;
using test::builtInPost;
using test::examplePocket;
using test::linesOf;

PostOptions setupOptions()
{
    PostOptions options;
    options.programName = "Setup1";
    options.workOffset = "G54";
    return options;
}

PostResult post(const std::vector<OperationOutput>& outputs, const Machine& machine, const Post& post,
                const PostOptions& options = setupOptions())
{
    const Result<PostResult> result = writeProgram(outputs, machine, post, options);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : PostResult{};
}

std::vector<std::string> noteTexts(const PostResult& result)
{
    std::vector<std::string> texts;
    for (const PostNote& note : result.notes) {
        texts.push_back(note.text);
    }
    return texts;
}

bool holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(GcodeText, NumbersCommentsTemplatesAndLengths)
{
    const struct {
        double value;
        int decimals;
        const char* text;
    } numbers[] = {
        {1.5, 4, "1.5"},
        {2.0, 4, "2"},
        {0.00004, 4, "0"},
        {-0.0001, 3, "0"},
        {0.5, 3, "0.5"},
        {12.0, 0, "12"},
        {-2.5, 3, "-2.5"},
        {0.0127, 3, "0.013"},
        {1.25, -3, "1"},
        {1.0 / 3.0, 40, "0.333333333333"},
        {1e20, 2, "100000000000000000000"},
        {std::numeric_limits<double>::quiet_NaN(), 3, "0"},
        {-std::numeric_limits<double>::infinity(), 3, "0"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(formatNumber(n.value, n.decimals), n.text) << n.value << " with " << n.decimals;
    }
    EXPECT_EQ(commentText("a(b);c%\xc3\xa9"), "a[b] c ");
    EXPECT_EQ(commentText(std::string("tab\there\x7f\n", 11)), "tab here   ");  // the NUL too
    const TemplateVariables variables = {{"a", "{b}"}, {"b", "2"}, {"c", "{c}"}};
    EXPECT_EQ(expandTemplate("{a}-{b}-{c}-{d}", variables), "2-2-{c}-{d}");
    EXPECT_EQ(lengthText(600, false), "600 mm");
    EXPECT_EQ(lengthText(600, true), "23.622 in");
    EXPECT_EQ(lengthText(508, true), "20 in");
}

const std::vector<std::string> kExampleLines = {
    "(Setup1)",
    "(Machine: Generic 3-axis mill [LinuxCNC])",
    "(Units: millimeters)",
    "(WARNING: KestravaCAD CAM is experimental and not fully tested.)",
    "(Verify this program in a simulator and run it carefully before cutting.)",
    "G21 G90 G17 G40 G49 G80 G94 G91.1",
    "G54",
    "G64 P0.013",
    "(Pocket1)",
    "G53 G0 Z0",
    "T2 M6",
    "G43 H2",
    "(T2 D=6 6 mm flat)",
    "S8000 M3",
    "M8",
    "G0 Z15",  // after a tool change the tool rises before it moves sideways
    "X0 Y0",
    "Z5",
    "G1 Z-2 F300",
    "X10 F800",
    "G2 X20 Y0 I5 J0",
    "G0 Z15",
    "M9",
    "M5",
    "G53 G0 Z0",
    "M2",
};

TEST(GcodeWriter, TheExampleProgramThroughTheBuiltInPosts)
{
    const Machine machine = builtInMachine("generic-linuxcnc-mill");
    const PostResult linuxcnc = post({examplePocket()}, machine, builtInPost("linuxcnc-mill"));
    std::string expected;
    for (const std::string& line : kExampleLines) {
        expected += line + "\n";
    }
    EXPECT_EQ(linuxcnc.code, expected);
    EXPECT_TRUE(linuxcnc.notes.empty());
    EXPECT_TRUE(linuxcnc.isClean());

    const std::vector<std::string> pathpilot =
        linesOf(post({examplePocket()}, machine, builtInPost("pathpilot-mill")).code);
    ASSERT_EQ(pathpilot.size(), 27u);
    EXPECT_EQ(pathpilot.front(), "%");
    EXPECT_EQ(pathpilot.back(), "%");
    EXPECT_EQ(pathpilot[10], "G53 G0 Z0");
    EXPECT_EQ(pathpilot[11], "T2 M6 G43 H2");
    EXPECT_EQ(pathpilot[25], "M30");

    // Numbered lines: "%" lines never carry a number; an empty template line takes none.
    Post numbered = builtInPost("pathpilot-mill");
    numbered.lineNumbers = true;
    numbered.lineNumberStep = 5;
    numbered.header.insert(numbered.header.begin(), "");
    const std::vector<std::string> lines = linesOf(post({examplePocket()}, machine, numbered).code);
    EXPECT_EQ(lines[0], "%");
    EXPECT_EQ(lines[1], "N10 (Setup1)");
    EXPECT_EQ(lines[2], "N15 (Machine: Generic 3-axis mill [LinuxCNC])");
    EXPECT_EQ(lines[6], "N35 G21 G90 G17 G40 G49 G80 G94 G91.1");
    EXPECT_EQ(lines.back(), "%");
}

TEST(GcodeWriter, PostingRefusesNothingToPostALatheAndUnknownWorkOffsets)
{
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const Post linuxcnc = builtInPost("linuxcnc-mill");
    EXPECT_EQ(writeProgram({}, mill, linuxcnc, setupOptions()).error(),
              "There's nothing to post: no operations have toolpaths.");
    Machine lathe = mill;
    lathe.kind = MachineKind::Lathe;
    lathe.name = "Lathe 8";
    EXPECT_EQ(writeProgram({examplePocket()}, lathe, linuxcnc, setupOptions()).error(),
              "Lathe 8 is a lathe; lathe posts aren't available yet.");
    for (const char* offset : {"G54\nM3", "G54.1", "g55", "", "G53"}) {
        PostOptions options = setupOptions();
        options.workOffset = offset;
        EXPECT_EQ(writeProgram({examplePocket()}, mill, linuxcnc, options).error(),
                  "'work_offset' must be one of G54, G55, G56, G57, G58, G59.");
    }
    PostOptions options = setupOptions();
    options.workOffset = "G59";
    EXPECT_TRUE(holds(linesOf(post({examplePocket()}, mill, linuxcnc, options).code), "G59"));
}

TEST(GcodeWriter, NotesOnSpeedTravelTappingAndCoolant)
{
    Machine ranged = builtInMachine("generic-linuxcnc-mill");
    ranged.spindleRanges = {{"low belt", 175, 3250}, {"high belt", 525, 10000}};
    OperationOutput fast = examplePocket();
    fast.rpm = 12000;
    const PostResult overSpeed = post({fast}, ranged, builtInPost("linuxcnc-mill"));
    ASSERT_EQ(overSpeed.notes.size(), 1u);
    EXPECT_EQ(overSpeed.notes[0],
              (PostNote{0, "Pocket1", "12000 rpm is outside the spindle's 175-10000 rpm."}));
    EXPECT_TRUE(holds(linesOf(overSpeed.code), "S12000 M3"));
    EXPECT_FALSE(overSpeed.isClean());

    OperationOutput wide = examplePocket();
    wide.toolpath.push_back(test::feedTo(600, 0, -2, 800));
    for (const auto& [unit, note] :
         {std::pair{"mm", "The program spans 600 mm along X; the machine travels 508 mm."},
          std::pair{"in", "The program spans 23.622 in along X; the machine travels 20 in."}}) {
        Machine machine = builtInMachine("generic-linuxcnc-mill");
        machine.programUnit = unit;
        const PostResult result = post({wide}, machine, builtInPost("linuxcnc-mill"));
        ASSERT_FALSE(result.notes.empty());
        EXPECT_EQ(result.notes.back(), (PostNote{0, "", note}));
    }

    // An arc's extent counts, not only its ends: a circle of radius 300 about X 250.
    OperationOutput circle = examplePocket();
    circle.toolpath = {test::rapid(-50, 0, 15),
                       test::arcTo(MoveKind::CounterClockwiseArc, -50, 0, 15, 250, 0, 800)};
    EXPECT_EQ(post({circle}, builtInMachine("generic-linuxcnc-mill"), builtInPost("linuxcnc-mill"))
                  .notes.front()
                  .text,
              "The program spans 600 mm along X; the machine travels 508 mm.");

    OperationOutput tap = examplePocket();
    DrillCycle cycle;
    cycle.kind = CycleKind::Tap;
    cycle.holes = {{10, 10, 0}};
    cycle.bottom = -8;
    cycle.retract = 2;
    cycle.feed = 1000;
    tap.toolpath = {test::rapid(10, 10, 15), cycle};
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const PostResult skipped = post({tap}, mill, builtInPost("linuxcnc-mill"));
    EXPECT_EQ(noteTexts(skipped),
              std::vector<std::string>{"The post has no tapping cycle; the holes weren't tapped."});
    EXPECT_TRUE(holds(linesOf(skipped.code), "(Tapping skipped: no tapping cycle in this post)"));
    EXPECT_TRUE(holds(linesOf(post({tap}, mill, builtInPost("pathpilot-mill")).code),
                      "G99 G84 X10 Y10 Z-8 R2 F1000"));

    // Flood on, then mist on a machine without mist: a warning and flood stays on; with mist, M9 then M7.
    OperationOutput mist = examplePocket();
    mist.name = "Pocket2";
    mist.coolant = static_cast<std::int32_t>(Coolant::Mist);
    Machine floodOnly = mill;
    floodOnly.coolants = {Coolant::Flood};
    const PostResult noMist = post({examplePocket(), mist}, floodOnly, builtInPost("linuxcnc-mill"));
    EXPECT_EQ(noMist.notes,
              (std::vector<PostNote>{{1, "Pocket2", mill.name + " has no mist coolant; left off."}}));
    EXPECT_TRUE(noMist.isClean());
    const std::vector<std::string> both =
        linesOf(post({examplePocket(), mist}, mill, builtInPost("linuxcnc-mill")).code);
    const auto second = std::find(both.begin(), both.end(), "(Pocket2)");
    ASSERT_NE(second, both.end());
    EXPECT_EQ(*(second + 1), "M9");
    EXPECT_EQ(*(second + 2), "M7");
}

TEST(GcodeWriter, NotesOnMovesOncePerOperation)
{
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const auto withMoves = [](std::vector<Move> moves) {
        OperationOutput output = examplePocket();
        output.toolpath = {test::rapid(0, 0, 15)};
        output.toolpath.insert(output.toolpath.end(), moves.begin(), moves.end());
        return output;
    };
    Move turned = test::feedTo(5, 5, -1, 300);
    turned.a = 10;
    Move left = test::feedTo(5, 0, -1, 300);
    left.compensation = Compensation::Left;
    Move cancel = test::feedTo(6, 0, -1, 300);
    cancel.compensation = Compensation::Cancel;
    PostOptions stocked = setupOptions();
    stocked.stockBox = std::array<double, 6>{0, 0, -11, 42, 22, 0};
    const struct {
        const char* what;
        std::vector<Move> moves;
        const char* post;
        PostOptions options;
        std::vector<std::string> notes;
        std::string line;
    } cases[] = {
        {"no feed",
         {test::feedTo(1, 0, -1, 0), test::feedTo(2, 0, -1, 0)},
         "linuxcnc-mill",
         setupOptions(),
         {"A cutting move has no feed."},
         "G1 X1 Z-1 F0"},
        {"over the slowest axis",
         {test::feedTo(1, 0, -1, 6000), test::feedTo(2, 0, -1, 7000)},
         "linuxcnc-mill",
         setupOptions(),
         {"Feed 6000 mm/min is over the machine's 3810."},
         "G1 X1 Z-1 F6000"},
        {"a rapid through the stock",
         {test::rapid(10, 10, -5), test::rapid(10, 10, 15)},
         "linuxcnc-mill",
         stocked,
         {"A rapid move goes through the stock at X7.708 Y7.708 Z-0.417."},
         "X10 Y10 Z-5"},
        {"straight up out of the stock is no rapid through it",
         {test::feedTo(10, 10, -5, 300), test::rapid(10, 10, 15)},
         "linuxcnc-mill",
         stocked,
         {},
         "G0 Z15"},
        {"a rotary angle without a rotary axis",
         {turned, turned},
         "linuxcnc-mill",
         setupOptions(),
         {mill.name + " has no rotary axis."},
         "G1 X5 Y5 Z-1 F300"},
        {"compensation words lead the next line",
         {left, cancel},
         "linuxcnc-mill",
         setupOptions(),
         {},
         "G41 D2 G1 X5 Z-1 F300"},
        {"no compensation in the post",
         {left, cancel},
         "grbl",
         setupOptions(),
         {"The post has no cutter compensation; use compensation in the computer."},
         "G1 X5 Z-1 F300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two operations with the same tool: each has its notes once.
        OperationOutput second = withMoves(c.moves);
        second.name = "Pocket2";
        const PostResult result = post({withMoves(c.moves), second}, mill, builtInPost(c.post), c.options);
        std::vector<PostNote> expected;
        for (const char* where : {"Pocket1", "Pocket2"}) {
            for (const std::string& text : c.notes) {
                expected.push_back({0, where, text});
            }
        }
        EXPECT_EQ(result.notes, expected) << ::testing::PrintToString(noteTexts(result));
        EXPECT_TRUE(holds(linesOf(result.code), c.line)) << result.code;
    }
}

TEST(GcodeWriter, ToolsSpindleRangesAndStops)
{
    Machine belts = builtInMachine("generic-linuxcnc-mill");
    belts.spindleRanges = {{"low belt", 175, 3250}, {"high belt", 525, 10000}};
    belts.manualRangeChange = true;
    const auto at = [](const char* name, double rpm, const char* toolId) {
        OperationOutput output = examplePocket();
        output.name = name;
        output.rpm = rpm;
        output.tool.id = toolId;
        return output;
    };
    OperationOutput stop;
    stop.name = "Stop1";
    stop.stop = true;
    stop.optionalStop = true;
    stop.stopMessage = "Flip (the part)";
    const std::string code =
        post({at("A", 3000, "t2"), at("B", 6000, "t2"), at("C", 3000, "t2"), stop, at("D", 3000, "other")},
             belts, builtInPost("linuxcnc-mill"))
            .code;
    const std::string expected =
        "(A)\nG53 G0 Z0\nT2 M6\nG43 H2\n(T2 D=6 6 mm flat)\n(MSG, Spindle range: low belt, 175-3250 "
        "rpm)\nM0\n"
        "S3000 M3\nM8\nG0 Z15\nX0 Y0\nZ5\nG1 Z-2 F300\nX10 F800\nG2 X20 Y0 I5 J0\nG0 Z15\n"
        // The same tool: no tool change, the modal words kept; a range change stops spindle and coolant.
        "(B)\nM9\nM5\n(MSG, Spindle range: high belt, 525-10000 rpm)\nM0\nS6000 M3\nM8\nX0\nZ5\nG1 Z-2 F300\n"
        "X10 F800\nG2 X20 Y0 I5 J0\nG0 Z15\n"
        // 3000 rpm fits the high belt too: no change back.
        "(C)\nS3000 M3\nX0\nZ5\nG1 Z-2 F300\nX10 F800\nG2 X20 Y0 I5 J0\nG0 Z15\n"
        "(Stop1)\nM9\nM5\n(MSG, Flip [the part])\nM1\n"
        // The same number with another tool id is a tool change.
        "(D)\nG53 G0 Z0\nT2 M6\nG43 H2\n(T2 D=6 6 mm flat)\nS3000 M3\nM8\nG0 Z15\nX0 Y0\n";
    EXPECT_NE(code.find(expected), std::string::npos) << code;
}

OperationOutput drillingOperation(CycleKind kind, std::vector<Point3> holes, double bottom, double retract,
                                  double peck)
{
    OperationOutput output = examplePocket();
    output.name = "Drill1";
    DrillCycle cycle;
    cycle.kind = kind;
    cycle.holes = std::move(holes);
    cycle.bottom = bottom;
    cycle.retract = retract;
    cycle.peck = peck;
    cycle.feed = 100;
    output.toolpath = {test::rapid(cycle.holes.front().x, cycle.holes.front().y, 15), cycle,
                       test::rapid(cycle.holes.back().x, cycle.holes.back().y, 15)};
    return output;
}

TEST(GcodeWriter, DrillingCannedAndExpanded)
{
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const OperationOutput drill = drillingOperation(CycleKind::Drill, {{10, 10, 0}, {20, 10, 0}}, -5, 2, 0);
    const std::vector<std::string> canned = linesOf(post({drill}, mill, builtInPost("pathpilot-mill")).code);
    const auto first = std::find(canned.begin(), canned.end(), "G99 G81 X10 Y10 Z-5 R2 F100");
    ASSERT_NE(first, canned.end());
    EXPECT_EQ(*(first + 1), "X20 Y10");
    EXPECT_EQ(*(first + 2), "G80");
    EXPECT_EQ(*(first + 3), "G0 Z15");  // the motion word again; X and Y equal the last hole's

    // A dwell cycle writes its dwell; without one it is the plain cycle of its kind, as a dwell
    // cycle without P is refused by the controller.
    const struct {
        CycleKind kind;
        double dwell;
        const char* line;
    } dwells[] = {{CycleKind::Dwell, 0.5, "G99 G82 X10 Y10 Z-5 R2 P0.5 F100"},
                  {CycleKind::Dwell, 0.0, "G99 G81 X10 Y10 Z-5 R2 F100"},
                  {CycleKind::Dwell, 0.004, "G99 G81 X10 Y10 Z-5 R2 F100"},
                  {CycleKind::BoreDwell, 1.25, "G99 G89 X10 Y10 Z-5 R2 P1.25 F100"},
                  {CycleKind::BoreDwell, 0.0, "G99 G85 X10 Y10 Z-5 R2 F100"}};
    for (const auto& one : dwells) {
        OperationOutput dwell = drillingOperation(one.kind, {{10, 10, 0}}, -5, 2, 0);
        std::get<DrillCycle>(dwell.toolpath[1]).dwell = one.dwell;
        const std::vector<std::string> lines =
            linesOf(post({dwell}, mill, builtInPost("pathpilot-mill")).code);
        EXPECT_NE(std::find(lines.begin(), lines.end(), one.line), lines.end()) << one.line;
    }

    // A peck cycle on a post without canned cycles feeds to -3, -6, -9, -10, rising to R and back
    // down to 0.5 above the last depth between pecks.
    const OperationOutput peck = drillingOperation(CycleKind::Peck, {{10, 10, 0}}, -10, 2, 3);
    const GcodeReading reading =
        readGcode(post({peck}, builtInMachine("generic-grbl-router"), builtInPost("grbl")).code);
    std::vector<double> feeds;
    std::vector<double> rapids;
    for (const ToolpathStep& step : test::stepsOf(reading)) {
        const Move& move = std::get<Move>(step);
        (move.kind == MoveKind::Line ? feeds : rapids).push_back(move.z);
    }
    EXPECT_EQ(feeds, (std::vector<double>{-3, -6, -9, -10}));
    EXPECT_EQ(rapids, (std::vector<double>{15, 15, 2, 2, -2.5, 2, -5.5, 2, -8.5, 2, 15}));
}

TEST(GcodeWriter, AfterEveryToolChangeTheToolRisesBeforeMovingSideways)
{
    // The second tool's path starts beside the first one's end, lower than where that tool was left.
    OperationOutput second = examplePocket();
    second.name = "Pocket2";
    second.tool.id = "t3";
    second.tool.number = 3;
    second.clearance = 20;
    second.toolpath = {test::rapid(50, 40, 5), test::feedTo(50, 40, -1, 300), test::rapid(50, 40, 20)};
    OperationOutput first = examplePocket();
    first.toolpath.push_back(test::feedTo(20, 0, -3, 300));  // left low, at the end of its path
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    for (const char* id : {"pathpilot-mill", "linuxcnc-mill", "grbl"}) {
        SCOPED_TRACE(id);
        const GcodeReading reading = readGcode(post({first, second}, mill, builtInPost(id)).code);
        EXPECT_TRUE(reading.notes.empty()) << reading.notes.front();
        const std::vector<ToolpathStep> steps = test::stepsOf(reading);
        // The tools' first moves, found after each one's last move of the path before.
        std::size_t firstOfSecond = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Move& move = std::get<Move>(steps[i]);
            if (move.x == 20 && move.y == 0 && move.z == -3) {
                firstOfSecond = i + 1;
            }
        }
        ASSERT_GT(firstOfSecond, 0u);
        for (const auto& [index, height, x, y] :
             {std::tuple{std::size_t{0}, 15.0, 0.0, 0.0}, std::tuple{firstOfSecond, 20.0, 20.0, 0.0}}) {
            const Move& rise = std::get<Move>(steps[index]);
            EXPECT_EQ(rise.kind, MoveKind::Rapid);
            EXPECT_EQ(rise.z, height);
            EXPECT_EQ(rise.x, x);  // straight up: X and Y as the tool was left
            EXPECT_EQ(rise.y, y);
        }
        const Move& over = std::get<Move>(steps[firstOfSecond + 1]);
        EXPECT_EQ(over.x, 50);
        EXPECT_EQ(over.y, 40);
        EXPECT_EQ(over.z, 20);
    }
}

TEST(GcodeWriter, TheGrblToolChangeRisesAndAsksForTheNewToolsLength)
{
    OperationOutput second = examplePocket();
    second.name = "Pocket2";
    second.tool.id = "t3";
    second.tool.number = 3;
    second.tool.description = "3 mm (ball)";
    second.clearance = 20;
    second.toolpath = {test::rapid(50, 40, 5), test::feedTo(50, 40, -1, 300), test::rapid(50, 40, 20)};
    const PostResult result =
        post({examplePocket(), second}, builtInMachine("generic-grbl-router"), builtInPost("grbl"));
    EXPECT_TRUE(result.isClean()) << noteTexts(result).front();
    const std::vector<std::string> lines = linesOf(result.code);
    const auto change = std::find(lines.begin(), lines.end(), "(Pocket2)");
    ASSERT_NE(change, lines.end());
    // Spindle off, up to the top of the machine's travel, the message, the stop; then the new
    // tool's first move is straight up (or down) to its clearance before anything moves sideways.
    const std::vector<std::string> expected = {
        "(Pocket2)", "M5",
        "G53 G0 Z0", "(MSG, Change to T3: 3 mm [ball], then set Z zero for its length and resume)",
        "M0",        "(T3 D=6 3 mm [ball])",
        "S8000 M3",  "G0 Z20",
        "X50 Y40",   "Z5"};
    ASSERT_GE(lines.end() - change, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(std::vector<std::string>(change, change + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    // The program's first tool is set up the same way before anything moves.
    const auto first = std::find(lines.begin(), lines.end(), "(Pocket1)");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*(first + 1), "G53 G0 Z0");
    EXPECT_EQ(*(first + 3), "M0");
}

TEST(GcodeWriter, AToolChangeThatLeavesTheNewLengthUnsetIsAnError)
{
    OperationOutput second = examplePocket();
    second.name = "Pocket2";
    second.tool.id = "t3";
    second.tool.number = 3;
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const std::string unset =
        "The post's tool change neither applies the new tool's length (G43) nor stops for the operator to "
        "set it: "
        "the new tool would run at the old one's length.";
    const struct {
        std::vector<std::string> lines;
        bool setsLength;
    } cases[] = {
        {{}, false},
        {{"T{tool} M6"}, false},
        {{"T{tool} M06 (M0 in a comment)"}, false},
        {{"G53 G0 Z0 ; M0 after a semicolon"}, false},
        {{"M03 M05"}, false},
        {{"T{tool} M6", "G43 H{lengthOffset}"}, true},
        {{"T{tool} M6 G43.1 Z12"}, true},
        {{"(MSG, change the tool)", "M00"}, true},
        {{"m1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.lines));
        Post custom = builtInPost("linuxcnc-mill");
        custom.toolChange = c.lines;
        const PostResult result = post({examplePocket(), second}, mill, custom);
        const std::vector<PostNote> expected =
            c.setsLength ? std::vector<PostNote>{} : std::vector<PostNote>{{0, "Pocket2", unset}};
        EXPECT_EQ(result.notes, expected);
        // The first tool is loaded by the operator before the start: no note for it alone.
        EXPECT_TRUE(post({examplePocket()}, mill, custom).notes.empty());
    }
}

TEST(GcodeWriter, EveryProgramEndsWithTheToolRaised)
{
    // The pocket ends 0.01 mm over the stock's top (z 0): unless the post's own end takes the tool up
    // in machine coordinates, the program rises 15 mm over the stock before it stops the spindle.
    OperationOutput low = examplePocket();
    low.coolant = static_cast<std::int32_t>(Coolant::Off);
    low.clearance = 0.01;
    low.toolpath.back() = test::rapid(20, 0, 0.01);
    PostOptions options = setupOptions();
    options.stockBox = std::array<double, 6>{-10, -10, -10, 30, 10, 0};
    const Machine router = builtInMachine("generic-grbl-router");
    const struct {
        std::vector<std::string> end;
        bool raised;  ///< by the writer
    } cases[] = {
        {{"M30"}, true},
        {{"(G53 G0 Z0 as a comment)", "M30"}, true},
        {{"G53 G0 X0", "M30"}, true},
        {{"G53 G0 Z0", "M30"}, false},
        {{"g53 g0 z0", "m30"}, false},
        {{"G28", "M30"}, false},
        {{"G30 M2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.end));
        Post custom = builtInPost("grbl");
        custom.end = c.end;
        const PostResult result = post({low}, router, custom, options);
        EXPECT_TRUE(result.notes.empty()) << noteTexts(result).front();
        const std::vector<std::string> lines = linesOf(result.code);
        std::vector<std::string> tail = {"G0 Z0.01", "M5"};
        if (c.raised) {
            tail.insert(tail.begin() + 1, "Z15");
        }
        tail.insert(tail.end(), c.end.begin(), c.end.end());
        ASSERT_GE(lines.size(), tail.size());
        EXPECT_EQ(
            std::vector<std::string>(lines.end() - static_cast<std::ptrdiff_t>(tail.size()), lines.end()),
            tail);
        if (c.raised) {
            // Read back, the last move goes straight up from the pocket's last place.
            const std::vector<ToolpathStep> steps = test::stepsOf(readGcode(result.code));
            ASSERT_FALSE(steps.empty());
            const Move& last = std::get<Move>(steps.back());
            EXPECT_EQ(last.kind, MoveKind::Rapid);
            EXPECT_EQ(last.x, 20);
            EXPECT_EQ(last.y, 0);
            EXPECT_EQ(last.z, 15);
        }
    }
    // The built-in GRBL post takes the spindle to the top of its travel, as the others do.
    for (const Post& builtIn : builtInPosts()) {
        SCOPED_TRACE(builtIn.id);
        EXPECT_EQ(builtIn.end.front(), "G53 G0 Z0");
        const std::vector<std::string> lines = linesOf(post({low}, router, builtIn, options).code);
        const auto stop = std::find(lines.begin(), lines.end(), "M5");
        ASSERT_NE(stop, lines.begin());
        ASSERT_NE(stop, lines.end());
        EXPECT_EQ(*(stop - 1), "G0 Z0.01") << "the pocket's own last move";
    }
    // A program already ending higher is left there; without a stock box the highest clearance of
    // its operations is the height.
    Post bare = builtInPost("grbl");
    bare.end = {"M30"};
    OperationOutput high = examplePocket();
    high.clearance = 30;
    high.toolpath.back() = test::rapid(20, 0, 30);
    const std::vector<std::string> highLines = linesOf(post({high}, router, bare, options).code);
    EXPECT_EQ(std::vector<std::string>(highLines.end() - 3, highLines.end()),
              (std::vector<std::string>{"G0 Z30", "M5", "M30"}));
    OperationOutput stop;
    stop.name = "Stop1";
    stop.stop = true;
    stop.clearance = 40;
    const std::vector<std::string> stopped = linesOf(post({low, stop}, router, bare).code);
    ASSERT_GE(stopped.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(stopped.end() - 3, stopped.end()),
              (std::vector<std::string>{"M0", "Z40", "M30"}));
}

TEST(GcodeWriter, AnOperationReachesItsStartOverItsClearance)
{
    // Pocket2, with the same tool, opens with a rapid slanting down to (50, 40, 2) below its
    // clearance: the tool crosses at the clearance and comes down straight.
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    const struct {
        double clearance;
        std::vector<ToolpathStep> path;
        std::vector<std::string> lines;  ///< after "(Pocket2)"
    } cases[] = {
        {15, {test::rapid(50, 40, 2), test::feedTo(50, 40, -1, 300)}, {"X50 Y40", "Z2", "G1 Z-1 F300"}},
        // From below its clearance (the pocket before rose only to 15): up first.
        {20,
         {test::rapid(50, 40, 2), test::feedTo(50, 40, -1, 300)},
         {"Z20", "X50 Y40", "Z2", "G1 Z-1 F300"}},
        // Opening at its clearance, as every generator does: one rapid, as before.
        {20, {test::rapid(50, 40, 20), test::rapid(50, 40, 2)}, {"X50 Y40 Z20", "Z2"}},
        // A first feed sideways below the clearance comes over its start first as well.
        {15, {test::feedTo(50, 40, -1, 300)}, {"X50 Y40", "G1 Z-1 F300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.front());
        OperationOutput second = examplePocket();
        second.name = "Pocket2";
        second.clearance = c.clearance;
        second.toolpath = c.path;
        const std::vector<std::string> lines =
            linesOf(post({examplePocket(), second}, mill, builtInPost("linuxcnc-mill")).code);
        const auto at = std::find(lines.begin(), lines.end(), "(Pocket2)");
        ASSERT_NE(at, lines.end());
        ASSERT_GT(lines.end() - at, static_cast<std::ptrdiff_t>(c.lines.size()));
        EXPECT_EQ(std::vector<std::string>(at + 1, at + 1 + static_cast<std::ptrdiff_t>(c.lines.size())),
                  c.lines);
    }
}

TEST(GcodeWriter, ValuesThatCantBeWrittenAreLeftOutOrBounded)
{
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    OperationOutput broken = examplePocket();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    broken.toolpath.insert(broken.toolpath.begin() + 3, test::feedTo(nan, 0, -2, 800));
    broken.toolpath.insert(broken.toolpath.begin() + 4,
                           test::feedTo(5, 0, -2, std::numeric_limits<double>::infinity()));
    DrillCycle cycle;
    cycle.holes = {{1, 1, 0}, {nan, 1, 0}};
    cycle.retract = 2;
    cycle.bottom = -1;
    cycle.feed = 100;
    broken.toolpath.push_back(cycle);
    const PostResult result = post({broken}, mill, builtInPost("linuxcnc-mill"));
    EXPECT_EQ(result.notes, (std::vector<PostNote>{{0, "Pocket1", "A move has no valid position."}}));
    // Everything else is written as without the broken steps.
    std::string expected;
    for (const std::string& line : kExampleLines) {
        expected += line + "\n";
    }
    EXPECT_EQ(result.code, expected);

    OperationOutput noSpeed = examplePocket();
    noSpeed.rpm = nan;
    const PostResult unspun = post({noSpeed}, mill, builtInPost("linuxcnc-mill"));
    EXPECT_EQ(noteTexts(unspun), std::vector<std::string>{"No spindle speed."});
    for (const std::string& line : linesOf(unspun.code)) {
        EXPECT_NE(line.front(), 'S') << line;
    }

    // A post asking for two billion decimals gets twelve; a tiny arc piece limit stays bounded.
    Post precise = builtInPost("linuxcnc-mill");
    precise.decimalsMm = 2000000000;
    precise.maxArcSweep = 1e-300;
    precise.lineNumbers = true;
    precise.lineNumberStart = 2147483000;
    precise.lineNumberStep = 2147483647;
    OperationOutput third = examplePocket();
    third.toolpath.push_back(test::feedTo(1.0 / 3.0, 0, -2, 800));
    const std::string code = post({third}, mill, precise).code;
    EXPECT_NE(code.find(" X0.333333333333 "), std::string::npos);
    EXPECT_LT(code.size(), 1000000u);
}

TEST(GcodeWriter, TheProcessLocaleChangesNoByte)
{
    const Machine mill = builtInMachine("generic-linuxcnc-mill");
    OperationOutput fractional = examplePocket();
    fractional.toolpath.push_back(test::feedTo(12.5, 3.25, -1.5, 812.25));
    std::vector<std::string> before;
    for (const Post& each : builtInPosts()) {
        before.push_back(post({fractional}, mill, each).code);
    }
    const GcodeReading readBefore = readGcode(before[1]);
    {
        const cad::test::CommaDecimalLocale locale("gcode_writer_test");
        EXPECT_TRUE(cad::test::CommaDecimalLocale::inForce());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(post({fractional}, mill, builtInPosts()[i]).code, before[i]);
        }
        const GcodeReading readAfter = readGcode(before[1]);
        EXPECT_EQ(test::stepsOf(readAfter), test::stepsOf(readBefore));
        EXPECT_TRUE(readAfter.notes.empty());
    }
    // The tests after this one run in the C locale again.
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(before[1].find("X12.5 Y3.25 Z-1.5 F812"), std::string::npos);
}

/// A toolpath of random lines, plane and helical arcs and full circles inside a 100 mm square.
Toolpath randomToolpath(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::uniform_real_distribution<double> depth(-10.0, 0.0);
    Toolpath path = {test::rapid(50, 50, 15)};
    Point3 at{50, 50, 15};
    for (int i = 0; i < 200; ++i) {
        const int kind = static_cast<int>(random() % 4);
        Move move;
        if (kind <= 1) {
            move = kind == 0 ? test::rapid(coordinate(random), coordinate(random), 15)
                             : test::feedTo(coordinate(random), coordinate(random), depth(random), 500 + i);
        } else {
            // An arc about a random centre from where the tool stands, ending at a random angle.
            const double cx = coordinate(random);
            const double cy = coordinate(random);
            const double radius = std::hypot(at.x - cx, at.y - cy);
            const double angle = (random() % 3 == 0) ? std::atan2(at.y - cy, at.x - cx)  // a full circle
                                                     : coordinate(random) / 100.0 * 6.283;
            const double z = random() % 2 == 0 ? at.z : depth(random);
            move = test::arcTo(kind == 2 ? MoveKind::ClockwiseArc : MoveKind::CounterClockwiseArc,
                               cx + radius * std::cos(angle), cy + radius * std::sin(angle), z, cx, cy, 700);
        }
        path.push_back(move);
        at = {move.x, move.y, move.z};
    }
    return path;
}

TEST(GcodeWriter, ProgramsReadBackToTheirToolpaths)
{
    Post noArcs = builtInPost("linuxcnc-mill");
    noArcs.arcs = false;
    Post quarterArcs = builtInPost("pathpilot-mill");
    quarterArcs.maxArcSweep = 90;
    quarterArcs.modal = false;
    std::vector<Post> posts = builtInPosts();
    posts.push_back(noArcs);
    posts.push_back(quarterArcs);
    for (const char* unit : {"mm", "in"}) {
        Machine machine = builtInMachine("generic-linuxcnc-mill");
        machine.programUnit = unit;
        for (const Post& each : posts) {
            SCOPED_TRACE(std::string(unit) + " " + each.id + (each.arcs ? "" : " without arcs"));
            OperationOutput output = examplePocket();
            output.toolpath = randomToolpath(7);
            const GcodeReading reading = readGcode(post({output}, machine, each).code);
            EXPECT_TRUE(reading.notes.empty());
            const int decimals = machine.programUnit == "in" ? each.decimalsIn : each.decimalsMm;
            const double tolerance =
                std::pow(10.0, -decimals) * (machine.programUnit == "in" ? 25.4 : 1.0) * 0.5 + 1e-9;
            // Each move's end is met, in order, among the moves read back (arcs may come back in
            // pieces or as lines, a first rapid as two moves).
            const std::vector<ToolpathStep> steps = test::stepsOf(reading);
            std::size_t next = 0;
            for (const ToolpathStep& step : output.toolpath) {
                const Move& wanted = std::get<Move>(step);
                const auto near = [&](const ToolpathStep& candidate) {
                    const Move& got = std::get<Move>(candidate);
                    return std::abs(got.x - wanted.x) <= tolerance &&
                           std::abs(got.y - wanted.y) <= tolerance && std::abs(got.z - wanted.z) <= tolerance;
                };
                while (next < steps.size() && !near(steps[next])) {
                    ++next;
                }
                ASSERT_LT(next, steps.size())
                    << "move to " << wanted.x << ", " << wanted.y << ", " << wanted.z;
                const Move& got = std::get<Move>(steps[next]);
                if (each.arcs && each.maxArcSweep <= 0 && wanted.kind != MoveKind::Rapid) {
                    EXPECT_EQ(got.kind, wanted.kind);
                    if (wanted.kind != MoveKind::Line) {
                        // A centre may be moved by one digit, so that the written ends lie on its
                        // circle as closely as controllers ask.
                        EXPECT_NEAR(got.cx, wanted.cx, 4 * tolerance);
                        EXPECT_NEAR(got.cy, wanted.cy, 4 * tolerance);
                    }
                }
                ++next;
            }
        }
    }
}

}  // namespace
}  // namespace cad::cam
