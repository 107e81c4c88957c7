// The pocket strategy: levels, stay-down links and retracts, the wall-finishing lap, the frame of
// the toolpath, its messages, and rest machining after a bigger tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/cam/pocket.h"
#include "core/cam/ring_geometry.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

using test::circle;
using test::movesOf;
using test::rectangle;
using test::toolOf;

struct PocketCase {
    Tool tool = toolOf(6.0);
    PocketOptions options;
    Heights heights;
    Feeds feeds{1000, 200, 300, 400, 500};
    Linking linking;

    PocketCase()
    {
        options.boundaries = {rectangle(0, 0, 40, 20)};
        heights.clearance = 30;
        heights.retract = 5;
        heights.feedHeight = 2;
        heights.top = 0;
        heights.bottom = -10;
    }

    Result<Toolpath> run() const { return pocket(tool, options, heights, feeds, linking, 0.005); }

    std::string error() const
    {
        const auto result = run();
        EXPECT_FALSE(result.ok());
        return result.ok() ? std::string() : result.error();
    }
};

TEST(Pocket, RectangleIsClearedLevelByLevelAndFinishedAtTheBottom)
{
    PocketCase c;
    c.options.floorAllowance = 0.5;
    c.options.stepdown = 3;
    const auto result = c.run();
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Move> moves = movesOf(*result);

    // Framed by rapids at the clearance height; the first over the first move after it.
    EXPECT_EQ(moves.front().kind, MoveKind::Rapid);
    EXPECT_EQ(moves.front().z, 30.0);
    EXPECT_EQ(moves.front().x, moves[1].x);
    EXPECT_EQ(moves.front().y, moves[1].y);
    EXPECT_EQ(moves.back().kind, MoveKind::Rapid);
    EXPECT_EQ(moves.back().z, 30.0);
    EXPECT_EQ(moves.back().x, moves[moves.size() - 2].x);

    // Cutting happens at the four levels and, for the walls, at the bottom.
    std::vector<double> heights;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut &&
            std::find(heights.begin(), heights.end(), move.z) == heights.end()) {
            heights.push_back(move.z);
        }
    }
    ASSERT_EQ(heights.size(), 5u);
    const std::vector<double> expected{-2.375, -4.75, -7.125, -9.5, -10};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(heights[i], expected[i], 1e-12);
    }

    // Every cut lies 3 mm or more inside the walls, counter-clockwise rings for climbing.
    for (const Move& move : moves) {
        if (move.kind != MoveKind::Rapid) {
            EXPECT_GE(std::min({move.x, 40 - move.x, move.y, 20 - move.y}), 3.0 - 1e-9);
        }
    }

    // The wall lap: lead in at the lead-in feed from a point at most 3 mm inside, one lap, lead out.
    const auto leadIn =
        std::find_if(moves.begin(), moves.end(), [](const Move& m) { return m.role == MoveRole::Lead; });
    ASSERT_NE(leadIn, moves.end());
    EXPECT_EQ(leadIn->z, -10.0);
    EXPECT_EQ(leadIn->feed, 400.0);
    const Move plunge = *(leadIn - 1);
    EXPECT_EQ(plunge.role, MoveRole::Plunge);
    EXPECT_LE(std::hypot(plunge.x - leadIn->x, plunge.y - leadIn->y), 3.0 + 1e-9);
    const auto leadOut =
        std::find_if(leadIn + 1, moves.end(), [](const Move& m) { return m.role == MoveRole::Lead; });
    ASSERT_NE(leadOut, moves.end());
    EXPECT_EQ(leadOut->feed, 500.0);
    EXPECT_EQ(leadOut->x, plunge.x);
    EXPECT_EQ(leadOut->y, plunge.y);
}

