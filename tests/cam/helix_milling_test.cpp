// Boring and thread milling: helices of half-turn arcs, ring radii inside holes and around
// bosses, directions, feeds corrected for the arc, leads, and refusals of unbounded counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/cam/helix_milling.h"
#include "core/cam/toolpath_building.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/material_support.h"

namespace cad::cam {
namespace {

using test::movesOf;
using test::toolOf;

TEST(HelixArcs, HalfTurnArcsEndingExactlyAfterTheTurns)
{
    Toolpath path;
    Move start;
    start.x = 15;
    start.y = 5;
    start.z = 0;
    path.emplace_back(start);
    helixArcs(path, 10, 5, 1.25, -4.0, true, 300, MoveRole::Entry);
    const std::vector<Move> moves = movesOf(path);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_NEAR(moves[1].x, 5, 1e-12);
    EXPECT_NEAR(moves[1].z, -2, 1e-12);
    EXPECT_NEAR(moves[2].x, 15, 1e-12);
    EXPECT_NEAR(moves[2].z, -4, 1e-12);
    EXPECT_NEAR(moves[3].x, 10, 1e-12);
    EXPECT_NEAR(moves[3].y, 10, 1e-12);
    EXPECT_NEAR(moves[3].z, -5, 1e-12);  // the last arc changes z by a quarter of a turn's change
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(moves[i].kind, MoveKind::CounterClockwiseArc);
        EXPECT_EQ(moves[i].cx, 10.0);
        EXPECT_EQ(moves[i].cz, moves[i].z);
        EXPECT_EQ(moves[i].feed, 300.0);
        EXPECT_EQ(moves[i].role, MoveRole::Entry);
    }
    // No turns, no arcs (an arc back to its start would read as a full turn).
    helixArcs(path, 10, 5, 0.0, -4.0, true, 300, MoveRole::Entry);
    EXPECT_EQ(path.size(), 4u);
    // Clockwise from an empty path starts at the origin.
    Toolpath fresh;
    helixArcs(fresh, 5, 0, 1, 0, false, 1, MoveRole::Cut);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(std::get<Move>(fresh[0]).kind, MoveKind::ClockwiseArc);
    EXPECT_NEAR(std::get<Move>(fresh[1]).x, 0, 1e-12);
}

struct BoreCase {
    Tool tool = toolOf(6.0, "6 mm end mill");
    BoreOptions options;
    Heights heights;
    Feeds feeds{1000, 200, 300, 400, 500};
    Linking linking;

    BoreCase()
    {
        heights.clearance = 20;
        heights.retract = 5;
        heights.feedHeight = 2;
        heights.top = 0;
        options.holes = {{0, 0, 10, 0, -10}};
    }

    Result<Toolpath> run() const { return bore(tool, options, heights, feeds, linking, 0.005); }

