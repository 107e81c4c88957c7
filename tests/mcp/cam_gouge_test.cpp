// Programs posted as a client posts them, read by a gouge checker written apart from the toolpath
// code (tests/cam/scripts/gouge_check.py: LinuxCNC's rs274 gives the moves, numpy the part's
// heights from its STL file, a grid the stock): hand-made faults the checker must see, pockets round
// islands, drilling between floors and under stock, and whole setups through the LinuxCNC and GRBL
// posts. No feed move may cut into the part and no rapid may meet material. The cases are seeded;
// a failure prints its seed and layout.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/mcp/cam_gouge_cases.h"
#include "tests/support/program_folder.h"
#include "tests/support/temporary_folder.h"

namespace cad::test::gouge {
namespace {

class Dice {
public:
    explicit Dice(unsigned seed) : random_(seed) {}
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    bool chance(double p) { return uniform(0, 1) < p; }
    template <typename T>
    T pick(const std::vector<T>& from)
    {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
    }

private:
    std::mt19937 random_;
};

const char* const kLinuxCnc = "generic-linuxcnc-mill";
const char* const kGrbl = "generic-grbl-router";

/// Builds and posts one case: `build` models the part, adds the setup and its operations and
/// answers the stock box.
template <typename Build>
CheckCase makeCase(const Shop& shop, std::string name, Json layout, std::vector<int> tools, Build&& build)
{
    CheckCase out;
    out.name = std::move(name);
    out.layout = std::move(layout);
    out.tools = std::move(tools);
    Workbench bench;
    out.stock = build(bench);
    postAndExport(bench, shop, out);
    return out;
}

Json operation(const Shop& shop, Json arguments)
{
    arguments["library"] = shop.library;
    return arguments;
}

/// A pocket's islands placed at random: circles or rectangles, each 1.5 mm or more from the
/// pocket's walls and from each other.
void placeIslands(Dice& dice, Plate::Pocket& pocket)
{
    std::vector<std::array<double, 4>> taken;  // islands' boxes, grown by the gap
    const int wanted = 1 + static_cast<int>(dice.uniform(0, 3));
    const auto& [x0, y0, x1, y1] = pocket.box;
    for (int attempt = 0; attempt < 100 && static_cast<int>(taken.size()) < wanted; ++attempt) {
        const bool round = dice.chance(0.5);
        const double w = round ? 2 * dice.uniform(2, 9) : dice.uniform(3, 25);
        const double h = round ? w : dice.uniform(3, 25);
        if (w + 3 > x1 - x0 || h + 3 > y1 - y0) {
            continue;
        }
        const double x = dice.uniform(x0 + 1.5, x1 - 1.5 - w);
        const double y = dice.uniform(y0 + 1.5, y1 - 1.5 - h);
        const std::array<double, 4> box{x - 1.5, y - 1.5, x + w + 1.5, y + h + 1.5};
        const bool apart = std::none_of(taken.begin(), taken.end(), [&](const auto& other) {
            return box[0] < other[2] && other[0] < box[2] && box[1] < other[3] && other[1] < box[3];
        });
        if (!apart) {
            continue;
        }
        taken.push_back(box);
        if (round) {
            pocket.circles.push_back({x + w / 2, y + w / 2, w / 2});
        } else {
            pocket.boxes.push_back({x, y, x + w, y + h});
        }
    }
}

CheckCase randomPocket(const Shop& shop, unsigned seed)
{
    Dice dice(seed);
    const int diameter = dice.pick<int>({3, 4, 5, 6, 8, 10, 12});
    Plate plate;
    plate.size = {dice.uniform(40 + 4 * diameter, 45 + 7 * diameter),
                  dice.uniform(35 + 3 * diameter, 40 + 5 * diameter), dice.uniform(10, 22)};
    Plate::Pocket pocket;
    pocket.box = {dice.uniform(4, 10), dice.uniform(4, 10), plate.size[0] - dice.uniform(4, 10),
                  plate.size[1] - dice.uniform(4, 10)};
    pocket.depth = dice.uniform(2, plate.size[2] - 3);
    placeIslands(dice, pocket);
    plate.pockets = {pocket};
    Json options = {{"strategy", "pocket"},
                    {"tool", diameter},
                    {"geometry", pocketFloor(0)},
                    {"entry", dice.pick<std::string>({"helix", "ramp", "plunge"})},
                    {"stepdown", pocket.depth / static_cast<int>(dice.uniform(1, 4)) + dice.uniform(0, 0.5)},
                    {"stepover", dice.uniform(0.35, 0.9) * diameter},
                    {"allowance", dice.chance(0.6) ? 0.0 : dice.uniform(0, 0.5)},
                    {"floor_allowance", dice.chance(0.7) ? 0.0 : dice.uniform(0, 0.3)},
                    {"finish_walls", dice.chance(0.8)},
                    {"direction", dice.chance(0.7) ? "climb" : "conventional"},
                    {"stay_down", dice.chance(0.8)},
                    {"ramp_angle", dice.chance(0.5) ? 2.0 : dice.uniform(1, 10)},
                    {"helix_radius", dice.chance(0.7) ? 0.0 : dice.uniform(0.3, diameter / 2.0)}};
    const char* machine = seed % 2 == 0 ? kLinuxCnc : kGrbl;
    const double side = dice.uniform(0, 3);
    const double top = dice.uniform(0, 3);
    const Json layout = {
        {"seed", seed}, {"plate", plate.json()}, {"machine", machine}, {"operation", options}};
    return makeCase(shop, "pocket" + std::to_string(seed), layout, {diameter}, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, machine, side, top, 0);
        bench.call("add_operation", operation(shop, options));
        return stock;
    });
}

