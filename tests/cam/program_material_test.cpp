// Rapids checked as a program is posted: against the stock as the program's own cuts leave it and
// against the part seen from above, with canned cycles' travel and the first move after a tool
// change among them; cuts deeper than the tool reaches; the part's tops rasterised from
// triangles, against values worked out by hand.
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/evaluation_clock.h"
#include "core/cam/program_material.h"
#include "core/cam/setup_material.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/gcode_support.h"

namespace cad::cam {
namespace {

constexpr float kNone = -std::numeric_limits<float>::infinity();

/// A 40 x 20 x 10 stock box whose top is at z 0, cells of 0.1 mm, and no part.
std::shared_ptr<const MaterialModel> plainStock()
{
    auto model = std::make_shared<MaterialModel>();
    model->stock = StockGrid::forBox({0, 0, -10}, {40, 20, 0}, 0.1);
    model->part.assign(model->stock.heights.size(), kNone);
    return model;
}

OperationOutput materialOperation(const std::string& name, int tool, Toolpath path, double clearance = 15.0)
{
    OperationOutput output = test::examplePocket();
    output.name = name;
    output.tool.id = "t" + std::to_string(tool);
    output.tool.number = tool;
    output.clearance = clearance;
    output.toolpath = std::move(path);
    return output;
}

/// Facing the whole stock 2 mm down with a 6 mm tool: lines 4 mm apart past every edge.
OperationOutput facing()
{
    Toolpath path = {test::rapid(-5, -3, 15), test::rapid(-5, -3, 5), test::feedTo(-5, -3, -2, 300)};
    for (int row = 0; row * 4 - 3 <= 23; ++row) {
        const double y = row * 4 - 3;
        const double from = row % 2 == 0 ? -5 : 45;
        const double to = row % 2 == 0 ? 45 : -5;
        path.push_back(test::feedTo(from, y, -2, 800));
        path.push_back(test::feedTo(to, y, -2, 800));
    }
    path.push_back(test::rapid(-5, 25, 15));
    return materialOperation("Facing1", 1, path);
}

/// A pocket whose rapids run 1 mm below the stock's top: safe only once the stock is faced.
OperationOutput lowRapids()
{
    return materialOperation("Pocket1", 3,
                             {test::rapid(10, 10, 15), test::rapid(10, 10, -1), test::feedTo(10, 10, -4, 300),
                              test::feedTo(30, 10, -4, 800), test::rapid(30, 10, -1), test::rapid(12, 8, -1),
                              test::feedTo(12, 8, -4, 300), test::rapid(12, 8, 15)});
}

PostResult posted(const std::vector<OperationOutput>& outputs, const PostOptions& options,
                  const char* post = "linuxcnc-mill")
{
    const Result<PostResult> result = writeProgram(outputs, test::builtInMachine("generic-linuxcnc-mill"),
                                                   test::builtInPost(post), options);
    EXPECT_TRUE(result.ok()) << result.error();
    return result.ok() ? *result : PostResult{};
}

PostOptions withMaterial(std::shared_ptr<const MaterialModel> model)
{
    PostOptions options;
    options.programName = "Setup1";
    options.stockBox = std::array<double, 6>{0, 0, -10, 40, 20, 0};
    options.material = std::move(model);
    return options;
}

/// The X, Y and Z of a note's "X.. Y.. Z.." point.
Point3 pointOf(const std::string& note)
{
    Point3 point;
    for (const auto& [letter, value] :
         {std::pair{" X", &point.x}, std::pair{" Y", &point.y}, std::pair{" Z", &point.z}}) {
        const std::size_t at = note.find(letter);
        EXPECT_NE(at, std::string::npos) << note;
        if (at != std::string::npos) {
            std::from_chars(note.data() + at + 2, note.data() + note.size(), *value);
        }
    }
    return point;
}

TEST(TopsOverGrid, TheTrianglesSeenFromAboveAtTheCellsCentres)
{
    const StockGrid grid = StockGrid::forBox({0, 0, -10}, {10, 10, 0}, 1.0);
    ASSERT_EQ(grid.nx, 10);
    // Half a sloped square: z = y - 5 over x + y <= 10; and a wall seen edge-on at x = 7, 8 high.
    const std::vector<Point3> corners = {{0, 0, -5}, {10, 0, -5}, {0, 10, 5},
                                         {7, 2, 0},  {7, 6, 0},   {7, 6, 8}};
    const std::vector<float> tops = topsOverGrid(grid, corners);
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
            const float top = tops[static_cast<std::size_t>(j * 10 + i)];
            float expected = (i + 0.5) + (j + 0.5) <= 10.0 ? static_cast<float>(j + 0.5 - 5) : kNone;
            if (i == 0 && j == 0) {
                expected = -4.5F;  // the corner (0, 0, -5) lies in this cell, below the centre's height
            }
            if (i == 7 && (j == 2 || j == 6)) {
                expected = std::max(expected, j == 6 ? 8.0F : 0.0F);  // the wall's corners only
            }
            EXPECT_FLOAT_EQ(top, expected);
        }
    }
}