    /// The radius of each ring: where each plunge goes down.
    std::vector<double> rings() const
    {
        const auto path = run();
        EXPECT_TRUE(path.ok()) << path.error();
        std::vector<double> out;
        for (const Move& move : movesOf(*path)) {
            if (move.role == MoveRole::Plunge) {
                out.push_back(std::hypot(move.x, move.y));
            }
        }
        return out;
    }
};

TEST(Bore, HolesFromTheMiddleOutBossesFromTheOutsideIn)
{
    BoreCase hole;
    const std::vector<double> rings = hole.rings();
    ASSERT_EQ(rings.size(), 3u);
    EXPECT_NEAR(rings[0], 2.2, 1e-12);
    EXPECT_NEAR(rings[1], 4.6, 1e-12);
    EXPECT_NEAR(rings[2], 7.0, 1e-12);

    BoreCase boss;
    boss.options.outside = true;
    boss.options.passes = 3;
    boss.options.stepover = 2;
    const std::vector<double> bossRings = boss.rings();
    EXPECT_EQ(bossRings, (std::vector<double>{17, 15, 13}));
    for (const Move& move : movesOf(*boss.run())) {
        EXPECT_NE(move.kind, MoveKind::CounterClockwiseArc);  // climbing around a boss: clockwise
        if (move.role == MoveRole::Lead) {
            EXPECT_EQ(move.z, -10.0);  // leaves outward at the bottom
        }
    }

    BoreCase small;
    small.options.holes = {{0, 0, 3, 0, -10}};
    EXPECT_EQ(small.run().error(),
              "A 6.0000 mm hole is too small for 6 mm end mill: drill it, or use a smaller tool.");
    EXPECT_EQ(BoreCase{}.run().ok(), true);
    BoreCase none;
    none.options.holes.clear();
    EXPECT_EQ(none.run().error(), "Pick the holes (or bosses) to bore.");
}

TEST(Bore, EachRingHelixesDownFromAboveTheHoleAndCirclesAtTheBottom)
{
    BoreCase c;
    c.options.holes = {{0, 0, 5, -5, -15}};  // a 10 mm hole whose top is 5 below the operation's
    const std::vector<Move> moves = movesOf(*c.run());
    // Opened at the clearance over the ring's start, the tool comes straight down to it.
    EXPECT_EQ(moves.front(), rapidMove(2, 0, 20));
    EXPECT_EQ(moves[1], rapidMove(2, 0, 5));
    const auto plunge =
        std::find_if(moves.begin(), moves.end(), [](const Move& m) { return m.role == MoveRole::Plunge; });
    ASSERT_NE(plunge, moves.end());
    EXPECT_EQ(plunge->z, -3.0);          // 2 above the hole's own top
    EXPECT_NEAR(plunge->x, 2.0, 1e-12);  // P = 5 - 3 = 2, a single ring
    EXPECT_EQ(plunge->feed, 200.0);
    // Pitch from the 2° ramp angle: tan 2° 2π 2 = 0.439 per turn; feeds corrected by R / (R + t).
    const double pitch = std::tan(2 * std::numbers::pi / 180) * 2 * std::numbers::pi * 2;
    const Move firstArc = *(plunge + 1);
    EXPECT_EQ(firstArc.kind, MoveKind::CounterClockwiseArc);
    EXPECT_NEAR(plunge->z - firstArc.z, pitch / 2, 1e-12);
    EXPECT_NEAR(firstArc.feed, 300.0 * 2 / 5, 1e-12);
    std::vector<Move> circle;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut) {
            circle.push_back(move);
        }
    }
    ASSERT_EQ(circle.size(), 2u);
    EXPECT_EQ(circle[0].z, -15.0);
    EXPECT_EQ(circle[1].z, -15.0);
    EXPECT_NEAR(circle[0].feed, 1000.0 * 2 / 5, 1e-12);
    const auto lead =
        std::find_if(moves.begin(), moves.end(), [](const Move& m) { return m.role == MoveRole::Lead; });
    EXPECT_EQ(lead->x, 0.0);
    EXPECT_EQ(lead->z, -15.0);
    EXPECT_EQ(moves.back(), rapidMove(0, 0, 20));

    // A spring pass circles the last ring once more.
    c.options.springPass = true;
    std::size_t cuts = 0;
    for (const Move& move : movesOf(*c.run())) {
        cuts += move.role == MoveRole::Cut ? 1 : 0;
    }
    EXPECT_EQ(cuts, 4u);
}

TEST(Bore, UnboundedCountsAreRefused)
{
    BoreCase pitch;
    pitch.options.pitch = 1e-9;
    EXPECT_EQ(pitch.run().error(), "The pitch is too small: a hole would need more than 10000 helix turns.");
    BoreCase passes;
    passes.options.outside = true;
    passes.options.passes = 1000000000;
    EXPECT_EQ(passes.run().error(), "There are too many passes: at most 10000.");
    BoreCase stepover;
    stepover.options.stepover = 1e-9;
    EXPECT_EQ(stepover.run().error(), "The stepover is too small: a hole would need more than 10000 rings.");
    BoreCase steep;
    steep.linking.rampAngle = 120;  // taken as 45°
    EXPECT_TRUE(steep.run().ok());
}