/// Two or three pockets side by side with walls between them, holes drilled from each floor, the
/// stock above the part; before the drilling nothing, a facing, or a facing and the pockets.
CheckCase randomDrilling(const Shop& shop, unsigned seed)
{
    Dice dice(seed);
    const int drill = dice.pick<int>({3, 4, 5, 6, 8});
    Plate plate;
    plate.size = {dice.uniform(70, 110), dice.uniform(40, 70), dice.uniform(14, 24)};
    const int count = dice.chance(0.5) ? 2 : 3;
    const double edge = dice.uniform(4, 8);
    const double wall = dice.uniform(3, 8);
    const double width = (plate.size[0] - 2 * edge - (count - 1) * wall) / count;
    const bool sameFloors = dice.chance(0.3);
    const double firstDepth = dice.uniform(2, plate.size[2] - 6);
    for (int i = 0; i < count; ++i) {
        Plate::Pocket pocket;
        const double x0 = edge + i * (width + wall);
        pocket.box = {x0, dice.uniform(4, 10), x0 + width, plate.size[1] - dice.uniform(4, 10)};
        pocket.depth = sameFloors ? firstDepth : dice.uniform(2, plate.size[2] - 6);
        Plate::Holes holes;
        holes.floor = plate.size[2] - pocket.depth;
        holes.depth = dice.chance(0.5) ? holes.floor : dice.uniform(1, holes.floor - 1);
        holes.diameter = drill;
        const double inset = drill / 2.0 + 2;
        const int wanted = 1 + static_cast<int>(dice.uniform(0, 3));
        for (int attempt = 0; attempt < 50 && static_cast<int>(holes.centres.size()) < wanted; ++attempt) {
            const std::array<double, 2> c{dice.uniform(pocket.box[0] + inset, pocket.box[2] - inset),
                                          dice.uniform(pocket.box[1] + inset, pocket.box[3] - inset)};
            if (std::all_of(holes.centres.begin(), holes.centres.end(), [&](const auto& other) {
                    return std::hypot(c[0] - other[0], c[1] - other[1]) > drill + 2;
                })) {
                holes.centres.push_back(c);
            }
        }
        plate.pockets.push_back(pocket);
        plate.holes.push_back(holes);
    }
    const int before = static_cast<int>(seed % 3);  // 0 nothing, 1 facing, 2 facing and pockets
    const int pocketTool = dice.pick<int>({4, 5, 6});
    std::string walls;
    for (std::size_t g = 0; g < plate.holes.size(); ++g) {
        walls += (walls.empty() ? "" : "; ") + holeWalls(plate, g);
    }
    Json drilling = {{"strategy", "drilling"},
                     {"tool", 20 + drill},
                     {"geometry", walls},
                     {"cycle", dice.pick<std::string>({"drill", "peck", "chip_break", "dwell"})},
                     {"retract", dice.uniform(1, 6)},
                     {"dwell", dice.uniform(0.1, 1)},
                     {"peck", dice.uniform(1, 4)}};
    if (seed % 5 == 0) {
        drilling["dwell"] = 0;  // a dwell cycle without its dwell, as a client may ask for it
    }
    const char* machine = seed % 2 == 0 ? kLinuxCnc : kGrbl;
    const double side = dice.uniform(0, 3);
    const double top = dice.uniform(2, 10);
    const Json layout = {{"seed", seed},     {"plate", plate.json()}, {"machine", machine},
                         {"before", before}, {"stock_top", top},      {"operation", drilling}};
    std::vector<int> tools{20 + drill};
    if (before >= 1) {
        tools.push_back(12);
    }
    if (before == 2) {
        tools.push_back(pocketTool);
    }
    return makeCase(shop, "drilling" + std::to_string(seed), layout, tools, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, machine, side, top, 0);
        if (before >= 1) {
            bench.call("add_operation",
                       operation(shop, {{"strategy", "facing"}, {"tool", 12}, {"stepdown", 5}}));
        }
        if (before == 2) {
            for (std::size_t i = 0; i < plate.pockets.size(); ++i) {
                bench.call("add_operation", operation(shop, {{"strategy", "pocket"},
                                                             {"tool", pocketTool},
                                                             {"geometry", pocketFloor(i)},
                                                             {"stepdown", 4}}));
            }
        }
        bench.call("add_operation", operation(shop, drilling));
        return stock;
    });
}