TEST(ProgramMaterial, RapidsAreTestedAgainstTheStockAsTheProgramLeavesIt)
{
    // Unfaced, the pocket's first rapid down to -1 enters the stock over (10, 10).
    const PostResult alone = posted({lowRapids()}, withMaterial(plainStock()));
    ASSERT_EQ(alone.notes.size(), 1u);
    EXPECT_EQ(alone.notes[0].where, "Pocket1");
    EXPECT_EQ(alone.notes[0].text.rfind("A rapid move goes through the stock at X10 Y10 Z-0.0", 0), 0u)
        << alone.notes[0].text;
    // Faced 2 mm down first, the same rapids are clear: no note at all.
    EXPECT_TRUE(posted({facing(), lowRapids()}, withMaterial(plainStock())).notes.empty());
    // Against the stock's box alone they looked as if they went through it.
    PostOptions boxOnly = withMaterial(nullptr);
    const PostResult boxed = posted({facing(), lowRapids()}, boxOnly);
    ASSERT_EQ(boxed.notes.size(), 1u);
    EXPECT_EQ(boxed.notes[0].text.rfind("A rapid move goes through the stock at", 0), 0u);
    // The facing's own rapids, and the same program through every post, are clear too.
    for (const char* post : {"pathpilot-mill", "grbl"}) {
        EXPECT_TRUE(posted({facing(), lowRapids()}, withMaterial(plainStock()), post).notes.empty()) << post;
    }
}

TEST(ProgramMaterial, CyclesTravelAndTheFirstMoveAfterAToolChangeAreTested)
{
    // Spots 1 mm deep at (5, 5) and (35, 5) first, as wide as the drill.
    const OperationOutput spots =
        materialOperation("Spot1", 2,
                          {test::rapid(5, 5, 15), test::rapid(5, 5, 1), test::feedTo(5, 5, -1, 300),
                           test::rapid(5, 5, 15), test::rapid(35, 5, 15), test::rapid(35, 5, 1),
                           test::feedTo(35, 5, -1, 300), test::rapid(35, 5, 15)});
    const auto drilling = [](double retract) {
        DrillCycle cycle;
        cycle.holes = {{5, 5, 0}, {35, 5, 0}};
        cycle.bottom = -5;
        cycle.retract = retract;
        cycle.feed = 100;
        return materialOperation("Drill1", 4, {test::rapid(5, 5, 15), cycle, test::rapid(35, 5, 15)});
    };
    // Between the holes the drill travels at R; 0.5 mm below the stock's top that is through it,
    // canned (G99 returns to R) or expanded; down into each spot it is clear.
    for (const char* post : {"linuxcnc-mill", "grbl"}) {
        SCOPED_TRACE(post);
        const PostResult low = posted({spots, drilling(-0.5)}, withMaterial(plainStock()), post);
        ASSERT_EQ(low.notes.size(), 1u);
        const Point3 at = pointOf(low.notes[0].text);
        EXPECT_EQ(low.notes[0].text.rfind("A rapid move goes through the stock at ", 0), 0u);
        EXPECT_GT(at.x, 5.0);  // past the first hole's own cut, short of the second hole
        EXPECT_LT(at.x, 35.0);
        EXPECT_EQ(at.y, 5.0);
        EXPECT_EQ(at.z, -0.5);
        EXPECT_TRUE(posted({spots, drilling(2)}, withMaterial(plainStock()), post).notes.empty());
        // Without the spots the drill's way down to R at the first hole already enters the stock.
        const PostResult unspotted = posted({drilling(-0.5)}, withMaterial(plainStock()), post);
        ASSERT_EQ(unspotted.notes.size(), 1u);
        EXPECT_EQ(pointOf(unspotted.notes[0].text).x, 5.0);
    }
    // After a tool change the tool's place is unknown: it rises to its clearance wherever it is,
    // which must be above all the material.
    OperationOutput sunk =
        materialOperation("Pocket2", 3, {test::rapid(10, 10, -3), test::feedTo(10, 10, -4, 300)}, -3);
    const PostResult rise = posted({facing(), sunk}, withMaterial(plainStock()));
    ASSERT_EQ(rise.notes.size(), 1u);
    EXPECT_EQ(rise.notes[0].where, "Pocket2");
    EXPECT_EQ(pointOf(rise.notes[0].text).z, -3.0);
    EXPECT_EQ(rise.notes[0].text.rfind("A rapid move goes through the stock at ", 0), 0u);
}