struct ThreadCase {
    Tool tool = toolOf(6.0, "6 mm thread mill");
    ThreadMillOptions options;
    Heights heights;
    Feeds feeds{1000, 200, 300, 400, 500};

    ThreadCase()
    {
        heights.clearance = 20;
        heights.retract = 5;
        options.pitch = 1.5;
        options.passes = 2;
        options.holes = {{0, 0, 4.188 + 1.0825 * 1.5 / 2, 0, -12}};
    }

    Result<Toolpath> run() const { return threadMill(tool, options, heights, feeds, 0.005); }
};

TEST(ThreadMill, RadialPassesReachTheFullDepthOnTheLast)
{
    ThreadCase c;
    const auto path = c.run();
    ASSERT_TRUE(path.ok()) << path.error();
    const std::vector<Move> moves = movesOf(*path);
    const double r = c.options.holes[0].radius;
    std::vector<Move> leadIns;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        if (moves[i].role == MoveRole::Lead && moves[i - 1].role == MoveRole::Plunge) {
            leadIns.push_back(moves[i]);
        }
    }
    ASSERT_EQ(leadIns.size(), 2u);
    EXPECT_NEAR(leadIns[0].x, r - 0.405975 - 3, 1e-9);  // depth 0.5413 x 1.5 = 0.81195
    EXPECT_NEAR(leadIns[1].x, r - 3, 1e-9);
    // Right hand, climbing inside: counter-clockwise from the bottom up, one turn per pitch.
    EXPECT_EQ(leadIns[0].z, -12.0);
    EXPECT_EQ(leadIns[0].kind, MoveKind::CounterClockwiseArc);
    EXPECT_NEAR(leadIns[0].cx, (r - 0.405975 - 3) / 2, 1e-9);
    std::size_t arcs = 0;
    double top = -1e9;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut) {
            EXPECT_EQ(move.kind, MoveKind::CounterClockwiseArc);
            top = std::max(top, move.z);
            ++arcs;
        }
    }
    EXPECT_EQ(arcs, 2u * 16u);  // 8 turns of two half arcs, twice
    EXPECT_NEAR(top, 0.0, 1e-12);

    // Left hand descends from the top.
    c.options.rightHand = false;
    const std::vector<Move> left = movesOf(*c.run());
    const auto firstCut =
        std::find_if(left.begin(), left.end(), [](const Move& m) { return m.role == MoveRole::Cut; });
    EXPECT_NEAR(firstCut->z, -0.75, 1e-12);
}

TEST(ThreadMill, MessagesAndRefusals)
{
    ThreadCase c;
    c.options.pitch = 0;
    EXPECT_EQ(c.run().error(), "Give the thread's pitch (the tool has none).");
    c.tool.threadPitch = 1.5;
    EXPECT_TRUE(c.run().ok());
    ThreadCase tiny;
    tiny.options.holes = {{0, 0, 2.5, 0, -10}};
    EXPECT_EQ(tiny.run().error(), "6 mm thread mill is too big for a 5.0000 mm thread.");
    ThreadCase flat;
    flat.options.holes = {{0, 0, 5, -3, -3}};
    EXPECT_EQ(flat.run().error(), "A thread's top isn't above its bottom.");
    ThreadCase none;
    none.options.holes.clear();
    EXPECT_EQ(none.run().error(), "Pick the holes (or bosses) to thread.");
    ThreadCase pitch;
    pitch.options.pitch = 1e-9;
    EXPECT_EQ(pitch.run().error(),
              "The pitch is too small: a thread would need more than 10000 helix turns.");
    ThreadCase passes;
    passes.options.passes = 1000000000;
    EXPECT_EQ(passes.run().error(), "There are too many passes: at most 10000.");
}

