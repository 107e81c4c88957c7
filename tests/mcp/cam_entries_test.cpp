// Entries and links planned over the stock the operations before leave, posted as a client posts
// them and read by the gouge checker written apart from the toolpath code
// (tests/cam/scripts/gouge_check.py): a bore through the column a pocket leaves over a floor hole,
// bores and thread milling in holes each side of a wall, a chamfer and a V-carving under stock
// nothing has cut, and random pockets with floor holes bored and thread milled under stock
// (seeded). No rapid may meet the stock or the part; where stock stands over an entry the tool
// comes down to above it by rapid and feeds below it.
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/mcp/cam_gouge_cases.h"
#include "tests/support/temporary_folder.h"

namespace cad::test::gouge::entries {
namespace {

Json withLibrary(const Shop& shop, Json arguments)
{
    arguments["library"] = shop.library;
    return arguments;
}

/// Models the plate, adds Setup1 (stock `above` mm over it and `side` mm beside it) and the
/// operations, posts;
/// then models `finish` (what the operations cut that the plate doesn't show: the checker reads the
/// program against the part as it leaves it) and exports.
template <typename Finish>
CheckCase postCase(const Shop& shop, std::string name, const Plate& plate, double side, double above,
                   const std::vector<Json>& operations, std::vector<int> tools, Finish&& finish,
                   const std::array<double, 4>& drawn = {})
{
    CheckCase out;
    out.name = std::move(name);
    out.layout = {
        {"plate", plate.json()}, {"stock_side", side}, {"stock_top", above}, {"operations", operations}};
    out.tools = std::move(tools);
    Workbench bench;
    modelPlate(bench, plate);
    if (drawn[2] > drawn[0]) {
        // A rectangle drawn on the plate's top, as the next sketch.
        bench.call("create_sketch", {{"origin_x", 0},
                                     {"origin_y", 0},
                                     {"origin_z", plate.size[2]},
                                     {"normal_x", 0},
                                     {"normal_y", 0},
                                     {"normal_z", 1},
                                     {"x_dir_x", 1},
                                     {"x_dir_y", 0},
                                     {"x_dir_z", 0}});
        const std::string sketch = "Sketch" + std::to_string(plate.pockets.size() + plate.holes.size() + 2);
        bench.call(
            "add_rectangle",
            {{"sketch", sketch}, {"x1", drawn[0]}, {"y1", drawn[1]}, {"x2", drawn[2]}, {"y2", drawn[3]}});
    }
    out.stock = addSetup(bench, plate, "generic-linuxcnc-mill", side, above, 0);
    for (const Json& one : operations) {
        bench.call("add_operation", withLibrary(shop, one));
    }
    const Json report = Json::parse(bench.call("post_setup", {{"setup", "Setup1"}}), nullptr, false);
    if (report.is_object() && report.contains("program") && report["program"].is_string()) {
        out.program = shop.folder / (out.name + ".ngc");
        std::ofstream(out.program, std::ios::binary) << report["program"].get<std::string>();
    }
    finish(bench);
    out.part = shop.folder / (out.name + ".stl");
    bench.call("export_model", {{"path", out.part.string()}, {"bodies", "Body1"}, {"deflection", 0.002}});
    out.problem = bench.problem();
    return out;
}

void nothingMore(Workbench&) {}

/// A pocket 8 deep in an 80 x 50 x 20 plate with a 12 mm hole through its floor, which the pocket
/// goes round, leaving a column of stock over it; the hole bored after it.
CheckCase boreThroughAColumn(const Shop& shop)
{
    Plate plate;
    plate.size = {80, 50, 20};
    plate.pockets = {{{10, 10, 70, 40}, 8, {}, {}}};
    plate.holes = {{12, 12, 12, {{{40, 25}}}}};
    const std::vector<Json> operations = {
        {{"strategy", "pocket"}, {"tool", 6}, {"geometry", pocketFloor(0)}, {"stepdown", 4}},
        {{"strategy", "bore"}, {"tool", 6}, {"geometry", holeWalls(plate, 0)}},
    };
    return postCase(shop, "bore_through_a_column", plate, 0, 0, operations, {6}, nothingMore);
}

/// Two pockets 10 deep each side of a wall 8 thick, a 10 mm hole through each floor: the pockets
/// cut, then the holes bored and thread milled (the thread no wider than the hole).
CheckCase holesEachSideOfAWall(const Shop& shop)
{
    Plate plate;
    plate.size = {100, 60, 20};
    plate.pockets = {{{8, 8, 46, 52}, 10, {}, {}}, {{54, 8, 92, 52}, 10, {}, {}}};
    plate.holes = {{10, 10, 10, {{{27, 30}}}}, {10, 10, 10, {{{77, 32}}}}};
    const std::string holes = holeWalls(plate, 0) + "; " + holeWalls(plate, 1);
    std::vector<Json> operations;
    for (std::size_t i = 0; i < 2; ++i) {
        operations.push_back({{"strategy", "pocket"}, {"tool", 8}, {"geometry", pocketFloor(i)}});
    }
    operations.push_back({{"strategy", "bore"}, {"tool", 6}, {"geometry", holes}});
    operations.push_back({{"strategy", "thread_mill"},
                          {"tool", 6},
                          {"geometry", holes},
                          {"pitch", 1},
                          {"thread_diameter", 10}});
    return postCase(shop, "holes_each_side_of_a_wall", plate, 0, 0, operations, {8, 6}, nothingMore);
}

/// A 60 x 40 x 10 plate in stock 2 mm beyond it and 8 mm over it that nobody faced, its top's outline
/// chamfered 1 mm.
CheckCase chamferUnderStock(const Shop& shop)
{
    Plate plate;
    plate.size = {60, 40, 10};
    const std::vector<Json> operations = {
        {{"strategy", "chamfer"}, {"tool", 40}, {"geometry", "Body1/Extrude1.end"}, {"chamfer_width", 1}}};
    return postCase(shop, "chamfer_under_stock", plate, 2, 8, operations, {40}, [](Workbench& bench) {
        std::string edges;
        for (const char* side : {"left", "right", "top", "bottom"}) {
            edges += std::string(edges.empty() ? "" : "; ") + "Edge(Extrude1.side.Rectangle1." + side +
                     ", Extrude1.end)";
        }
        bench.call("chamfer", {{"body", "Body1"}, {"edges", edges}, {"distance", 1}});
    });
}

/// The same plate under the same stock, a rectangle 8 x 20 on its top V-carved with the chamfer mill
/// (its rings reach the outline at the top, 4 deep in the middle); the finished part has the
/// rectangle cut 6 deep, which the carving stays inside.
CheckCase vcarveUnderStock(const Shop& shop)
{
    Plate plate;
    plate.size = {60, 40, 10};
    const std::vector<Json> operations = {{{"strategy", "vcarve"}, {"tool", 40}, {"geometry", "Sketch2"}}};
    return postCase(
        shop, "vcarve_under_stock", plate, 2, 8, operations, {40},
        [](Workbench& bench) {
            bench.call("extrude",
                       {{"sketch", "Sketch2"}, {"distance", -6}, {"operation", "cut"}, {"target", "Body1"}});
        },
        {10, 10, 18, 30});
}

class CamEntries : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder("kcad-entries");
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

TemporaryFolder* CamEntries::folder_ = nullptr;
Shop* CamEntries::shop_ = nullptr;

TEST_F(CamEntries, HoleToolsComeDownOverTheStockLeftAndPassOverWalls)
{
    expectClean({boreThroughAColumn(*shop_), holesEachSideOfAWall(*shop_)});
}

TEST_F(CamEntries, PointedToolsComeDownOverStockNothingHasCut)
{
    expectClean({chamferUnderStock(*shop_), vcarveUnderStock(*shop_)});
}

/// One or two pockets with holes through their floors in stock over and beside the plate: faced or
/// not, the pockets cut or not, then the holes bored, thread milled (no wider than the holes) or
/// both.
CheckCase randomHoles(const Shop& shop, unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](double low, double high) {
        return low + (high - low) * static_cast<double>(random()) / 4294967296.0;
    };
    Plate plate;
    plate.size = {between(70, 110), between(45, 70), between(14, 24)};
    const int count = seed % 2 == 0 ? 1 : 2;
    const double width = (plate.size[0] - 12 - (count - 1) * 6) / count;
    std::string holes;
    for (int i = 0; i < count; ++i) {
        Plate::Pocket pocket;
        const double x0 = 6 + i * (width + 6);
        pocket.box = {x0, 6, x0 + width, plate.size[1] - 6};
        pocket.depth = between(3, plate.size[2] - 6);
        Plate::Holes group;
        group.floor = plate.size[2] - pocket.depth;
        group.depth = group.floor;
        group.diameter = std::vector<double>{8, 10, 12, 14}[(seed + i) % 4];
        group.centres = {{x0 + width / 2 + between(-3, 3), plate.size[1] / 2 + between(-6, 6)}};
        plate.pockets.push_back(pocket);
        plate.holes.push_back(group);
    }
    for (std::size_t i = 0; i < plate.holes.size(); ++i) {
        holes += (holes.empty() ? "" : "; ") + holeWalls(plate, i);
    }
    std::vector<Json> operations;
    if (seed % 3 == 0) {
        operations.push_back({{"strategy", "facing"}, {"tool", 12}, {"stepdown", 5}});
    }
    if (seed % 5 != 0) {
        for (int i = 0; i < count; ++i) {
            operations.push_back({{"strategy", "pocket"},
                                  {"tool", seed % 2 == 0 ? 6 : 8},
                                  {"geometry", pocketFloor(static_cast<std::size_t>(i))},
                                  {"stepdown", between(2, 6)}});
        }
    }
    const Json bore = {{"strategy", "bore"}, {"tool", 6}, {"geometry", holes}, {"retract", between(1, 6)}};
    const Json thread = {{"strategy", "thread_mill"},
                         {"tool", 6},
                         {"geometry", holes},
                         {"pitch", 1},
                         {"thread_diameter", plate.holes.front().diameter},
                         {"retract", between(1, 6)}};
    const bool threads = seed % 4 != 0 && count == 1;
    if (seed % 4 != 3 || !threads) {
        operations.push_back(bore);
    }
    if (threads) {
        operations.push_back(thread);
    }
    return postCase(shop, "holes" + std::to_string(seed), plate, between(0, 3), between(0, 6), operations,
                    {12, 8, 6}, nothingMore);
}

TEST_F(CamEntries, RandomHolesInPocketsUnderStock)
{
    std::vector<CheckCase> cases;
    for (unsigned seed = 1; seed <= 16; ++seed) {
        cases.push_back(randomHoles(*shop_, seed));
    }
    expectClean(cases);
}

}  // namespace
}  // namespace cad::test::gouge::entries
