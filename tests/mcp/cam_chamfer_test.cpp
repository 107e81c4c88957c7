// Chamfers of picked faces posted as a client posts them, read by the gouge checker written apart
// from the toolpath code (tests/cam/scripts/gouge_check.py) against the part as it is once
// chamfered: only the edges the material falls away from are chamfered (never a boss's foot; a
// boss's top edge only when its face is picked), and the tool keeps off a boss rising beside an
// edge and off a lower neighbour beside one, saying what it leaves out; and so on random plates
// with bosses and pockets (seeded; a failure prints its layout).
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/mcp/cam_gouge_cases.h"
#include "tests/support/temporary_folder.h"

namespace cad::test::gouge::chamfers {
namespace {

/// A part whose top face is chamfered with the 10 mm chamfer mill of 90 degrees (tool 40).
struct ChamferPart {
    std::string name;
    Plate plate;
    std::vector<std::array<double, 3>> bosses;  ///< x, y, radius: standing 10 high on the plate
    std::vector<std::string> picks;             ///< one chamfer operation for each
    /// The edges the finished part has chamfered as wide as the chamfer: the plate's outline, and
    /// the bosses' tops.
    bool bossTops = false;
    std::optional<bool> noted = false;  ///< the post notes a stretch of an edge left out (none: either)
    bool rims = false;                  ///< the pockets' rims are chamfered in the finished part too
    double width = 1.0;                 ///< mm
    double tipOffset = 0.2;             ///< mm
};

const char* const kPlateTop = "Body1/Extrude1.end";

/// A sketch on the plane z = `height` whose coordinates are the model's.
void sketchAt(Workbench& bench, double height)
{
    bench.call("create_sketch", {{"origin_x", 0},
                                 {"origin_y", 0},
                                 {"origin_z", height},
                                 {"normal_x", 0},
                                 {"normal_y", 0},
                                 {"normal_z", 1},
                                 {"x_dir_x", 1},
                                 {"x_dir_y", 0},
                                 {"x_dir_z", 0}});
}

/// The bosses' extrusion, after the plate's and its pockets'.
std::string bossFeature(const ChamferPart& part)
{
    return "Extrude" + std::to_string(part.plate.pockets.size() + 2);
}

/// What the posted program did and what the checker is handed.
struct Posted {
    CheckCase check;
    std::string program;
    std::vector<std::string> notes;
};

Posted postChamfers(const Shop& shop, const ChamferPart& part)
{
    Posted out;
    CheckCase& check = out.check;
    check.name = part.name;
    check.tools = {6, 40};
    check.layout = {{"plate", part.plate.json()}, {"bosses", part.bosses},        {"picks", part.picks},
                    {"width", part.width},        {"tip_offset", part.tipOffset}, {"rims", part.rims}};
    Workbench bench;
    modelPlate(bench, part.plate);
    const double top = part.plate.size[2];
    if (!part.bosses.empty()) {
        sketchAt(bench, top);
        const std::string sketch = "Sketch" + std::to_string(part.plate.pockets.size() + 2);
        for (const auto& [x, y, radius] : part.bosses) {
            bench.call("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", radius}});
        }
        bench.call("extrude",
                   {{"sketch", sketch}, {"distance", 10}, {"operation", "join"}, {"target", "Body1"}});
    }
    bench.call("add_setup", {{"machine", "generic-linuxcnc-mill"},
                             {"bodies", "Body1"},
                             {"stock_side", 0},
                             {"stock_top", 0},
                             {"stock_bottom", 0},
                             {"origin_box", "model"},
                             {"origin_point", "bottom_front_left"}});
    check.stock = {0, 0, 0, part.plate.size[0], part.plate.size[1], top + (part.bosses.empty() ? 0 : 10)};
    if (!part.bosses.empty()) {
        // The plate's top cleared round the bosses first, as a machinist would before chamfering.
        bench.call("add_operation", {{"library", shop.library},
                                     {"strategy", "pocket"},
                                     {"tool", 6},
                                     {"geometry", kPlateTop},
                                     {"stepdown", 5}});
    }
    for (const std::string& pick : part.picks) {
        bench.call("add_operation", {{"library", shop.library},
                                     {"strategy", "chamfer"},
                                     {"tool", 40},
                                     {"geometry", pick},
                                     {"chamfer_width", part.width},
                                     {"tip_offset", part.tipOffset}});
    }
    const Json report = Json::parse(bench.call("post_setup", {{"setup", "Setup1"}}), nullptr, false);
    if (report.is_object() && report.contains("program") && report["program"].is_string()) {
        out.program = report["program"].get<std::string>();
        check.program = shop.folder / (check.name + ".ngc");
        std::ofstream(check.program, std::ios::binary) << out.program;
        for (const Json& note : report["notes"]) {
            out.notes.push_back(note.value("text", ""));
        }
    }
    // The part as the chamfers leave it, for the checker: the plate's outline and, when asked,
    // the pockets' rims and the bosses' top edges chamfered as wide.
    std::string edges;
    for (const char* side : {"left", "right", "top", "bottom"}) {
        edges += std::string(edges.empty() ? "" : "; ") + "Edge(Extrude1.side.Rectangle1." + side +
                 ", Extrude1.end)";
        for (std::size_t k = 0; part.rims && k < part.plate.pockets.size(); ++k) {
            edges +=
                "; Edge(Extrude" + std::to_string(k + 2) + ".side.Rectangle1." + side + ", Extrude1.end)";
        }
    }
    if (part.bossTops) {
        for (std::size_t k = 0; k < part.bosses.size(); ++k) {
            edges += "; Edge(" + bossFeature(part) + ".side.Circle" + std::to_string(k + 1) + ", " +
                     bossFeature(part) + ".end)";
        }
    }
    bench.call("chamfer", {{"body", "Body1"}, {"edges", edges}, {"distance", part.width}});
    check.part = shop.folder / (check.name + ".stl");
    bench.call("export_model", {{"path", check.part.string()}, {"bodies", "Body1"}, {"deflection", 0.002}});
    check.problem = bench.problem();
    return out;
}