TEST(ProgramMaterial, RapidsAreTestedAgainstThePart)
{
    // The stock all cut away, a 10 x 10 block of part standing to z -2 over x 10..20, y 5..15.
    auto model = std::make_shared<MaterialModel>();
    model->stock = StockGrid::forBox({0, 0, -10}, {40, 20, 0}, 0.1);
    std::fill(model->stock.heights.begin(), model->stock.heights.end(), -10.0F);
    model->part = topsOverGrid(
        model->stock, {{10, 5, -2}, {20, 5, -2}, {20, 15, -2}, {10, 5, -2}, {20, 15, -2}, {10, 15, -2}});
    OperationOutput across = materialOperation(
        "Pocket1", 3,
        {test::rapid(0, 10, 15), test::rapid(0, 10, -4), test::rapid(30, 10, -4), test::rapid(30, 10, 15)});
    const PostResult through = posted({across}, withMaterial(model));
    ASSERT_EQ(through.notes.size(), 1u);
    EXPECT_EQ(through.notes[0].text.rfind("A rapid move goes through the part at ", 0), 0u)
        << through.notes[0].text;
    // The 6 mm tool's side (less one 0.1 mm cell) first reaches the part's first cell centre at 10.05.
    EXPECT_NEAR(pointOf(through.notes[0].text).x, 10.05 - 2.9, 0.051);
    // Passing 0.5 mm above it is clear.
    across.toolpath = {test::rapid(0, 10, 15), test::rapid(0, 10, -1.5), test::rapid(30, 10, -1.5),
                       test::rapid(30, 10, 15)};
    EXPECT_TRUE(posted({across}, withMaterial(model)).notes.empty());
}