// ---- Entries and links come down over the stock left, not into it -----------------------------

/// A plate with its top at 0 over [-40, 40] x [-20, 20], the holes given cut through it; a wall 10
/// high across it at |x| < 4 when `wall`; the stock left as the part, with a column 10 high over
/// the hole at the origin when `column` (a pocket went round it).
MaterialBefore plateWith(const std::vector<HelixHole>& holes, bool wall, bool column)
{
    const auto part = [holes, wall](double x, double y) {
        for (const HelixHole& hole : holes) {
            if (std::hypot(x - hole.x, y - hole.y) < hole.radius) {
                return test::kNoPart;
            }
        }
        return wall && std::abs(x) < 4 ? 10.0 : 0.0;
    };
    const auto stock = [part, column](double x, double y) {
        return column && std::hypot(x, y) < 10 ? 10.0 : std::max(0.0, part(x, y));
    };
    return test::handMadeMaterial(-40, -20, 40, 20, 0.2, part, stock);
}

TEST(Bore, HelicesStartAboveTheStockLeftOverTheHoleAndRapidsStayAboveIt)
{
    BoreCase c;  // a 20 mm hole under a column of stock 10 high: the retract plane lies inside it
    const MaterialBefore material = plateWith(c.options.holes, false, true);
    const auto path = bore(c.tool, c.options, c.heights, c.feeds, c.linking, 0.005, &material);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(test::rapidIntoMaterial(*path, material, 3), "");
    // Each ring's helix starts 2 above the column (the feed height over the top), reached by a feed
    // from 5 above it.
    const std::vector<Move> moves = movesOf(*path);
    int helices = 0;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        if (moves[i].role == MoveRole::Entry && moves[i - 1].role != MoveRole::Entry) {
            ++helices;
            EXPECT_NEAR(moves[i - 1].z, 12, 1e-9);
            EXPECT_EQ(moves[i - 1].role, MoveRole::Plunge);
        }
        if (moves[i].kind == MoveKind::Rapid && moves[i].z < moves[i - 1].z) {
            EXPECT_GE(moves[i].z, 15 - 1e-9);
        }
    }
    EXPECT_EQ(helices, 3);
    // Without stock over the hole the toolpath is the one made without the material.
    const MaterialBefore cleared = plateWith(c.options.holes, false, false);
    EXPECT_EQ(*bore(c.tool, c.options, c.heights, c.feeds, c.linking, 0.005, &cleared), *c.run());
}

TEST(Bore, LinksBetweenHolesPassOverAWallBetweenThem)
{
    // Two holes each side of a wall 10 high: the retract plane, 5 above the holes' tops, runs
    // through it.
    BoreCase bores;
    bores.options.holes = {{-20, 0, 5, 0, -10}, {20, 0, 5, 0, -10}};
    ThreadCase threads;
    threads.options.holes = {{-20, 0, 5, 0, -10}, {20, 0, 5, 0, -10}};
    const MaterialBefore material = plateWith(bores.options.holes, true, false);
    const struct {
        const char* name;
        Result<Toolpath> path;
    } cases[] = {
        {"bore",
         bore(bores.tool, bores.options, bores.heights, bores.feeds, bores.linking, 0.005, &material)},
        {"thread",
         threadMill(threads.tool, threads.options, threads.heights, threads.feeds, 0.005, &material)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.path.ok()) << c.name << ": " << c.path.error();
        EXPECT_EQ(test::rapidIntoMaterial(*c.path, material, 3), "") << c.name;
        double highestAcross = 0;
        for (const test::PlacedMove& placed : test::placedMoves(*c.path, {-20, 0, 20})) {
            if (placed.start.x < -4 && placed.move.x > 4) {
                highestAcross = std::max(highestAcross, std::min(placed.start.z, placed.move.z));
            }
        }
        EXPECT_NEAR(highestAcross, 15, 1e-9) << c.name;  // 5 over the wall
    }
}

}  // namespace
}  // namespace cad::cam
