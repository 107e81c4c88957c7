// Contour: the offset loops, leads with cutter compensation, tabs, finishing passes, open chains,
// and the counts that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <utility>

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

/// Distance from `point` to the ring's edges, and whether the crossing test puts it inside.
std::pair<double, bool> ringDistance(const Ring& ring, Point2 point)
{
    double nearest = 1e300;
    bool inside = false;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point2 a = ring[i];
        const Point2 b = ring[(i + 1) % ring.size()];
        const double length2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double t =
            length2 > 0
                ? std::clamp(((point.x - a.x) * (b.x - a.x) + (point.y - a.y) * (b.y - a.y)) / length2, 0.0,
                             1.0)
                : 0.0;
        const double dx = point.x - a.x - t * (b.x - a.x);
        const double dy = point.y - a.y - t * (b.y - a.y);
        nearest = std::min(nearest, dx * dx + dy * dy);
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return {std::sqrt(nearest), inside};
}

/// The least room the tool's centre leaves to the material at any position of a feed move below
/// the top (0): negative when it stands in the material. Inside: the material is outside `loops[0]`
/// and inside the islands; outside: inside any loop.
double leastRoom(const Toolpath& path, const ContourOptions& options, double radius)
{
    double least = 1e300;
    for (const PlacedMove& placed : placedMoves(path, {0, 0, 30})) {
        if (placed.move.kind == MoveKind::Rapid) {
            continue;
        }
        for (const Point3& p : test::samples(placed, 0.2)) {
            if (p.z >= -1e-9) {
                continue;
            }
            const Point2 at{p.x, p.y};
            double room = 1e300;
            bool inMaterial = false;
            if (options.side == CutSide::Inside) {
                const auto [wall, inside] = ringDistance(options.loops[0], at);
                room = wall;
                inMaterial = !inside;
                for (const Ring& island : options.islands) {
                    const auto [distance, within] = ringDistance(island, at);
                    room = std::min(room, distance);
                    inMaterial = inMaterial || within;
                }
            } else {
                for (const Ring& loop : options.loops) {
                    const auto [distance, within] = ringDistance(loop, at);
                    room = std::min(room, distance);
                    inMaterial = inMaterial || within;
                }
            }
            least = std::min(least, (inMaterial ? -room : room) - radius);
        }
    }
    return least;
}