TEST(ProgramMaterial, CutsAreMadeOnlyWhereARapidNeedsThemWithTheAnswersOfMakingThemAll)
{
    // Slots 1.5 mm deep, 2 mm apart, over the left half of the stock with a 3 mm tool, then rapids
    // at heights in and above the stock: each answer is the one the stock cut by every slot gives.
    Tool tool = test::examplePocket().tool;
    tool.diameter = 3.0;
    std::vector<std::pair<Point3, Point3>> slotLines;
    for (int row = 0; row <= 10; ++row) {
        slotLines.push_back({{1, row * 2.0, -1.5}, {19, row * 2.0, -1.5}});
    }
    const std::shared_ptr<const MaterialModel> model = plainStock();
    MaterialModel cutAll = *model;
    for (const auto& [from, to] : slotLines) {
        cutAll.stock.cutSegment(tool, from, to);
    }
    const struct {
        Point3 from;
        Point3 to;
    } rapids[] = {
        {{5, 5, 15}, {30, 15, 15}},    // above everything
        {{5, 5, 15}, {5, 5, -1}},      // down into the slots' stretch
        {{2, 4, -1}, {18, 4, -1}},     // along a slot, below the top
        {{2, 4, -1}, {2, 16, -1}},     // across the ridges between slots
        {{10, 10, -1}, {30, 10, -1}},  // out of the slots into uncut stock
        {{25, 5, 15}, {25, 5, -0.5}},  // down into uncut stock
    };
    for (const auto& rapid : rapids) {
        SCOPED_TRACE(std::to_string(rapid.to.x) + " " + std::to_string(rapid.to.y) + " " +
                     std::to_string(rapid.to.z));
        std::optional<MaterialHit> seen;
        MaterialWatch watch(model, [&](const MaterialHit& hit) { seen = hit; });
        watch.startOperation(tool);
        for (const auto& [from, to] : slotLines) {
            watch.straight(false, from, true, true, to);
        }
        watch.straight(true, rapid.from, true, true, rapid.to);
        const std::optional<MaterialHit> expected = rapidHit(cutAll, tool, rapid.from, rapid.to);
        ASSERT_EQ(seen.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(seen->at.x, expected->at.x);
            EXPECT_EQ(seen->at.y, expected->at.y);
            EXPECT_EQ(seen->at.z, expected->at.z);
        }
        if (rapid.to.z > 0) {
            EXPECT_EQ(watch.cutsMade(), 0u) << "a rapid above the stock needs no cut";
        }
    }
    // A rapid down beside one end of the slots makes only the slots that reach its cells.
    MaterialWatch watch(model, [](const MaterialHit&) {});
    watch.startOperation(tool);
    for (const auto& [from, to] : slotLines) {
        watch.straight(false, from, true, true, to);
    }
    watch.straight(true, {3, 0, 15}, true, true, {3, 0, -1});
    EXPECT_GE(watch.cutsMade(), 1u);
    EXPECT_LE(watch.cutsMade(), 4u);
}

/// An operation of tool `number`, `diameter` mm, whose lengths are set by `lengths`.
OperationOutput reaching(const std::string& name, int number, double diameter, Toolpath path,
                         const std::function<void(Tool&)>& lengths)
{
    OperationOutput output = materialOperation(name, number, std::move(path));
    output.tool.diameter = diameter;
    lengths(output.tool);
    return output;
}

/// A slot `depth` mm below the stock's top along y 10 from x 10 to 30.
Toolpath slot(double depth)
{
    return {test::rapid(10, 10, 15),
            test::rapid(10, 10, 5),
            test::feedTo(10, 10, -depth, 300),
            test::feedTo(30, 10, -depth, 800),
            test::feedTo(30, 10.5, -depth, 800),
            test::rapid(30, 10.5, 15)};
}

/// The notes as "<where>: <text>", for messages that say which.
std::vector<std::string> noteLines(const PostResult& result)
{
    std::vector<std::string> lines;
    for (const PostNote& note : result.notes) {
        lines.push_back(std::to_string(note.level) + " " + note.where + ": " + note.text);
    }
    return lines;
}

std::string tooDeep(const std::string& depth, const std::string& reach)
{
    return "The tool cuts " + depth + " deep below the material beside it, more than its " + reach +
           ": above that the tool would rub the material or break.";
}

