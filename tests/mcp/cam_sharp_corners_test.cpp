// Programs posted as a client posts them over sharp corners, read by the gouge checker written
// apart from the toolpath code (tests/cam/scripts/gouge_check.py): adaptive clearing round
// sharp-cornered islands and along slots barely wider than the tool, and a spot drill beside an
// island, none of which may cut into the part; a drill wider than its holes is refused.
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/mcp/cam_gouge_cases.h"
#include "tests/support/temporary_folder.h"

namespace cad::test::gouge {
namespace {

/// Numbers from a seeded generator whose output the standard fixes, the same on every machine.
class Numbers {
public:
    explicit Numbers(unsigned seed) : engine_(seed) {}
    double between(double low, double high)
    {
        return low + (high - low) * static_cast<double>(engine_()) / 4294967296.0;
    }

private:
    std::mt19937 engine_;
};

Json withLibrary(const Shop& shop, Json arguments)
{
    arguments["library"] = shop.library;
    return arguments;
}

/// Models the plate, adds Setup1 on the LinuxCNC mill with stock 1 mm beyond the part and the
/// operations, posts and exports.
CheckCase postCase(const Shop& shop, std::string name, const Plate& plate,
                   const std::vector<Json>& operations, std::vector<int> tools)
{
    CheckCase out;
    out.name = std::move(name);
    out.layout = {{"plate", plate.json()}, {"operations", operations}};
    out.tools = std::move(tools);
    Workbench bench;
    modelPlate(bench, plate);
    out.stock = addSetup(bench, plate, "generic-linuxcnc-mill", 1, 1, 0);
    for (const Json& one : operations) {
        bench.call("add_operation", withLibrary(shop, one));
    }
    postAndExport(bench, shop, out);
    return out;
}

/// A pocket round two or three sharp-cornered rectangular islands, or a slot a little wider than
/// the tool, cleared adaptively.
CheckCase adaptiveCase(const Shop& shop, unsigned seed)
{
    Numbers numbers(seed);
    const int diameter = std::vector<int>{4, 5, 6, 8, 10}[seed % 5];
    const double allowance = std::vector<double>{0.0, 0.2, 0.5}[seed % 3];
    Plate plate;
    Plate::Pocket pocket;
    pocket.depth = numbers.between(3, 8);
    if (seed % 4 == 3) {
        // A slot, its ends square.
        const double width = diameter + 2 * allowance + numbers.between(0.05, 0.6);
        plate.size = {70, 30, 14};
        pocket.box = {8, 15 - width / 2, 62, 15 + width / 2};
    } else {
        plate.size = {90, 60, 14};
        pocket.box = {6, 6, 84, 54};
        const int count = 2 + static_cast<int>(seed % 2);
        for (int k = 0; k < count; ++k) {
            const double x = 14 + k * 24 + numbers.between(0, 6);
            const double y = numbers.between(14, 26);
            pocket.boxes.push_back({x, y, x + numbers.between(4, 14), y + numbers.between(4, 18)});
        }
    }
    plate.pockets = {pocket};
    const Json adaptive = {{"strategy", "adaptive"},
                           {"tool", diameter},
                           {"geometry", pocketFloor(0)},
                           {"allowance", allowance},
                           {"optimal_load", numbers.between(0.1, 0.45) * diameter},
                           {"stepdown", pocket.depth / 2 + 0.1}};
    return postCase(shop, "adaptive" + std::to_string(seed), plate, {adaptive}, {diameter});
}

class CamSharpCorners : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder("kcad-sharp-corners");
        shop_ = new Shop(openShop(folder_->path()));
    }
    static void TearDownTestSuite()
    {
        delete shop_;
        delete folder_;
    }

    /// Every case has a program the checker passes.
    static void expectClean(const std::vector<CheckCase>& cases)
    {
        Checker checker(folder_->path());
        for (const CheckCase& one : cases) {
            EXPECT_EQ(one.problem, "") << one.name << " " << one.layout.dump();
            checker.add(one);
        }
        const std::map<std::string, std::string> answers = checker.finish();
        for (const CheckCase& one : cases) {
            const auto answer = answers.find(one.name);
            ASSERT_NE(answer, answers.end()) << one.name << ": no answer from the checker";
            EXPECT_EQ(answer->second.rfind("ok ", 0), 0u)
                << one.name << " " << answer->second << " " << one.layout.dump();
        }
    }

    static TemporaryFolder* folder_;
    static Shop* shop_;
};

TemporaryFolder* CamSharpCorners::folder_ = nullptr;
Shop* CamSharpCorners::shop_ = nullptr;

TEST_F(CamSharpCorners, AdaptiveClearingMissesSharpIslandsAndSlotEnds)
{
    std::vector<CheckCase> cases;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        cases.push_back(adaptiveCase(*shop_, seed));
    }
    expectClean(cases);
}

/// A pocket 3 deep round a square island, a 4 mm hole through its floor `gap` mm from the island's
/// side, spotted 4 mm wide by the 10 mm chamfer mill of 90 degrees.
Plate spotPlate(double gap)
{
    Plate plate;
    plate.size = {60, 40, 12};
    plate.pockets = {{{5, 5, 55, 35}, 3, {}, {{30, 12, 45, 28}}}};
    plate.holes = {{9, 9, 4, {{{30 - gap, 20}, {15, 20}}}}};
    return plate;
}

const Json kSpot = {{"strategy", "drilling"}, {"tool", 40}, {"spot_diameter", 4}};

TEST_F(CamSharpCorners, ASpotDrillBesideAnIslandStopsShortOfIt)
{
    // 4.2 from the island's side the point stands 4.2 above its tip there: with the island 3 above
    // the floor the spot can be 1.2 deep, 2.4 wide; the hole away from the island keeps 4 mm.
    const Plate plate = spotPlate(4.2);
    Json spot = kSpot;
    spot["geometry"] = holeWalls(plate, 0);
    Workbench bench;
    modelPlate(bench, plate);
    addSetup(bench, plate, "generic-linuxcnc-mill", 1, 1, 0);
    const std::string reply = bench.call("add_operation", withLibrary(*shop_, spot));
    EXPECT_EQ(bench.problem(), "");
    EXPECT_NE(reply.find("The spot at 25.8, 20 is made "), std::string::npos) << reply;
    EXPECT_EQ(reply.find("The spot at 15, 20"), std::string::npos) << reply;

    expectClean({postCase(*shop_, "spot", plate, {spot}, {40})});
}

TEST_F(CamSharpCorners, ASpotDrillOrDrillThatCanNotReachTheHoleIsRefused)
{
    // 2.5 from the island's side the point would meet the island's top before the hole's.
    const Plate close = spotPlate(2.5);
    Json spot = kSpot;
    spot["geometry"] = holeWalls(close, 0);
    Workbench bench;
    modelPlate(bench, close);
    addSetup(bench, close, "generic-linuxcnc-mill", 1, 1, 0);
    const std::string refused = bench.call("add_operation", withLibrary(*shop_, spot));
    EXPECT_NE(refused.find("can't spot the hole at 27.5, 20: the part beside it is in the way."),
              std::string::npos)
        << refused;

    // An 8 mm drill on the 4 mm holes.
    const Json drilling = {{"strategy", "drilling"}, {"tool", 28}, {"geometry", holeWalls(close, 0)}};
    const std::string wide = bench.call("add_operation", withLibrary(*shop_, drilling));
    EXPECT_NE(wide.find("A 4.0000 mm hole is too small for "), std::string::npos) << wide;
}

}  // namespace
}  // namespace cad::test::gouge
