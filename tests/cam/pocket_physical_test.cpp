// Pockets checked physically by an independent reader (Shapely, through Debian's Python): the area
// the tool's discs sweep on the floor, and how near the tool centre comes to the walls, on a
// rectangle and on twenty seeded regions with islands.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numbers>
#include <random>

#include "core/base/json.h"
#include "core/cam/pocket.h"
#include "core/cam/polygon_clipping.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/shapely_check.h"

namespace cad::cam {
namespace {

using test::measure;
using test::placedMoves;
using test::pointJson;
using test::rectangle;
using test::ringsJson;
using test::samples;
using test::toolOf;

Heights pocketHeights()
{
    Heights heights;
    heights.clearance = 30;
    heights.retract = 5;
    heights.feedHeight = 2;
    heights.top = 0;
    heights.bottom = -10;
    return heights;
}

TEST(PocketPhysical, FloorCutsCoverTheRectangleButItsCornersAndStayThreeInside)
{
    PocketOptions options;
    options.boundaries = {rectangle(0, 0, 40, 20)};
    options.floorAllowance = 0.5;
    options.stepdown = 3;
    const auto path =
        pocket(toolOf(6), options, pocketHeights(), Feeds{1000, 200, 300, 400, 500}, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    Json floor = Json::array();
    Json cuts = Json::array();
    for (const auto& placed : placedMoves(*path, {0, 0, 30})) {
        if (placed.move.kind == MoveKind::Rapid) {
            continue;
        }
        Json polyline = Json::array();
        for (const Point3& p : samples(placed, 0.05)) {
            polyline.push_back(pointJson(p.x, p.y));
            cuts.push_back(pointJson(p.x, p.y));
        }
        if (placed.start.z <= -9.5 + 1e-9 && placed.move.z <= -9.5 + 1e-9) {
            floor.push_back(polyline);
        }
    }
    const Json cases = Json::array({Json{{"region", ringsJson(options.boundaries)},
                                         {"cover", {{"radius", 3.0}, {"paths", floor}}},
                                         {"points", {{"cuts", cuts}}}}});
    const auto answers = measure(cases);
    ASSERT_EQ(answers.count("0 cover"), 1u);
    EXPECT_NEAR(answers.at("0 cover").first, 800 - 4 * 9 * (1 - std::numbers::pi / 4), 0.05);
    EXPECT_GE(answers.at("0 cuts").first, 3.0 - 0.01);
    EXPECT_EQ(answers.at("0 cuts").second, 0);
}

/// A star-shaped outline with up to three round islands that neither touch it nor each other.
RingList seededRegion(std::mt19937& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int corners = 8 + static_cast<int>(unit(random) * 9);
    Ring outline;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * std::numbers::pi * (i + 0.4 * unit(random)) / corners;
        const double radius = 35 + 25 * unit(random);
        outline.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    RingList boundaries{outline};
    std::vector<std::tuple<double, double, double>> islands;
    const int wanted = 1 + static_cast<int>(unit(random) * 3);
    for (int attempt = 0; attempt < 50 && static_cast<int>(islands.size()) < wanted; ++attempt) {
        const double x = -20 + 40 * unit(random);
        const double y = -20 + 40 * unit(random);
        const double radius = 3 + 5 * unit(random);
        bool apart = true;
        for (const auto& [ox, oy, orad] : islands) {
            apart = apart && std::hypot(x - ox, y - oy) > radius + orad + 2;
        }
        if (apart) {
            islands.emplace_back(x, y, radius);
            boundaries.push_back(test::circle(x, y, radius, 24 + static_cast<int>(unit(random) * 40)));
        }
    }
    return boundaries;
}

TEST(PocketPhysical, SeededRegionsWithIslandsKeepTheToolOffTheWalls)
{
    Json cases = Json::array();
    std::vector<double> linkClearance;
    std::vector<double> roughClearance;
    std::vector<double> wallClearance;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        PocketOptions options;
        options.boundaries = seededRegion(random);
        const double diameter = std::vector<double>{3, 4, 6, 8}[static_cast<std::size_t>(unit(random) * 4)];
        options.allowance = unit(random);
        options.stepover = (0.3 + 0.6 * unit(random)) * diameter;
        options.entry = static_cast<EntryKind>(static_cast<int>(unit(random) * 3));
        options.climb = unit(random) < 0.7;
        options.floorAllowance = 0.5;
        options.stepdown = 2.5;
        Linking linking;
        linking.stayDown = unit(random) < 0.8;
        Heights heights = pocketHeights();
        heights.bottom = -6;
        const auto path =
            pocket(toolOf(diameter), options, heights, Feeds{1000, 200, 300, 400, 500}, linking, 0.005);
        ASSERT_TRUE(path.ok()) << "seed " << seed << ": " << path.error();
        Json rough = Json::array();
        Json links = Json::array();
        Json walls = Json::array();
        for (const auto& placed : placedMoves(*path, {0, 0, 30})) {
            const Move& move = placed.move;
            if (move.kind == MoveKind::Rapid) {
                continue;
            }
            if (move.z <= heights.bottom + 1e-9) {
                if (move.role == MoveRole::Cut) {
                    walls.push_back(pointJson(move.x, move.y));
                }
                continue;
            }
            rough.push_back(pointJson(move.x, move.y));
            if (move.role == MoveRole::Link) {
                // The link check's own samples: trunc(2 × length) steps, both ends included.
                const double length = std::hypot(move.x - placed.start.x, move.y - placed.start.y);
                const int steps = std::max(1, static_cast<int>(2 * length));
                for (int k = 0; k <= steps; ++k) {
                    const double t = static_cast<double>(k) / steps;
                    links.push_back(pointJson(placed.start.x + t * (move.x - placed.start.x),
                                              placed.start.y + t * (move.y - placed.start.y)));
                }
            }
        }
        cases.push_back(Json{{"region", ringsJson(uniteRings(options.boundaries, FillRule::EvenOdd))},
                             {"points", {{"rough", rough}, {"links", links}, {"walls", walls}}}});
        // Links are checked against the walls with 0.001 mm to spare. Round offsets are chords of
        // their arcs, no deeper than the path tolerance: where the bands round two islands meet, a
        // ring's corner lies on such chords, up to that much nearer each island than the offset.
        linkClearance.push_back(diameter / 2 + options.allowance - 0.001);
        roughClearance.push_back(diameter / 2 + options.allowance - 0.005 - 0.001);
        wallClearance.push_back(diameter / 2 - 0.005 - 0.001);
    }
    const auto answers = measure(cases);
    for (std::size_t i = 0; i < roughClearance.size(); ++i) {
        const std::string index = std::to_string(i);
        ASSERT_EQ(answers.count(index + " rough"), 1u) << index;
        EXPECT_GE(answers.at(index + " rough").first, roughClearance[i]) << "seed " << i + 1;
        EXPECT_EQ(answers.at(index + " rough").second, 0) << "seed " << i + 1;
        EXPECT_GE(answers.at(index + " links").first, linkClearance[i]) << "seed " << i + 1;
        EXPECT_GE(answers.at(index + " walls").first, wallClearance[i]) << "seed " << i + 1;
        EXPECT_EQ(answers.at(index + " walls").second, 0) << "seed " << i + 1;
    }
}

/// A 80 x 60 pocket with a round boss 16 across and a 10 x 40 island, as the layouts below place
/// them (centres relative to the pocket's).
struct IslandPair {
    const char* what;
    Point2 boss;
    Point2 island;
    bool upright;  ///< the island's long side along Y
};

TEST(PocketPhysical, NoFeedMoveCrossesAnIslandBesideAnother)
{
    const IslandPair layouts[] = {
        // Every corner of the outer ring is hidden from the helix by the boss or the island: the
        // helix goes where it can leave along a clear line.
        {"helix with no clear exit", {10, 0}, {-26, 0}, true},
        // The wall lap round the island starts at its corner, where the lead away from the
        // island's centre runs into the boss.
        {"lead into the neighbour", {-24.264, 17.836}, {14.043, -0.605}, false},
    };
    Json cases = Json::array();
    for (const IslandPair& layout : layouts) {
        const double w = layout.upright ? 5 : 20;
        const double h = layout.upright ? 20 : 5;
        Ring boss = test::circle(layout.boss.x, layout.boss.y, 8, 180);
        Ring island =
            rectangle(layout.island.x - w, layout.island.y - h, layout.island.x + w, layout.island.y + h);
        std::reverse(boss.begin(), boss.end());
        std::reverse(island.begin(), island.end());
        PocketOptions options;
        options.boundaries = {rectangle(-40, -30, 40, 30), boss, island};
        options.stepdown = 2;
        Heights heights = pocketHeights();
        heights.bottom = -12;
        const auto path =
            pocket(toolOf(6), options, heights, Feeds{1000, 200, 300, 400, 500}, Linking{}, 0.005);
        ASSERT_TRUE(path.ok()) << layout.what << ": " << path.error();
        Json cuts = Json::array();
        for (const auto& placed : placedMoves(*path, {0, 0, 30})) {
            if (placed.move.kind == MoveKind::Rapid || std::max(placed.start.z, placed.move.z) > -1e-9) {
                continue;
            }
            for (const Point3& p : samples(placed, 0.5)) {
                cuts.push_back(pointJson(p.x, p.y));
            }
        }
        cases.push_back(Json{{"region", ringsJson(options.boundaries)}, {"points", {{"cuts", cuts}}}});
    }
    const auto answers = measure(cases);
    for (std::size_t i = 0; i < std::size(layouts); ++i) {
        const std::string index = std::to_string(i);
        ASSERT_EQ(answers.count(index + " cuts"), 1u) << layouts[i].what;
        // Ring corners may lie on their arcs' chords, up to the path tolerance nearer a wall.
        EXPECT_GE(answers.at(index + " cuts").first, 3.0 - 0.005 - 0.001) << layouts[i].what;
        EXPECT_EQ(answers.at(index + " cuts").second, 0) << layouts[i].what;
    }
}

}  // namespace
}  // namespace cad::cam