TEST(ProgramMaterial, CutsDeeperThanTheToolReachesAreErrors)
{
    // A 6 mm tool slotting 10 mm into the stock: its lengths decide, one note for the operation.
    const struct {
        std::function<void(Tool&)> lengths;
        std::string note;  ///< empty: none
    } cases[] = {
        {[](Tool& tool) { tool.fluteLength = 8; }, tooDeep("10 mm", "8 mm flute length")},
        {[](Tool& tool) { tool.fluteLength = 10.5; }, ""},
        {[](Tool& tool) { tool.fluteLength = 9.995; }, ""},  // within 0.01 mm
        {[](Tool&) {}, ""},                                  // no length to go by
        {[](Tool& tool) {
             tool.fluteLength = 8;
             tool.shoulderLength = 11;  // necked down to 11 mm
         },
         ""},
        {[](Tool& tool) {
             tool.fluteLength = 8;
             tool.shoulderLength = 9.5;
         },
         tooDeep("10 mm", "9.5 mm shoulder length")},
        {[](Tool& tool) {
             tool.bodyLength = 9;
             tool.overallLength = 50;
         },
         tooDeep("10 mm", "9 mm length below the holder")},
        {[](Tool& tool) { tool.overallLength = 7.25; }, tooDeep("10 mm", "7.25 mm overall length")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        const PostResult result =
            posted({reaching("Slot1", 1, 6, slot(10), c.lengths)}, withMaterial(plainStock()));
        const std::vector<std::string> expected =
            c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{"0 Slot1: " + c.note};
        EXPECT_EQ(noteLines(result), expected);
    }
    // Only what stands beside the tool counts: a pocket cleared 6 mm deep by a 10 mm tool first
    // (x 3 to 37, y 5 to 15), a 3 mm tool with 5 mm flutes cuts 3 mm into its floor in the
    // middle, but 9 mm deep against its wall.
    const OperationOutput cleared =
        reaching("Clear1", 1, 10,
                 {test::rapid(8, 10, 15), test::rapid(8, 10, 5), test::feedTo(8, 10, -6, 300),
                  test::feedTo(32, 10, -6, 800), test::rapid(32, 10, 15)},
                 [](Tool&) {});
    const auto shortFlutes = [](Tool& tool) { tool.fluteLength = 5; };
    const OperationOutput middle =
        reaching("Floor2", 2, 3,
                 {test::rapid(20, 10, 15), test::rapid(20, 10, 2), test::feedTo(20, 10, -9, 300),
                  test::feedTo(24, 10, -9, 800), test::rapid(24, 10, 15)},
                 shortFlutes);
    EXPECT_EQ(noteLines(posted({cleared, middle}, withMaterial(plainStock()))), std::vector<std::string>{});
    const OperationOutput wall =
        reaching("Wall3", 2, 3,
                 {test::rapid(20, 6.5, 15), test::rapid(20, 6.5, 2), test::feedTo(20, 6.5, -9, 300),
                  test::feedTo(24, 6.5, -9, 800), test::rapid(24, 6.5, 15)},
                 shortFlutes);
    EXPECT_EQ(noteLines(posted({cleared, wall}, withMaterial(plainStock()))),
              std::vector<std::string>{"0 Wall3: " + tooDeep("9 mm", "5 mm flute length")});
    // Without the pocket the same cut in the middle goes 9 mm into the stock.
    EXPECT_EQ(noteLines(posted({middle}, withMaterial(plainStock()))),
              std::vector<std::string>{"0 Floor2: " + tooDeep("9 mm", "5 mm flute length")});

    // A drill with 8 mm flutes: a hole 10 deep from the top, canned or expanded, is too deep; the
    // same hole from the pocket's floor, 4 deep, is not.
    DrillCycle cycle;
    cycle.holes = {{20, 10, 0}};
    cycle.bottom = -10;
    cycle.retract = 2;
    cycle.feed = 100;
    const OperationOutput drilled =
        reaching("Drill4", 4, 6.8, {test::rapid(20, 10, 15), cycle, test::rapid(20, 10, 15)},
                 [](Tool& tool) { tool.fluteLength = 8; });
    for (const char* post : {"linuxcnc-mill", "grbl"}) {
        SCOPED_TRACE(post);
        EXPECT_EQ(noteLines(posted({drilled}, withMaterial(plainStock()), post)),
                  std::vector<std::string>{"0 Drill4: " + tooDeep("10 mm", "8 mm flute length")});
        EXPECT_EQ(noteLines(posted({cleared, drilled}, withMaterial(plainStock()), post)),
                  std::vector<std::string>{});
    }
}

TEST(ProgramMaterial, AProgramNotCheckedInTimeIsNotClean)
{
    const EvaluationTimeLimit spent(std::chrono::nanoseconds(-1));
    const PostResult result = posted({facing(), lowRapids()}, withMaterial(plainStock()));
    ASSERT_FALSE(result.notes.empty());
    EXPECT_EQ(result.notes.back(),
              (PostNote{0, "",
                        "The rapids couldn't all be checked against the stock and the part in the time "
                        "allowed: check the program in a simulator."}));
    EXPECT_FALSE(result.isClean());
}

}  // namespace
}  // namespace cad::cam
