// The bracket's pocket (tests/support/bracket_fixture.h): below its first level every entry starts
// just above the level cleared, and the part's parameter regenerates it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/cam/cam_objects.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/support/bracket_fixture.h"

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

}  // namespace
}  // namespace cad::test