TEST(Pocket, StayDownLinksEachRingAfterTheInnermostAtDepth)
{
    PocketCase c;
    c.options.finishWalls = false;
    const auto result = c.run();
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Move> moves = movesOf(*result);
    // One level at -10: a helix into the innermost ring (24.4 x 4.4), its exit link, its lap; then
    // one link at depth to each of the two rings around it.
    std::vector<std::size_t> links;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        if (moves[i].role == MoveRole::Link) {
            links.push_back(i);
            EXPECT_EQ(moves[i].z, -10.0);
            EXPECT_EQ(moves[i].feed, 1000.0);
        }
    }
    ASSERT_EQ(links.size(), 3u);
    for (std::size_t k = 1; k < links.size(); ++k) {
        for (std::size_t i = links[k - 1] + 1; i < links[k]; ++i) {
            EXPECT_EQ(moves[i].role, MoveRole::Cut);  // no retract between the rings
        }
        EXPECT_NEAR(std::min(moves[links[k]].x, moves[links[k]].y), k == 1 ? 5.4 : 3.0, 1e-9);
    }
    // Without stay-down each of those rings starts with a retract, a rapid and a plunge.
    c.linking.stayDown = false;
    const std::vector<Move> retracting = movesOf(*c.run());
    std::size_t plunges = 0;
    std::size_t stillLinked = 0;
    for (std::size_t i = 0; i < retracting.size(); ++i) {
        stillLinked += retracting[i].role == MoveRole::Link ? 1 : 0;
        if (retracting[i].role == MoveRole::Plunge && retracting[i].z == -10.0) {
            ++plunges;
            EXPECT_EQ(retracting[i - 1].kind, MoveKind::Rapid);
            EXPECT_EQ(retracting[i - 1].z, 5.0);
            EXPECT_EQ(retracting[i].feed, 200.0);
        }
    }
    EXPECT_EQ(stillLinked, 1u);  // the helix's exit alone
    EXPECT_EQ(plunges, 2u);
}

/// One descent into the work: a run of helix or ramp moves, or a plunge that none follows.
struct Descent {
    double from = 0.0;                     ///< the height it starts at
    double to = 0.0;                       ///< the height it ends at
    MoveRole reachedBy = MoveRole::Rapid;  ///< the move that brought the tool to its start
    double reachedFrom = 0.0;              ///< that move's starting height
};

std::vector<Descent> descentsOf(const std::vector<Move>& moves)
{
    std::vector<Descent> out;
    for (std::size_t i = 2; i < moves.size(); ++i) {
        const MoveRole role = moves[i].role;
        const MoveRole before = moves[i - 1].role;
        const bool entryRun = role == MoveRole::Entry && before != MoveRole::Entry;
        const bool plunge =
            role == MoveRole::Plunge && (i + 1 == moves.size() || moves[i + 1].role != MoveRole::Entry);
        if (!entryRun && !plunge) {
            continue;
        }
        std::size_t last = i;
        while (entryRun && last + 1 < moves.size() && moves[last + 1].role == MoveRole::Entry) {
            ++last;
        }
        out.push_back({moves[i - 1].z, moves[last].z, before, moves[i - 2].z});
    }
    return out;
}

// Each level below the first is entered from just above the level the pocket has cleared, reached
// along a link through the cleared area, so that the descent runs through new material only and
// the tool does not leave the pocket between levels. How far above: never more than the feed
// height stands above the top, and at most a quarter millimetre.
TEST(Pocket, LevelsBelowTheFirstAreEnteredJustAboveTheLevelCleared)
{
    struct Case {
        EntryKind entry;
        double feedHeight;
        double gap;
    };
    for (const Case& k : {Case{EntryKind::Helix, 2.0, 0.25}, Case{EntryKind::Helix, 0.1, 0.1},
                          Case{EntryKind::Ramp, 0.0, 0.0}, Case{EntryKind::Plunge, 2.0, 0.25}}) {
        SCOPED_TRACE(static_cast<int>(k.entry));
        SCOPED_TRACE(k.feedHeight);
        PocketCase c;
        c.options.finishWalls = false;
        c.options.entry = k.entry;
        c.options.stepdown = 2.5;  // levels -2.5, -5, -7.5, -10
        c.heights.feedHeight = k.feedHeight;
        const auto result = c.run();
        ASSERT_TRUE(result.ok()) << result.error();
        const std::vector<Move> moves = movesOf(*result);

        const std::vector<Descent> descents = descentsOf(moves);
        ASSERT_EQ(descents.size(), 4u);  // one innermost ring
        EXPECT_DOUBLE_EQ(descents[0].from, k.entry == EntryKind::Plunge ? 5.0 : k.feedHeight);
        EXPECT_DOUBLE_EQ(descents[0].to, -2.5);
        for (int level = 1; level < 4; ++level) {
            const Descent& d = descents[static_cast<std::size_t>(level)];
            EXPECT_NEAR(d.from, -2.5 * level + k.gap, 1e-12) << "level " << level;
            EXPECT_DOUBLE_EQ(d.to, -2.5 * (level + 1));
            EXPECT_EQ(d.reachedBy, MoveRole::Link);
            EXPECT_NEAR(d.reachedFrom, -2.5 * level + k.gap, 1e-12);  // the link runs level
        }
        // From the first cut to the end of the last level the tool stays down in the pocket.
        const auto firstCut =
            std::find_if(moves.begin(), moves.end(), [](const Move& m) { return m.role == MoveRole::Cut; });
        const auto lastCut =
            std::find_if(moves.rbegin(), moves.rend(), [](const Move& m) { return m.role == MoveRole::Cut; });
        ASSERT_NE(firstCut, moves.end());
        for (auto move = firstCut; move != lastCut.base(); ++move) {
            EXPECT_LE(move->z, -2.5 + k.gap + 1e-12);
        }
        EXPECT_EQ(moves.back().z, 30.0);
    }
}