/// The pocket of a 100 x 80 plate, 80 x 60 and 12 deep, round a boss 16 across and a 10 x 40
/// island, cut with a 6 mm end mill two millimetres at a time with the default helix.
CheckCase bossAndIsland(const Shop& shop)
{
    Plate plate;
    plate.size = {100, 80, 20};
    plate.pockets = {{{10, 10, 90, 70}, 12, {{60, 40, 8}}, {{19, 20, 29, 60}}}};
    const Json pocket = {{"strategy", "pocket"}, {"tool", 6}, {"geometry", pocketFloor(0)}, {"stepdown", 2}};
    return makeCase(shop, "boss_and_island", plate.json(), {6}, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, kLinuxCnc, 1, 0, 0);
        bench.call("add_operation", operation(shop, pocket));
        return stock;
    });
}

/// Two pockets 10 deep beside each other, a wall 8 thick between them, a 5 mm hole through each
/// floor, the pockets cut first.
CheckCase holesBesideAWall(const Shop& shop)
{
    Plate plate;
    plate.size = {100, 60, 20};
    plate.pockets = {{{8, 8, 46, 52}, 10, {}, {}}, {{54, 8, 92, 52}, 10, {}, {}}};
    plate.holes = {{10, 10, 5, {{{27, 30}}}}, {10, 10, 5, {{{77, 32}}}}};
    const Json drilling = {{"strategy", "drilling"},
                           {"tool", 25},
                           {"geometry", holeWalls(plate, 0) + "; " + holeWalls(plate, 1)}};
    return makeCase(shop, "holes_beside_a_wall", plate.json(), {25, 8}, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, kLinuxCnc, 0, 0, 0);
        for (std::size_t i = 0; i < 2; ++i) {
            bench.call("add_operation",
                       operation(shop, {{"strategy", "pocket"}, {"tool", 8}, {"geometry", pocketFloor(i)}}));
        }
        bench.call("add_operation", operation(shop, drilling));
        return stock;
    });
}

/// Two 5 mm holes through a 20 mm plate from its top, under stock 8 mm above it, drilled first.
CheckCase holesUnderStock(const Shop& shop)
{
    Plate plate;
    plate.size = {100, 60, 20};
    plate.holes = {{20, 20, 5, {{{27, 30}, {77, 32}}}}};
    const Json drilling = {{"strategy", "drilling"}, {"tool", 25}, {"geometry", holeWalls(plate, 0)}};
    return makeCase(shop, "holes_under_stock", plate.json(), {25}, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, kLinuxCnc, 0, 8, 0);
        bench.call("add_operation", operation(shop, drilling));
        return stock;
    });
}

