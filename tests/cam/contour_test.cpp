// Contour: the offset loops, leads with cutter compensation, tabs, finishing passes, open chains,
// and the counts that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "core/cam/contour.h"
#include "core/cam/ring_geometry.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

using test::kTestFeeds;
using test::millingHeights;
using test::movesOf;
using test::PlacedMove;
using test::placedMoves;
using test::rectangle;
using test::toolOf;

ContourOptions around(const Ring& loop)
{
    ContourOptions options;
    options.loops = {loop};
    return options;
}

TEST(Contour, CompensationInTheControlRunsOnTheWallWithCodesOnTheLeadLines)
{
    for (const bool climb : {true, false}) {
        ContourOptions options = around(rectangle(0, 0, 40, 20));
        options.compensation = CompensationMode::Control;
        options.climb = climb;
        const auto path = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
        ASSERT_TRUE(path.ok()) << path.error();
        std::vector<PlacedMove> leads;
        for (const auto& step : placedMoves(*path, {0, 0, 30})) {
            if (step.move.role == MoveRole::Cut) {
                const double x = step.move.x;
                const double y = step.move.y;
                EXPECT_NEAR(std::min({std::abs(x), std::abs(x - 40), std::abs(y), std::abs(y - 20)}), 0,
                            1e-6);
            }
            if (step.move.role == MoveRole::Lead) {
                leads.push_back(step);
            }
        }
        ASSERT_EQ(leads.size(), 2u);
        for (const PlacedMove& lead : leads) {
            EXPECT_NEAR(moveLength(lead.start, lead.move), 3.3, 1e-9);
        }
        EXPECT_EQ(leads[0].move.compensation, climb ? Compensation::Left : Compensation::Right);
        EXPECT_EQ(leads[1].move.compensation, Compensation::Cancel);
        // The lead starts outside the wall: climb milling an outside loop runs clockwise, wall on the right.
        const Point2 start{leads[0].start.x, leads[0].start.y};
        EXPECT_FALSE(containsPoint(rectangle(0, 0, 40, 20), start));
    }
}

TEST(Contour, WearCompensationOffsetsTheRadiusAndKeepsTheCodes)
{
    ContourOptions options = around(rectangle(0, 0, 40, 20));
    options.compensation = CompensationMode::Wear;
    const auto path = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    double lowestY = 1e9;
    int coded = 0;
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut) {
            lowestY = std::min(lowestY, move.y);
        }
        coded += move.compensation != Compensation::None;
    }
    EXPECT_NEAR(lowestY, -3, 1e-3);
    EXPECT_EQ(coded, 2);
    // An open chain alone gives no codes: the flag needs loops.
    ContourOptions chain;
    chain.chains = {{{0, 0}, {10, 0}}};
    chain.compensation = CompensationMode::Control;
    const auto open = contour(toolOf(6), chain, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(open.ok());
    for (const Move& move : movesOf(*open)) {
        EXPECT_EQ(move.compensation, Compensation::None);
    }
}

TEST(Contour, TabsSpanTheToolPlusTheirWidthAtEvenSharesOfTheLap)
{
    // A straight lap of 130 mm along x.
    const Polyline lap{{0, 0}, {50, 0}, {130, 0}};
    const std::vector<TabPiece> pieces = splitForTabs(lap, -6, -4.5, 4, 11);
    ASSERT_EQ(pieces.size(), 9u);
    for (int k = 0; k < 4; ++k) {
        const TabPiece& tab = pieces[static_cast<std::size_t>(2 * k + 1)];
        EXPECT_EQ(tab.z, -4.5);
        EXPECT_NEAR(tab.points.front().x, 130 * (k + 0.5) / 4 - 5.5, 1e-9);
        EXPECT_NEAR(tab.points.back().x, 130 * (k + 0.5) / 4 + 5.5, 1e-9);
        EXPECT_EQ(pieces[static_cast<std::size_t>(2 * k)].z, -6);
    }
    EXPECT_EQ(pieces.back().points.back(), (Point2{130, 0}));
    EXPECT_EQ(splitForTabs(lap, -4, -4.5, 4, 11).size(), 1u);  // not below the tab top: no tabs
    EXPECT_EQ(splitForTabs(lap, -6, -4.5, 0, 11).size(), 1u);
    // A lap starting inside a tab starts at the tab's height.
    const std::vector<TabPiece> wide = splitForTabs(lap, -6, -4.5, 1, 140);
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide.front().z, -4.5);
}

