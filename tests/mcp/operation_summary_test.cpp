// The operation summary a client reads with get_operation, and the pocket of the CAM fixture cut
// into its stock: the volume it takes away, its floor and its outline.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/cam_objects.h"
#include "core/cam/stock_grid.h"
#include "core/commands/command_stack.h"
#include "tests/cam/outside_reader.h"
#include "tests/mcp/cam_fixture.h"

namespace cad::test {
namespace {

class OperationSummary : public CamFixture {
protected:
    OperationSummary() { addSetupAndPocket(); }
};

TEST_F(OperationSummary, ReportsToolSpeedsAndTheToolpathsMeasures)
{
    const DocumentSnapshot before = takeSnapshot(host.document());
    const std::size_t steps = host.commandStack().undoSteps().size();
    const Json summary = Json::parse(ok("get_operation", {{"operation", "pocket1"}}));
    EXPECT_EQ(summary["units"], "mm");
    EXPECT_EQ(summary["name"], "Pocket1");
    EXPECT_EQ(summary["strategy"], "pocket");
    EXPECT_EQ(summary["setup"], "Setup1");
    EXPECT_EQ(summary["error"], "");
    EXPECT_EQ(summary["tool"],
              Json({{"number", 5}, {"description", "6 mm flat end mill"}, {"diameter", 6.0}}));
    EXPECT_EQ(summary["rpm"], 8000.0);
    EXPECT_EQ(summary["coolant"].type(), Json::value_t::string);
    const double clearance = summary["clearance"].get<double>();
    EXPECT_EQ(clearance, 15.0);

    const Json& path = summary["toolpath"];
    EXPECT_GT(path["steps"].get<int>(), 10);
    const Json& low = path["box"]["min"];
    const Json& high = path["box"]["max"];
    EXPECT_NEAR(low[0].get<double>(), 9.0, 1e-6);
    EXPECT_NEAR(high[0].get<double>(), 33.0, 1e-6);
    EXPECT_NEAR(low[1].get<double>(), 9.0, 1e-6);
    EXPECT_NEAR(high[1].get<double>(), 13.0, 1e-6);
    EXPECT_NEAR(low[2].get<double>(), -6.0, 1e-6);
    EXPECT_NEAR(high[2].get<double>(), clearance, 1e-6);
    // The generic mill's linear axes all rapid at 3810 mm/min.
    EXPECT_EQ(path["rapidRate"], 3810.0);
    const double feedLength = path["feedLength"].get<double>();
    const double rapidLength = path["rapidLength"].get<double>();
    EXPECT_GT(feedLength, 100.0);
    EXPECT_GT(rapidLength, 0.0);
    // Every feed of the pocket is at most the preset's 800 mm/min: the time is at least the
    // travel at those rates.
    EXPECT_GE(path["seconds"].get<double>(), feedLength / 800.0 * 60.0 + rapidLength / 3810.0 * 60.0 - 1e-6);

    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
}

TEST_F(OperationSummary, TheToolpathBoxIsWhatAnotherReaderFindsInThePostedProgram)
{
    if (!std::filesystem::exists(cam::test::kInterpreter)) {
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup.sh installs linuxcnc-uspace).";
    }
    // A facing pass fitted into arcs beside the pocket: the boxes take each arc's true extent,
    // not its whole circle's square, and together they are the box of the program.
    ASSERT_EQ(ok("add_operation", {{"strategy", "facing"}, {"library", "Shop"}, {"tool", 5}}),
              "Created Facing1.");
    double low[3] = {1e300, 1e300, 1e300};
    double high[3] = {-1e300, -1e300, -1e300};
    for (const char* operation : {"Pocket1", "Facing1"}) {
        const Json box = Json::parse(ok("get_operation", {{"operation", operation}}))["toolpath"]["box"];
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], box["min"][axis].get<double>());
            high[axis] = std::max(high[axis], box["max"][axis].get<double>());
        }
    }
    // The program without its machine-coordinate moves (home), which are outside any toolpath.
    std::string program;
    std::istringstream lines(
        Json::parse(ok("post_setup", {{"setup", "Setup1"}}))["program"].get<std::string>());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("G53", 0) != 0) {
            program += line + "\n";
        }
    }
    const ScratchFolder scratch;
    const cam::test::SweptBox swept = cam::test::sweptBox(cam::test::interpret(scratch, program));
    const double theirLow[3] = {swept.low.x, swept.low.y, swept.low.z};
    const double theirHigh[3] = {swept.high.x, swept.high.y, swept.high.z};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], theirLow[axis], 1.0) << "axis " << axis;
        EXPECT_NEAR(high[axis], theirHigh[axis], 1.0) << "axis " << axis;
    }
}

TEST_F(OperationSummary, NamesThatAreNoOperationAreRefused)
{
    refused("get_operation", {{"operation", "Pocket9"}},
            "get_operation: " + host.document().lookupError("Pocket9"));
    refused("get_operation", {{"operation", "Setup1"}},
            "get_operation: 'Setup1' is a Setup, not an operation.");
    refused("get_operation", Json::object(), "get_operation: give the operation ('operation').");
    refused("get_operation", {{"operation", 5}}, "get_operation: 'operation' must be a text.");
}

TEST_F(OperationSummary, PocketCutIntoItsStockRemovesThePocketsVolume)
{
    const auto* setup = host.document().findAs<CamSetup>("Setup1");
    const auto* pocket = host.document().findAs<CamOperation>("Pocket1");
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(pocket, nullptr);
    const auto box = setup->stockInWork();
    constexpr double kCell = 0.05;
    cam::StockGrid grid = cam::StockGrid::forBox({box[0], box[1], box[2]}, {box[3], box[4], box[5]}, kCell);
    ASSERT_EQ(grid.nx, 840);
    ASSERT_EQ(grid.ny, 440);
    grid.cut(pocket->output);

    // The 30 x 10 pocket 6 deep into the stock, less the four corners a 3 mm radius leaves.
    const double expected = (300.0 - 4.0 * 9.0 * (1.0 - std::numbers::pi / 4.0)) * 6.0;
    EXPECT_NEAR(expected, 1753.65, 0.01);
    EXPECT_NEAR(grid.removed * kCell * kCell, expected, 0.02 * expected);

    // The pocket spans x 6 to 36 and y 6 to 16 in work coordinates; nothing outside it (beyond one
    // cell) is lowered and nothing goes below its floor.
    int lowered = 0;
    int outside = 0;
    float lowest = 0.0F;
    for (int j = 0; j < grid.ny; ++j) {
        for (int i = 0; i < grid.nx; ++i) {
            const float h = grid.heightAt(i, j);
            lowest = std::min(lowest, h);
            if (h < grid.top) {
                ++lowered;
                const double x = grid.x0 + (i + 0.5) * kCell;
                const double y = grid.y0 + (j + 0.5) * kCell;
                if (x < 6.0 - kCell || x > 36.0 + kCell || y < 6.0 - kCell || y > 16.0 + kCell) {
                    ++outside;
                }
            }
        }
    }
    EXPECT_GT(lowered, 100000);
    EXPECT_EQ(outside, 0);
    EXPECT_GE(lowest, -6.0F - 1e-5F);
}

}  // namespace
}  // namespace cad::test
