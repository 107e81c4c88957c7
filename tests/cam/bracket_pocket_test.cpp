// The bracket's pocket (tests/support/bracket_fixture.h): below its first level every entry starts
// just above the level cleared, the part's parameter regenerates it, and its posted program cuts
// nothing it should not as an independent checker reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "core/base/json.h"
#include "core/cam/cam_objects.h"
#include "core/cam/gcode_writer.h"
#include "core/cam/post.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/stl_writer.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/support/bracket_fixture.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

using cam::Move;
using cam::MoveRole;

TEST(BracketPocket, EveryDescentBelowTheFirstLevelStartsJustAboveTheLevelCleared)
{
    BracketDocument bracket;
    ASSERT_EQ(bracket.problem(), "");
    const auto* pocket = bracket.document.findAs<CamOperation>("Pocket1");
    ASSERT_NE(pocket, nullptr);
    ASSERT_EQ(pocket->error, "");
    const std::vector<Move> moves = cam::test::movesOf(pocket->output.toolpath);

    // The levels are the heights the rings are cut at (the wall laps cut at the last one).
    std::set<double, std::greater<>> levels;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut) {
            levels.insert(move.z);
        }
    }
    ASSERT_EQ(levels.size(), 5u);  // 9 mm from the stock's top to the floor, in steps of at most 2
    const double firstLevel = *levels.begin();

    // A descent: a run of helix or ramp moves, or a plunge none follows. Each ends at a level; below
    // the first it starts no more than 0.25 mm above the level before.
    int descents = 0;
    int wallLaps = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const MoveRole role = moves[i].role;
        const bool run = role == MoveRole::Entry && moves[i - 1].role != MoveRole::Entry;
        const bool plunge =
            role == MoveRole::Plunge && (i + 1 == moves.size() || moves[i + 1].role != MoveRole::Entry);
        if (!run && !plunge) {
            continue;
        }
        std::size_t last = i;
        while (run && last + 1 < moves.size() && moves[last + 1].role == MoveRole::Entry) {
            ++last;
        }
        const double from = moves[i - 1].z;
        const double to = moves[last].z;
        ASSERT_EQ(levels.count(to), 1u) << "move " << i;
        ++descents;
        if (to == firstLevel) {
            // From the feed height at most: 2 mm above the stock, which stands 1 mm above the plate.
            EXPECT_LE(from, 15.0 + 1e-9) << "move " << i;
            continue;
        }
        if (plunge && moves[last + 1].role == MoveRole::Lead) {
            // A wall lap's, at the floor already cut: from just above it, or from the retract
            // height where no link through the pocket reaches its lead.
            ++wallLaps;
            EXPECT_TRUE(from <= to + 0.25 + 1e-9 || moves[i - 1].role == MoveRole::Rapid) << "move " << i;
            continue;
        }
        const double above = *std::prev(levels.find(to));
        EXPECT_LE(from, above + 0.25 + 1e-9) << "move " << i << " descends from " << from << " to " << to;
        EXPECT_GE(from, above - 1e-9) << "move " << i;
    }
    EXPECT_EQ(wallLaps, 3);  // round the pocket and round each hole
    EXPECT_EQ(descents, entryCount(pocket->output.toolpath));
    EXPECT_EQ(descents, 58);  // 11 entries at each level, a plunge to each of the 3 wall laps
}

TEST(BracketPocket, TheLengthParameterRegeneratesThePocket)
{
    BracketDocument bracket;
    ASSERT_EQ(bracket.problem(), "");
    const auto* pocket = bracket.document.findAs<CamOperation>("Pocket1");
    const std::int32_t updates = pocket->updateCount;
    const PocketMeasures before = bracket.measures();
    ASSERT_EQ(bracket.run(commandRecord("set_parameter", {{"name", std::string("base_len")},
                                                          {"expression", std::string("150 mm")}})),
              "");
    EXPECT_GT(pocket->updateCount, updates);
    const PocketMeasures after = bracket.measures();
    EXPECT_EQ(after.entries, before.entries);  // the pocket does not depend on the plate's length
    EXPECT_NEAR(after.feedLength, before.feedLength, 1e-6 * before.feedLength);
}

// The posted program as an independent checker reads it (tests/cam/scripts/gouge_check.py:
// LinuxCNC's rs274 gives the moves, the part comes from its STL file, the stock is a height grid the
// cuts lower): the links through the pocket between levels meet no stock the cuts have left, and no
// move cuts into the part. In millimetres and in inches.
TEST(BracketPocket, ThePostedProgramCutsNeitherThePartNorRapidsIntoStock)
{
    if (!std::filesystem::exists("/usr/bin/rs274")) {
        GTEST_SKIP() << "LinuxCNC's rs274 is not installed (scripts/setup.sh installs it).";
    }
    BracketDocument bracket;
    ASSERT_EQ(bracket.problem(), "");
    const auto* setup = bracket.document.findAs<CamSetup>("Setup1");
    const auto* pocket = bracket.document.findAs<CamOperation>("Pocket1");
    ASSERT_TRUE(setup != nullptr && pocket != nullptr);
    const ScratchFolder folder;
    const Result<std::vector<ExchangeBody>> bodies = collectExportBodies(bracket.document, {"Box1"});
    ASSERT_TRUE(bodies.ok()) << bodies.error();
    StlExportOptions stl;
    stl.deflection = 0.002;
    const std::string part = (folder.path() / "bracket.stl").string();
    ASSERT_TRUE(writeStlFile(*bodies, part, stl).ok());
    const cam::SetupOutput& out = setup->output;
    const cam::Point3 zero = out.workZero;
    // The tool by its number, and by its length offset (the interpreter looks that up too).
    const cam::Tool& tool = pocket->output.tool;
    const Json flat = {{"diameter", tool.diameter}, {"shape", "flat"}};
    const Json tools = {{std::to_string(tool.number), flat}, {std::to_string(tool.lengthOffset), flat}};
    Json cases = Json::array();
    for (const char* unit : {"mm", "in"}) {
        cam::Machine machine = out.machine;
        machine.programUnit = unit;
        const std::vector<cam::Post> posts = cam::builtInPosts();
        const cam::Post* post = cam::findPost(posts, out.post);
        ASSERT_NE(post, nullptr);
        cam::PostOptions options;
        options.programName = "Setup1";
        const Result<cam::PostResult> program = cam::writeProgram({pocket->output}, machine, *post, options);
        ASSERT_TRUE(program.ok()) << program.error();
        cases.push_back({{"name", std::string("bracket-") + unit},
                         {"program", folder.write(std::string("bracket-") + unit + ".ngc", program->code)},
                         {"part", part},
                         {"to_work", {-zero.x, -zero.y, -zero.z}},
                         {"stock",
                          {out.stockMin.x - zero.x, out.stockMin.y - zero.y, out.stockMin.z - zero.z,
                           out.stockMax.x - zero.x, out.stockMax.y - zero.y, out.stockMax.z - zero.z}},
                         {"tools", tools}});
    }
    const std::string input = folder.write("cases.json", Json{{"cases", cases}}.dump());
    const std::string command =
        "/usr/bin/python3 " + besideProgram(KCAD_CAM_TEST_SCRIPTS) + "/gouge_check.py '" + input + "' 2>&1";
    std::string answer;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            answer += buffer;
        }
        EXPECT_EQ(::pclose(pipe), 0) << answer;
    }
    EXPECT_NE(answer.find("bracket-mm ok"), std::string::npos) << answer;
    EXPECT_NE(answer.find("bracket-in ok"), std::string::npos) << answer;
}

}  // namespace
}  // namespace cad::test