/// The steps up onto flat tabs at each cutting level.
std::map<double, int> tabSteps(const Toolpath& path)
{
    std::map<double, int> out;
    const auto moves = movesOf(path);
    for (std::size_t k = 1; k < moves.size(); ++k) {
        if (moves[k].role == MoveRole::Retract) {
            ++out[moves[k - 1].z];
        }
    }
    return out;
}

TEST(Contour, TabsOnlyBelowTheTabTopAndCountedBySpacing)
{
    ContourOptions options = around(rectangle(0, 0, 40, 20));
    options.tabs = 4;
    options.stepdown = 2;
    const auto path = contour(toolOf(6), options, millingHeights(-6.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(tabSteps(*path), (std::map<double, int>{{-6.0, 4}}));  // levels -2, -4, -6; tab top -4.5
    // The path's tabs, 11 mm long, sit 1.5 mm above the bottom.
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut) {
            EXPECT_TRUE(move.z == -2 || move.z == -4 || move.z == -6 || move.z == -4.5) << move.z;
        }
    }
    // On the line itself, a 32.5 mm square is a 130 mm lap: a tab every 40 mm makes 3.
    ContourOptions spaced = around(rectangle(0, 0, 32.5, 32.5));
    spaced.side = CutSide::On;
    spaced.tabSpacing = 40;
    const auto three = contour(toolOf(6), spaced, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(tabSteps(*three), (std::map<double, int>{{-3.0, 3}}));
    spaced.loops = {rectangle(0, 0, 2.5, 2.5)};
    const auto one = contour(toolOf(6), spaced, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(one.ok());
    // One tab, longer than the 10 mm lap: the whole lap at the tab top, one step up onto it.
    EXPECT_EQ(tabSteps(*one), (std::map<double, int>{{-3.0, 1}}));
}

TEST(Contour, FinishingPassesTakeTheStockAtFullDepthAfterRoughing)
{
    ContourOptions options = around(rectangle(0, 0, 40, 20));
    options.finishStock = 0.5;
    options.finishPasses = 2;
    options.allowance = 0.1;
    options.stepdown = 3;
    const auto path = contour(toolOf(6), options, millingHeights(-6.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    std::vector<double> bottoms;
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut && move.kind == MoveKind::Line && move.z == -6) {
            const double stock = distanceToRing(rectangle(0, 0, 40, 20), {move.x, move.y}) - 3;
            if (bottoms.empty() || std::abs(bottoms.back() - stock) > 1e-3) {
                bottoms.push_back(stock);
            }
        }
    }
    ASSERT_EQ(bottoms.size(), 3u);
    EXPECT_NEAR(bottoms[0], 0.6, 1e-3);
    EXPECT_NEAR(bottoms[1], 0.35, 1e-3);
    EXPECT_NEAR(bottoms[2], 0.1, 1e-3);
}

TEST(Contour, LeadArcsMeetTheWallTangentially)
{
    ContourOptions options = around(rectangle(0, 0, 40, 20));
    Linking linking;
    linking.leadRadius = 2;
    const auto path = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, linking, 0.005);
    ASSERT_TRUE(path.ok());
    std::vector<PlacedMove> arcs;
    for (const auto& step : placedMoves(*path, {0, 0, 30})) {
        if (step.move.role == MoveRole::Lead) {
            arcs.push_back(step);
        }
    }
    ASSERT_EQ(arcs.size(), 2u);
    for (const PlacedMove& arc : arcs) {
        EXPECT_EQ(arc.move.kind, MoveKind::CounterClockwiseArc);
        EXPECT_NEAR(arcRadius(arc.start, arc.move), 2, 1e-9);
        EXPECT_NEAR(std::abs(arcSweep(arc.start, arc.move)), std::numbers::pi / 2, 1e-9);
    }
    // "on" takes no leads at all.
    options.side = CutSide::On;
    linking.leadRadius = 3;
    options.leadLength = 5;
    const auto on = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, linking, 0.005);
    ASSERT_TRUE(on.ok());
    for (const Move& move : movesOf(*on)) {
        EXPECT_NE(move.role, MoveRole::Lead);
    }
}