TEST(Contour, LeadsAndLinksKeepTheToolClearOfTheWallsAndIslands)
{
    // A 60 x 40 pocket cut inside, with and without an island 6 from its wall, and two blocks 12
    // or 6 apart cut outside (an 8 mm tool doesn't pass between the latter), with leads of every size, ramps,
    // finishing and spring passes: no position below the top comes nearer the material than the radius plus
    // the stock left.
    const Ring pocket = rectangle(10, 10, 70, 50);
    const Ring island = test::circle(20, 30, 4, 72);
    int shortened = 0;
    for (const bool climb : {true, false}) {
        for (const bool ramp : {false, true}) {
            for (const double leadRadius : {0.0, 2.0, 4.0, 15.0, 30.0}) {
                for (const double leadLength : {0.0, 5.0}) {
                    for (const int layout : {0, 1, 2, 3}) {
                        ContourOptions options = around(pocket);
                        options.side = CutSide::Inside;
                        if (layout == 1) {
                            options.islands = {island};
                        } else if (layout >= 2) {
                            const double gap = layout == 2 ? 12 : 6;
                            options.side = CutSide::Outside;
                            options.loops = {rectangle(0, 0, 30, 40), rectangle(30 + gap, 0, 60 + gap, 40)};
                        }
                        options.climb = climb;
                        options.rampEntry = ramp;
                        options.stepdown = 2.5;
                        options.allowance = 0.2;
                        options.finishStock = ramp ? 0.3 : 0.0;
                        options.springPass = true;
                        options.leadLength = leadLength;
                        Linking linking;
                        linking.leadRadius = leadRadius;
                        std::vector<std::string> notes;
                        const auto path = contour(toolOf(8), options, millingHeights(-5), kTestFeeds, linking,
                                                  0.005, &notes);
                        ASSERT_TRUE(path.ok()) << path.error();
                        SCOPED_TRACE(testing::Message()
                                     << "climb " << climb << " ramp " << ramp << " lead " << leadRadius << "/"
                                     << leadLength << " layout " << layout);
                        EXPECT_GE(leastRoom(*path, options, 4.0), 0.2 - 0.01);
                        shortened += !notes.empty();
                        for (const std::string& note : notes) {
                            EXPECT_EQ(
                                note.rfind(
                                    "A lead didn't fit beside the part and was shortened: lead radius ", 0),
                                0u)
                                << note;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(shortened, 0);  // the 30 mm leads don't fit whole in the 60 x 40 pocket
}

TEST(Contour, LeadsThatFitStartAtTheNearestVertex)
{
    // Round the outside of a block the leads fit at every corner: the loop starts at the corner
    // nearest the tool, as without the check.
    ContourOptions options = around(rectangle(10, 10, 50, 30));
    options.leadLength = 2;
    Linking linking;
    linking.leadRadius = 3;
    const auto path = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, linking, 0.005);
    ASSERT_TRUE(path.ok());
    std::vector<Move> arcs;
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Lead && move.kind != MoveKind::Line) {
            arcs.push_back(move);
        }
    }
    ASSERT_EQ(arcs.size(), 2u);
    // The offset loop's vertex nearest (0, 0) lies on the corner's round, 3 from (10, 10).
    EXPECT_NEAR(std::hypot(arcs[0].x - 10, arcs[0].y - 10), 3, 1e-3);
    EXPECT_LT(arcs[0].x, 10);
    EXPECT_LT(arcs[0].y, 10);
}

TEST(Contour, CompensationInTheControlIsRefusedWhereTheToolDoesntFit)
{
    // The control offsets the wall itself by its tool table's radius (3): a notch 4 wide, a
    // pocket's corner rounded by 2, or an island 4 from the wall can't be followed; a corner
    // rounded by 4 can.
    const Ring notch{{0, 0}, {60, 0}, {60, 40}, {24, 40}, {24, 36}, {20, 36}, {20, 40}, {0, 40}};
    Ring rounded;
    Ring wide;
    for (const auto& [ring, corner] : {std::pair{&rounded, 2.0}, std::pair{&wide, 4.0}}) {
        for (const auto& [cx, cy, from] : {std::tuple{40.0, 20.0, 0.0}, std::tuple{0.0, 20.0, 90.0},
                                           std::tuple{0.0, 0.0, 180.0}, std::tuple{40.0, 0.0, 270.0}}) {
            const double x = cx == 0 ? corner : cx - corner;
            const double y = cy == 0 ? corner : cy - corner;
            for (int k = 0; k <= 18; ++k) {
                const double a = (from + 5.0 * k) * std::numbers::pi / 180.0;
                ring->push_back({x + corner * std::cos(a), y + corner * std::sin(a)});
            }
        }
    }
    struct Case {
        const char* name;
        Ring loop;
        CutSide side;
        RingList islands;
        bool refused;
    };
    const Case cases[] = {
        {"notch", notch, CutSide::Outside, {}, true},
        {"corner rounded by 2", rounded, CutSide::Inside, {}, true},
        {"island near the wall",
         rectangle(0, 0, 40, 20),
         CutSide::Inside,
         {test::circle(6, 10, 2, 72)},
         true},
        {"corner rounded by 4", wide, CutSide::Inside, {}, false},
        {"island far from the wall",
         rectangle(0, 0, 40, 20),
         CutSide::Inside,
         {test::circle(20, 10, 2, 72)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContourOptions options = around(c.loop);
        options.side = c.side;
        options.islands = c.islands;
        options.compensation = CompensationMode::Control;
        const auto path = contour(toolOf(6), options, millingHeights(-3), kTestFeeds, Linking{}, 0.005);
        EXPECT_EQ(!path.ok(), c.refused);
        if (!path.ok()) {
            EXPECT_EQ(path.error().rfind("Compensation in the control can't follow the wall near (", 0), 0u)
                << path.error();
        }
    }
    // The same loops with the computer's compensation are cut.
    for (const Case& c : cases) {
        ContourOptions options = around(c.loop);
        options.side = c.side;
        options.islands = c.islands;
        EXPECT_TRUE(contour(toolOf(6), options, millingHeights(-3), kTestFeeds, Linking{}, 0.005).ok())
            << c.name;
    }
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