/// How many times the program's words include `word` ("Z6.8": a move down to 6.8 mm).
int wordCount(const std::string& program, const std::string& word)
{
    int count = 0;
    for (std::size_t at = program.find(word); at != std::string::npos; at = program.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        const bool starts = at == 0 || program[at - 1] == ' ' || program[at - 1] == '\n';
        const bool ends = end == program.size() || program[end] == ' ' || program[end] == '\n';
        count += starts && ends ? 1 : 0;
    }
    return count;
}

class CamChamfers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TemporaryFolder("kcad-chamfers");
        shop_ = new Shop(openShop(folder_->path()));
    }
    static void TearDownTestSuite()
    {
        delete shop_;
        delete folder_;
    }

    /// Posts the parts, has the checker read every program against its finished part, and checks
    /// the notes of what was left out.
    static std::vector<Posted> expectClean(const std::vector<ChamferPart>& parts)
    {
        std::vector<Posted> posted;
        Checker checker(folder_->path());
        for (const ChamferPart& part : parts) {
            posted.push_back(postChamfers(*shop_, part));
            const Posted& one = posted.back();
            EXPECT_EQ(one.check.problem, "") << part.name;
            checker.add(one.check);
            bool leftOut = false;
            for (const std::string& note : one.notes) {
                leftOut = leftOut || note.find("The chamfer leaves out ") != std::string::npos;
            }
            if (part.noted) {
                EXPECT_EQ(leftOut, *part.noted) << part.name << ": " << testing::PrintToString(one.notes);
            }
        }
        const std::map<std::string, std::string> answers = checker.finish();
        for (const ChamferPart& part : parts) {
            const auto answer = answers.find(part.name);
            if (answer == answers.end()) {
                ADD_FAILURE() << part.name << ": no answer from the checker";
                continue;
            }
            EXPECT_EQ(answer->second.rfind("ok ", 0), 0u)
                << part.name << " " << answer->second << " " << testing::PrintToString(posted.back().notes);
        }
        return posted;
    }

    static TemporaryFolder* folder_;
    static Shop* shop_;
};

TemporaryFolder* CamChamfers::folder_ = nullptr;
Shop* CamChamfers::shop_ = nullptr;

Plate plate(double x, double y, double z)
{
    Plate out;
    out.size = {x, y, z};
    return out;
}