TEST(Contour, OpenChainRunsForwardThenBack)
{
    ContourOptions options;
    options.chains = {{{0, 0}, {10, 0}, {10, 10}}};
    options.stepdown = 2;
    const auto path = contour(toolOf(6), options, millingHeights(-4), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok());
    std::vector<Move> cuts;
    std::vector<Move> plunges;
    for (const Move& move : movesOf(*path)) {
        (move.role == MoveRole::Cut ? cuts : plunges).push_back(move);
    }
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_EQ(cuts[1], (Move{MoveKind::Line, MoveRole::Cut, 10, 10, -2, 0, 0, 0, 1000}));
    EXPECT_EQ(cuts[3], (Move{MoveKind::Line, MoveRole::Cut, 0, 0, -4, 0, 0, 0, 1000}));
}

TEST(Contour, RampsNeverDescendOntoLevelsWithTabs)
{
    ContourOptions options = around(rectangle(0, 0, 40, 20));
    options.rampEntry = true;
    options.stepdown = 2;
    options.tabs = 2;
    const auto path = contour(toolOf(6), options, millingHeights(-6.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok());
    std::set<double> rampedTo;
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Entry) {
            rampedTo.insert(std::round(move.z * 1e6) / 1e6);
        }
    }
    EXPECT_GT(*rampedTo.begin(), -4 - 1e-9);  // ramps down to -2 and -4, the tab level -6 is plunged
    EXPECT_TRUE(rampedTo.count(-4));
}

TEST(Contour, RefusesEmptyInputAndUnboundedCounts)
{
    struct Case {
        ContourOptions options;
        const char* message;
    };
    ContourOptions manyTabs = around(rectangle(0, 0, 40, 20));
    manyTabs.tabs = 1000000000;
    ContourOptions tightTabs = around(rectangle(0, 0, 40, 20));
    tightTabs.tabSpacing = 1e-9;
    ContourOptions manyPasses = around(rectangle(0, 0, 40, 20));
    manyPasses.finishStock = 0.5;
    manyPasses.finishPasses = 1000000000;
    const Case cases[] = {
        {ContourOptions{}, "Pick the edges or faces to contour."},
        {manyTabs, "Too many tabs: set tabs to 10000 or fewer."},
        {tightTabs,
         "The tab spacing is too small: a loop would need more than 10000 tabs; raise tab_spacing."},
        {manyPasses, "Too many finishing passes: set finish_passes to 10000 or fewer."},
    };
    for (const Case& c : cases) {
        const auto path = contour(toolOf(6), c.options, millingHeights(-6.0), kTestFeeds, Linking{}, 0.005);
        ASSERT_FALSE(path.ok()) << c.message;
        EXPECT_EQ(path.error(), c.message);
    }
    EXPECT_EQ(
        contour(toolOf(0), around(rectangle(0, 0, 1, 1)), millingHeights(-6.0), kTestFeeds, Linking{}, 0.005)
            .error(),
        "The tool has no diameter.");
}

}  // namespace
}  // namespace cad::cam