// Where no straight link through the cleared area reaches the next entry (here the other of two
// pockets), the tool goes over it at the retract height, but comes down only to just above the
// level cleared there: never from the feed height above the stock again.
TEST(Pocket, EntriesReachedOverTheWallsStillStartJustAboveTheLevelCleared)
{
    PocketCase c;
    c.options.boundaries = {rectangle(0, 0, 40, 20), rectangle(60, 0, 100, 20)};
    c.options.finishWalls = false;
    c.options.stepdown = 2.5;
    const auto result = c.run();
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Descent> descents = descentsOf(movesOf(*result));
    ASSERT_EQ(descents.size(), 8u);  // one innermost ring in each pocket, at each level
    for (std::size_t i = 0; i < descents.size(); ++i) {
        const int level = static_cast<int>(i / 2);
        const Descent& d = descents[i];
        EXPECT_EQ(d.reachedBy, MoveRole::Plunge) << i;
        EXPECT_EQ(d.reachedFrom, 5.0) << i;  // down from the retract height
        EXPECT_NEAR(d.from, level == 0 ? 2.0 : -2.5 * level + 0.25, 1e-12) << i;
        EXPECT_DOUBLE_EQ(d.to, -2.5 * (level + 1)) << i;
    }
}

TEST(Pocket, ConventionalMillingTurnsTheRingsClockwise)
{
    PocketCase c;
    c.options.finishWalls = false;
    c.options.climb = false;
    c.options.entry = EntryKind::Plunge;
    const std::vector<Move> moves = movesOf(*c.run());
    // The innermost ring's lap starts at a corner; its second point tells the direction.
    Ring lap;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut) {
            lap.push_back({move.x, move.y});
        }
        if (lap.size() == 4) {
            break;
        }
    }
    EXPECT_LT(ringArea(lap), 0.0);
}

TEST(Pocket, BadInputEndsWithTheStrategysMessages)
{
    struct Case {
        std::function<void(PocketCase&)> change;
        std::string message;
    };
    const std::vector<Case> cases{
        {[](PocketCase& c) { c.tool.diameter = 0; }, "The tool has no diameter."},
        {[](PocketCase& c) { c.options.boundaries.clear(); },
         "Pick the pocket to clear (a flat floor, or a closed region)."},
        {[](PocketCase& c) { c.options.stepover = 6.01; }, "The stepover is wider than the tool."},
        {[](PocketCase& c) { c.options.restDiameter = 6; },
         "Rest machining needs a smaller tool than the one before it."},
        {[](PocketCase& c) {
             c.tool = toolOf(12);
             c.options.restDiameter = 12;
         },
         "Rest machining needs a smaller tool than the one before it."},
        {[](PocketCase& c) {
             c.tool = toolOf(6);
             c.options.restDiameter = 6.00000000001;
         },
         "Rest machining needs a smaller tool than the one before it."},
        {[](PocketCase& c) {
             c.options.boundaries = {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}};
         },
         "The pocket is empty."},
        {[](PocketCase& c) { c.options.boundaries = {rectangle(0, 0, 40, 5)}; },
         "The tool is too big for the pocket (6.000000 mm)."},
        {[](PocketCase& c) { c.options.stepover = 1e-9; },
         "The pocket needs more than 10000 rings: use a bigger stepover."},
        {[](PocketCase& c) { c.options.stepdown = 1e-9; },
         "The stepdown is too small: the cut would need more than 10000 depth levels."},
    };
    for (const Case& bad : cases) {
        PocketCase c;
        bad.change(c);
        EXPECT_EQ(c.error(), bad.message);
    }
    PocketCase barely;
    barely.options.stepover = 6.0000000001;
    EXPECT_TRUE(barely.run().ok());
    // A ramp angle of 120° is used as 45°: a finite path.
    PocketCase steep;
    steep.linking.rampAngle = 120;
    EXPECT_TRUE(steep.run().ok());
}