TEST_F(CamChamfers, OnlyEdgesTheMaterialFallsAwayFromAreChamfered)
{
    // A plate 60 x 40 x 8 with a boss 16 across in its middle: its top face's loops are the
    // outline, whose walls go down, and the boss's foot, whose wall rises. Picked, the boss's top
    // is chamfered round its own edge.
    const std::vector<Posted> posted = expectClean({
        {"boss_in_the_middle", plate(60, 40, 8), {{30, 20, 8}}, {kPlateTop}},
        {"boss_top_picked", plate(60, 40, 8), {{30, 20, 8}}, {kPlateTop, "Body1/Extrude2.end"}, true},
    });
    // The plate's edges are cut 1.2 mm below its top (the 1 mm chamfer and the tip's 0.2), the
    // boss's 1.2 below its own, and only when picked.
    EXPECT_GT(wordCount(posted[0].program, "Z6.8"), 0);
    EXPECT_EQ(wordCount(posted[0].program, "Z16.8"), 0);
    EXPECT_GT(wordCount(posted[1].program, "Z6.8"), 0);
    EXPECT_GT(wordCount(posted[1].program, "Z16.8"), 0);
}

TEST_F(CamChamfers, TheToolKeepsOffABossBesideAnEdgeAndALowerNeighbour)
{
    // A boss whose wall stands 2 mm in from the plate's front edge: the tool's body would cut it
    // along 20 mm of that edge. A pocket 0.5 deep in the plate's top: the chamfer's point, 1.2 mm
    // down, would cut its floor all round its rim.
    Plate shallow = plate(60, 40, 8);
    shallow.pockets = {{{20, 12, 40, 28}, 0.5, {}, {}}};
    const std::vector<Posted> posted = expectClean({
        {"boss_beside_an_edge", plate(60, 40, 8), {{30, 10, 8}}, {kPlateTop}, false, true},
        {"shallow_pocket", shallow, {}, {kPlateTop}, false, true},
    });
    EXPECT_GT(wordCount(posted[0].program, "Z6.8"), 0);
    EXPECT_GT(wordCount(posted[1].program, "Z6.8"), 0);
}

/// A random plate: bosses of 3 to 8 mm radius anywhere on its top (their walls at least the
/// chamfer's width and half a millimetre from its edges), or a pocket, shallower or deeper than
/// the chamfer reaches; chamfers of 0.5 to 1.5 mm at tip offsets of 0 to 0.4 mm.
ChamferPart randomPart(unsigned seed)
{
    std::mt19937 random(seed);
    const auto between = [&](double low, double high) {
        return low + (high - low) * static_cast<double>(random()) / 4294967296.0;
    };
    ChamferPart part;
    part.name = "random" + std::to_string(seed);
    part.plate.size = {between(50, 80), between(35, 60), between(6, 12)};
    part.width = std::vector<double>{0.5, 1.0, 1.5}[seed % 3];
    part.tipOffset = between(0, 0.4);
    part.picks = {kPlateTop};
    part.noted = std::nullopt;
    const double x1 = part.plate.size[0];
    const double y1 = part.plate.size[1];
    if (seed % 2 == 0) {
        const int count = 1 + static_cast<int>(seed / 2 % 2);
        for (int attempt = 0; attempt < 100 && static_cast<int>(part.bosses.size()) < count; ++attempt) {
            const double radius = between(3, 8);
            const double margin = radius + part.width + 0.5;
            const std::array<double, 3> boss{between(margin, x1 - margin), between(margin, y1 - margin),
                                             radius};
            const bool apart = std::all_of(part.bosses.begin(), part.bosses.end(), [&](const auto& other) {
                return std::hypot(boss[0] - other[0], boss[1] - other[1]) > boss[2] + other[2] + 8;
            });
            if (apart) {
                part.bosses.push_back(boss);
            }
        }
    } else {
        const double margin = 2 * part.width + between(1, 6);
        Plate::Pocket pocket;
        pocket.box = {margin, between(margin, y1 / 3), x1 - between(margin, x1 / 3), y1 - margin};
        const bool deep = seed % 4 == 1;
        pocket.depth = deep ? between(3, part.plate.size[2] - 2) : between(0.2, part.width);
        part.rims = deep;
        part.plate.pockets = {pocket};
    }
    return part;
}

TEST_F(CamChamfers, RandomPlatesWithBossesAndPockets)
{
    std::vector<ChamferPart> parts;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        parts.push_back(randomPart(seed));
    }
    expectClean(parts);
}

}  // namespace
}  // namespace cad::test::gouge::chamfers