/// A plate 100 x 70 x 18 with its top edges chamfered 1 mm, a pocket round a boss, holes through
/// the pocket's floor and the top: faced from stock 2 mm above, pocketed, chamfered, drilled.
CheckCase wholeSetup(const Shop& shop, const char* machine)
{
    Plate plate;
    plate.size = {100, 70, 18};
    plate.chamfer = 1;
    plate.pockets = {{{20, 15, 80, 55}, 8, {{50, 35, 7}}, {}}};
    plate.holes = {{10, 10, 5, {{{30, 25}, {70, 45}}}}, {18, 18, 5, {{{8, 8}, {92, 62}}}}};
    const std::vector<Json> operations = {
        {{"strategy", "facing"}, {"tool", 12}},
        {{"strategy", "pocket"}, {"tool", 6}, {"geometry", pocketFloor(0)}, {"stepdown", 3}},
        {{"strategy", "chamfer"},
         {"tool", 40},
         {"geometry", "Sketch1"},
         {"top_from", "model_top"},
         {"chamfer_width", 1},
         {"side", "outside"}},
        {{"strategy", "drilling"},
         {"tool", 25},
         {"geometry", holeWalls(plate, 0) + "; " + holeWalls(plate, 1)}}};
    Json layout = {{"plate", plate.json()}, {"machine", machine}, {"operations", operations}};
    return makeCase(shop, std::string("setup_") + machine, layout, {12, 6, 40, 25}, [&](Workbench& bench) {
        modelPlate(bench, plate);
        const auto stock = addSetup(bench, plate, machine, 2, 2, 0);
        for (const Json& one : operations) {
            bench.call("add_operation", operation(shop, one));
        }
        return stock;
    });
}

/// Programs written by hand over a 60 x 40 x 10 plate with a 40 x 20 pocket 5 deep (walls at x 10
/// and 50, y 10 and 30; floor at z 5) under stock 2 mm above it, for the checker's own test: what
/// each does wrong, and the words the checker must say of it ("ok" for none).
struct HandMade {
    const char* name;
    const char* moves;
    const char* verdict;
};

const HandMade kHandMade[] = {
    // Down through the stock to the floor, along two walls just touching them, straight up, and
    // back over the slot just cut below the walls' tops.
    {"clean", "T6 M6\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z5 F300\nX13\nY13\nX40\nG0 Z7\nX30\nZ20\n", "ok"},
    {"floor", "T6 M6\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z4.9 F300\nG0 Z20\n", "FAIL a feed move cuts into the part"},
    {"wall", "T6 M6\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z5 F300\nX12.9\nG0 Z20\n",
     "FAIL a feed move cuts into the part"},
    {"stock", "T6 M6\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z5 F300\nX20\nG0 Z7\nX45\nZ20\n",
     "FAIL a rapid move meets the stock"},
    {"part", "T6 M6\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z5 F300\nG0 Z7\nX56\nZ20\n",
     "FAIL a rapid move meets the part"},
    // A controller without tool changes is told the tool in a message.
    {"message", "(MSG, Change to T6: 6 mm flat end mill)\nM0\nG0 Z20\nX30 Y20\nZ12.5\nG1 Z5 F300\nG0 Z20\n",
     "ok"},
    {"no_tool", "G0 Z20\nX30 Y20\nZ8\n", "FAIL a move below the stock's top without a known tool"},
};

