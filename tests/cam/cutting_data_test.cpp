// Cutting data resolved on the built-in machines, chip thinning, and the small words of
// operation evaluation: heights, strategy labels and drilling cycles.
#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/cutting_data.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/pocket.h"
#include "core/cam/setup_evaluation.h"

namespace cad::cam {
namespace {

Machine builtIn(const std::string& id)
{
    const std::vector<Machine> machines = builtInMachines();
    return *findMachine(machines, id);
}

Tool sixMillimetre(ToolPreset preset)
{
    Tool tool;
    tool.description = "6 mm flat";
    tool.diameter = 6;
    tool.flutes = 3;
    tool.presets = {preset};
    return tool;
}

TEST(CuttingData, PresetsResolvedOnTheMachine)
{
    ToolPreset surface;
    surface.surfaceSpeed = 150;
    CuttingData data = resolveCuttingData(sixMillimetre(surface), "", builtIn("tormach-pcnc770"), -1);
    EXPECT_NEAR(data.rpm, 150000 / (6 * std::numbers::pi), 1e-9);
    EXPECT_NEAR(data.rpm, 7957.7, 0.05);
    EXPECT_EQ(data.spindleRange, 1);
    data = resolveCuttingData(sixMillimetre(surface), "", builtIn("generic-grbl-router"), -1);
    EXPECT_NEAR(data.rpm, 7957.7, 0.05);
    EXPECT_EQ(data.spindleRange, 0);

    struct Case {
        double rpm;
        double expected;
        std::int32_t range;
        std::vector<std::string> notes;
    };
    for (const Case& c :
         {Case{12000.4, 10000, 1, {"Speed 12000 rpm is over the machine's 10000; using 10000."}},
          Case{100, 175, 0, {"Speed is under the machine's 175 rpm; using that."}},
          Case{3000, 3000, 0, {}}}) {
        ToolPreset preset;
        preset.rpm = c.rpm;
        preset.feed = 500;
        data = resolveCuttingData(sixMillimetre(preset), "", builtIn("tormach-pcnc770"), -1);
        EXPECT_EQ(data.rpm, c.expected);
        EXPECT_EQ(data.spindleRange, c.range);
        EXPECT_EQ(data.notes, c.notes);
    }

    ToolPreset fast;
    fast.rpm = 5000;
    fast.feed = 4000;
    fast.leadInFeed = 3000;
    data = resolveCuttingData(sixMillimetre(fast), "", builtIn("tormach-pcnc770"), -1);
    EXPECT_EQ(data.feed, 2794);
    EXPECT_EQ(data.leadInFeed, 2794);
    EXPECT_EQ(data.plungeFeed, 4000.0 / 3);
    EXPECT_EQ(data.notes, std::vector<std::string>{"Feed held to the machine's maximum."});
    fast.feedPerRevolution = true;
    EXPECT_EQ(resolveCuttingData(sixMillimetre(fast), "", builtIn("tormach-pcnc770"), -1).feed, 4000);

    ToolPreset chips;
    chips.rpm = 8000;
    chips.chipLoad = 0.05;
    data = resolveCuttingData(sixMillimetre(chips), "", Machine{}, -1);
    EXPECT_NEAR(data.feed, 1200, 1e-9);
    EXPECT_NEAR(data.plungeFeed, 400, 1e-9);
}

TEST(CuttingData, MissingPresetsAndFeedsAreNotes)
{
    Tool bare = sixMillimetre({});
    bare.presets.clear();
    CuttingData data = resolveCuttingData(bare, "", builtIn("tormach-pcnc770"), -1);
    EXPECT_EQ(data.notes,
              std::vector<std::string>{"6 mm flat has no cutting preset: set the speed and feeds."});
    EXPECT_EQ(data.rpm, 0);
    data = resolveCuttingData(sixMillimetre({}), "Steel", builtIn("tormach-pcnc770"), -1);
    EXPECT_EQ(data.notes, std::vector<std::string>{"6 mm flat has no preset 'Steel'."});
    ToolPreset speedOnly;
    speedOnly.rpm = 3000;
    speedOnly.plungeFeed = 100;
    data = resolveCuttingData(sixMillimetre(speedOnly), "", builtIn("tormach-pcnc770"), -1);
    EXPECT_EQ(data.notes, std::vector<std::string>{"6 mm flat: the preset gives no feed; set one."});
    EXPECT_EQ(data.feed, 0);
    EXPECT_EQ(data.plungeFeed, 100);
}

TEST(OperationEvaluationWords, ChipThinningHeightsLabelsAndCycles)
{
    Tool tenMillimetre;
    tenMillimetre.diameter = 10;
    Feeds feeds;
    feeds.feed = 1000;
    const std::optional<std::string> note = applyChipThinning(feeds, tenMillimetre, 0, Machine{});
    EXPECT_NEAR(feeds.feed, 1000 / std::sqrt(1 - 0.7 * 0.7), 1e-9);
    EXPECT_EQ(note, "Feed raised from 1000 to 1400 mm/min for chip thinning.");
    feeds.feed = 1000;
    EXPECT_EQ(applyChipThinning(feeds, tenMillimetre, 5, Machine{}), std::nullopt);  // a full-width cut
    EXPECT_EQ(feeds.feed, 1000);
    feeds.feed = 2500;
    EXPECT_TRUE(applyChipThinning(feeds, tenMillimetre, 0, builtIn("tormach-pcnc770")));
    EXPECT_EQ(feeds.feed, 2794);

    SetupOutput setup;
    setup.stockMin = {0, 0, -2};
    setup.stockMax = {10, 10, 12};
    setup.modelMin = {0, 0, 0};
    setup.modelMax = {10, 10, 10};
    setup.workZero = {0, 0, 12};
    HeightRange picked;
    picked.add(-5);
    picked.add(-3);
    struct Case {
        const char* name;
        bool top;
        double height;
    };
    for (const Case& c : {Case{"stock_top", true, 0}, Case{"stock_bottom", false, -14},
                          Case{"model_top", true, -2}, Case{"model_bottom", false, -12},
                          Case{"work", true, 0}, Case{"selection", true, -3}, Case{"selection", false, -5}}) {
        EXPECT_EQ(heightFrom(c.name, c.top, setup, picked).value(), c.height) << c.name;
    }
    EXPECT_EQ(heightFrom("selection", true, setup, HeightRange{}).error(),
              "there's no selection to take a height from");
    EXPECT_EQ(heightFrom("Stock_top", true, setup, picked).error(), "unknown height 'Stock_top'");

    EXPECT_EQ(strategyLabel("thread_mill"), "ThreadMill");
    EXPECT_EQ(strategyLabel("vcarve"), "VCarve");
    EXPECT_EQ(strategyLabel("Pocket"), "Operation");
    EXPECT_EQ(drillCycleFromName("tap"), 4);
    EXPECT_EQ(drillCycleFromName("bore"), 5);
    EXPECT_EQ(drillCycleFromName("Drill"), std::nullopt);
}

TEST(EvaluationTimeLimit, AGeneratorGivesUpOncePastIt)
{
    Tool tool;
    tool.diameter = 6;
    PocketOptions options;
    options.boundaries = {{{0, 0}, {50, 0}, {50, 50}, {0, 50}}};
    Heights heights;
    const Feeds feeds{800, 300, 800, 800, 800};
    EXPECT_FALSE(evaluationTimeIsUp());
    EXPECT_TRUE(pocket(tool, options, heights, feeds, Linking{}, 0.005).ok());
    {
        const EvaluationTimeLimit limit(std::chrono::nanoseconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(evaluationTimeIsUp());
        {
            const EvaluationTimeLimit longer(std::chrono::seconds(30));  // the sooner limit stays
            EXPECT_TRUE(evaluationTimeIsUp());
        }
        const Result<Toolpath> late = pocket(tool, options, heights, feeds, Linking{}, 0.005);
        ASSERT_FALSE(late.ok());
        EXPECT_EQ(late.error(), kToolpathTooLong);
    }
    EXPECT_FALSE(evaluationTimeIsUp());
}

TEST(WorkZeroPoints, NamesGivePointsOfTheBox)
{
    const Point3 min{0, 0, 0};
    const Point3 max{10, 20, 30};
    EXPECT_EQ(workZeroPoint(min, max, "top_front_left"), (Point3{0, 0, 30}));
    EXPECT_EQ(workZeroPoint(min, max, "bottom_back_right"), (Point3{10, 20, 0}));
    EXPECT_EQ(workZeroPoint(min, max, "middle_center_center"), (Point3{5, 10, 15}));
    EXPECT_EQ(workZeroPoint(min, max, "center_middle_center"), (Point3{5, 10, 15}));
    for (const char* bad : {"top_front", "top", "top_front_left_", "Top_front_left", "top_left_front"}) {
        EXPECT_EQ(workZeroPoint(min, max, bad), std::nullopt) << bad;
    }
    const std::vector<std::string> names = workZeroNames();
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), "top_front_left");
    EXPECT_EQ(names[17], "bottom_back_right");
    EXPECT_EQ(names.back(), "middle_center_center");
}

}  // namespace
}  // namespace cad::cam