TEST(RestMachining, CornersAfterABiggerToolAreCutPieceByPieceLevelByLevel)
{
    PocketCase c;
    c.options.boundaries = {rectangle(0, 0, 60, 40)};
    c.options.restDiameter = 12;
    c.options.stepdown = 5;
    const auto result = c.run();
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Move> moves = movesOf(*result);
    EXPECT_EQ(moves.front().z, 30.0);
    EXPECT_EQ(moves.back().z, 30.0);
    const std::vector<Point2> corners{{0, 0}, {60, 0}, {60, 40}, {0, 40}};
    std::vector<bool> cornerCut(4, false);
    for (const Move& move : moves) {
        if (move.role != MoveRole::Cut) {
            continue;
        }
        // Only near the corners, between 3 mm (r) and 9 mm (R + r) from the walls.
        double nearest = 1e9;
        for (std::size_t k = 0; k < 4; ++k) {
            const double d = std::hypot(move.x - corners[k].x, move.y - corners[k].y);
            nearest = std::min(nearest, d);
            cornerCut[k] = cornerCut[k] || d < 16;
        }
        EXPECT_LT(nearest, 16.0);
        EXPECT_GE(distanceToRing(rectangle(0, 0, 60, 40), {move.x, move.y}), 3.0 - 1e-9);
        EXPECT_LE(distanceToRing(rectangle(0, 0, 60, 40), {move.x, move.y}), 9.0 + 1e-9);
    }
    EXPECT_EQ(cornerCut, std::vector<bool>(4, true));
    // Each pass at both levels before the next: a plunge to -5, then to -10 at the same point.
    std::vector<Move> plunges;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Plunge) {
            plunges.push_back(move);
        }
    }
    ASSERT_EQ(plunges.size() % 2, 0u);
    for (std::size_t i = 0; i < plunges.size(); i += 2) {
        EXPECT_EQ(plunges[i].z, -5.0);
        EXPECT_EQ(plunges[i + 1].z, -10.0);
        EXPECT_EQ(plunges[i].x, plunges[i + 1].x);
        EXPECT_EQ(plunges[i].y, plunges[i + 1].y);
    }
}

TEST(RestMachining, NothingLeftOrNothingReachableIsSaid)
{
    PocketCase round;
    round.options.boundaries = {circle(0, 0, 25, 512)};
    round.options.restDiameter = 12;
    EXPECT_EQ(round.error(), "Nothing is left for this tool: a 12.00 mm tool reaches everywhere.");
    round.tool = toolOf(3);
    round.options.restDiameter = 6;
    EXPECT_EQ(round.error(), "Nothing is left for this tool: a 6.000 mm tool reaches everywhere.");

    PocketCase thick;
    thick.options.restDiameter = 12;
    thick.options.allowance = 7;
    EXPECT_EQ(thick.error(),
              "This tool can't reach what the bigger one left (it is no smaller where it matters).");
}

TEST(PocketRegions, InsideOrOnCountsEdgesAndParity)
{
    const RingList paths{rectangle(0, 0, 10, 10), rectangle(2, 2, 4, 4)};
    EXPECT_TRUE(insideOrOnRegion(paths, {5, 5}));
    EXPECT_FALSE(insideOrOnRegion(paths, {3, 3}));  // inside both
    EXPECT_TRUE(insideOrOnRegion(paths, {10, 5}));  // on an edge
    EXPECT_FALSE(insideOrOnRegion(paths, {2, 3}));  // on the inner edge: held by both
    EXPECT_FALSE(insideOrOnRegion({{{0, 0}, {10, 10}}}, {5, 5}));
    EXPECT_EQ(insideOrOnRegion(paths, std::vector<Point2>{{5, 5}, {11, 5}}),
              (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace cad::cam