CheckCase handMade(const Shop& shop, const HandMade& program)
{
    Plate plate;
    plate.size = {60, 40, 10};
    plate.pockets = {{{10, 10, 50, 30}, 5, {}, {}}};
    CheckCase out;
    out.name = std::string("hand_") + program.name;
    out.tools = {6};
    Workbench bench;
    modelPlate(bench, plate);
    out.stock = {0, 0, 0, 60, 40, 12};
    out.program = shop.folder / (out.name + ".ngc");
    std::ofstream(out.program) << "G21 G90 G17 G54\n" << program.moves << "M2\n";
    out.part = shop.folder / (out.name + ".stl");
    bench.call("export_model", {{"path", out.part.string()}, {"bodies", "Body1"}, {"deflection", 0.002}});
    out.problem = bench.problem();
    return out;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build models and checks some ten times slower: a sample of the random cases looks
// for memory faults as well as all of them would.
constexpr unsigned kPocketSeeds = 20;
constexpr unsigned kDrillingSeeds = 5;
#else
constexpr unsigned kPocketSeeds = 200;
constexpr unsigned kDrillingSeeds = 50;
#endif

class CamGougeChecks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder("kcad-gouge");
        const Shop shop = openShop(folder_->path());
        cases_ = new std::vector<CheckCase>();
        // Each case goes to the checker as soon as it is made, and is checked while the next are.
        Checker checker(folder_->path());
        const auto keep = [&](CheckCase one) {
            checker.add(one);
            cases_->push_back(std::move(one));
        };
        for (const HandMade& program : kHandMade) {
            keep(handMade(shop, program));
        }
        keep(bossAndIsland(shop));
        keep(holesBesideAWall(shop));
        keep(holesUnderStock(shop));
        keep(wholeSetup(shop, kLinuxCnc));
        keep(wholeSetup(shop, kGrbl));
        for (unsigned seed = 1; seed <= kPocketSeeds; ++seed) {
            keep(randomPocket(shop, seed));
        }
        for (unsigned seed = 1; seed <= kDrillingSeeds; ++seed) {
            keep(randomDrilling(shop, seed));
        }
        answers_ = new std::map<std::string, std::string>(checker.finish());
    }

    static void TearDownTestSuite()
    {
        delete answers_;
        delete cases_;
        delete folder_;
    }

    /// Every case whose name starts with `prefix` has a program the checker passed; answers how
    /// many there were. A failing case's files are kept beside the test program.
    static int expectClean(const std::string& prefix)
    {
        int checked = 0;
        for (const CheckCase& one : *cases_) {
            if (one.name.rfind(prefix, 0) != 0) {
                continue;
            }
            ++checked;
            EXPECT_EQ(one.problem, "") << one.name << " " << one.layout.dump();
            const auto answer = answers_->find(one.name);
            if (one.program.empty() || answer == answers_->end()) {
                ADD_FAILURE() << one.name << ": no program or no answer from the checker";
                continue;
            }
            if (answer->second.rfind("ok ", 0) != 0) {
                const std::filesystem::path kept = programFolder() / "cam_gouge_failures";
                std::filesystem::create_directories(kept);
                for (const auto& file : {one.program, one.part}) {
                    std::filesystem::copy_file(file, kept / file.filename(),
                                               std::filesystem::copy_options::overwrite_existing);
                }
                ADD_FAILURE() << one.name << " " << answer->second << "  (kept in " << kept.string() << ")";
            }
        }
        return checked;
    }

    static TemporaryFolder* folder_;
    static std::vector<CheckCase>* cases_;
    static std::map<std::string, std::string>* answers_;
};

TemporaryFolder* CamGougeChecks::folder_ = nullptr;
std::vector<CheckCase>* CamGougeChecks::cases_ = nullptr;
std::map<std::string, std::string>* CamGougeChecks::answers_ = nullptr;

TEST_F(CamGougeChecks, TheCheckerFlagsHandMadeFaultsAndPassesTheirSafeTwins)
{
    for (const HandMade& program : kHandMade) {
        const std::string name = std::string("hand_") + program.name;
        const auto answer = answers_->find(name);
        ASSERT_NE(answer, answers_->end()) << name;
        EXPECT_EQ(answer->second.rfind(program.verdict, 0), 0u) << name << ": " << answer->second;
    }
}

TEST_F(CamGougeChecks, APocketRoundABossAndAnIslandCutsNeither)
{
    EXPECT_EQ(expectClean("boss_and_island"), 1);
}

TEST_F(CamGougeChecks, HolesOnFloorsBesideAWallOrUnderStockAreReachedOverThem)
{
    EXPECT_EQ(expectClean("holes_"), 2);
}

TEST_F(CamGougeChecks, WholeSetupsThroughTheLinuxCncAndGrblPosts)
{
    EXPECT_EQ(expectClean("setup_"), 2);
}

TEST_F(CamGougeChecks, RandomPocketsRoundIslands)
{
    EXPECT_EQ(expectClean("pocket"), static_cast<int>(kPocketSeeds));
}

TEST_F(CamGougeChecks, RandomDrillingOnSeveralFloorsUnderStock)
{
    EXPECT_EQ(expectClean("drilling"), static_cast<int>(kDrillingSeeds));
}

}  // namespace
}  // namespace cad::test::gouge
