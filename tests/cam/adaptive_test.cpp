// Adaptive clearing: the checks, the bore at the deepest point, one plan per area replayed at every
// level, the entry, and, measured by Shapely, cuts that stay off the walls, links through cleared
// space and discs that cover the area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <utility>

#include "core/cam/adaptive.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/toolpath_building.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/shapely_check.h"
#include "tests/support/program_folder.h"

namespace cad::cam {
namespace {

using test::circle;
using test::kTestFeeds;
using test::millingHeights;
using test::movesOf;
using test::placedMoves;
using test::rectangle;
using test::toolOf;

AdaptiveOptions areaOf(RingList boundaries)
{
    AdaptiveOptions options;
    options.boundaries = std::move(boundaries);
    return options;
}

TEST(Adaptive, ChecksAndTheirMessages)
{
    AdaptiveOptions options = areaOf({rectangle(0, 0, 40, 30)});
    options.optimalLoad = 5;
    EXPECT_TRUE(adaptive(toolOf(10), options, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).ok());
    options.optimalLoad = 5.01;
    EXPECT_EQ(adaptive(toolOf(10), options, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).error(),
              "The optimal load is more than half the tool's diameter.");
    options.optimalLoad = 0;
    EXPECT_EQ(adaptive(toolOf(50), options, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).error(),
              "The tool is too big for the area (50.000000 mm).");
    EXPECT_EQ(adaptive(toolOf(0), options, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).error(),
              "The tool has no diameter.");
    EXPECT_EQ(
        adaptive(toolOf(10), AdaptiveOptions{}, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).error(),
        "Pick the area to clear (a floor, a closed region or its outline).");
    options.optimalLoad = 1e-4;  // a whole 40 × 30 area at a tenth of a micron per step
    EXPECT_EQ(adaptive(toolOf(10), options, millingHeights(-4.0), kTestFeeds, Linking{}, 0.005).error(),
              "The optimal load is too small: clearing an area would need more than 5000 steps; raise "
              "optimal_load.");
}

TEST(Adaptive, RoundAreaStartsWithAHelixAtTheCentreAndEndsOnTheWall)
{
    AdaptiveOptions options = areaOf({circle(0, 0, 25, 720)});
    AdaptiveReport report;
    const auto path =
        adaptive(toolOf(10), options, millingHeights(-2), kTestFeeds, Linking{}, 0.005, &report);
    ASSERT_TRUE(path.ok()) << path.error();
    const auto placed = placedMoves(*path, {0, 0, 30});
    std::vector<test::PlacedMove> entries;
    std::vector<test::PlacedMove> cuts;
    for (const auto& step : placed) {
        (step.move.role == MoveRole::Entry ? entries : cuts).push_back(step);
    }
    std::erase_if(cuts, [](const test::PlacedMove& step) { return step.move.role != MoveRole::Cut; });
    ASSERT_FALSE(entries.empty());
    ASSERT_FALSE(cuts.empty());
    for (const auto& entry : entries) {
        EXPECT_NEAR(entry.move.cx, 0, 0.01);
        EXPECT_NEAR(entry.move.cy, 0, 0.01);
        EXPECT_NEAR(arcRadius(entry.start, entry.move), 2, 0.01);   // min(0.95 × 20, 0.4 × 5)
        EXPECT_EQ(entry.move.kind, MoveKind::CounterClockwiseArc);  // climb
    }
    // Down at 2 degrees from the feed height: tan(2°) × π × 2 mm per half turn, never steeper.
    EXPECT_EQ(entries.back().move.z, -2);
    EXPECT_NEAR(entries.back().move.x, 2, 0.01);
    // The bore clears radius 2 + 5 = 7; the first front lies 1.5 beyond it, 3.5 from the centre.
    EXPECT_NEAR(std::hypot(cuts.front().start.x, cuts.front().start.y), 3.5, 0.05);
    // The last pass runs along the wall, the tool's radius inside it.
    const Move& last = cuts.back().move;
    EXPECT_NEAR(std::hypot(last.x, last.y), 20, 0.01);
    EXPECT_GE(report.steps, 8);
    EXPECT_LE(report.steps, 14);

    // A helix of 0.15 is no more than 0.02 × D: a plunge at the start instead.
    Linking small;
    small.helixRadius = 0.15;
    const auto plunged = adaptive(toolOf(10), options, millingHeights(-2), kTestFeeds, small, 0.005);
    ASSERT_TRUE(plunged.ok());
    int plunges = 0;
    for (const Move& move : movesOf(*plunged)) {
        EXPECT_NE(move.role, MoveRole::Entry);
        plunges += move.role == MoveRole::Plunge && std::hypot(move.x, move.y) < 0.01;
    }
    EXPECT_EQ(plunges, 1);
    // A ramp angle past 45 degrees descends at 45, a helix that still goes down.
    Linking steep;
    steep.rampAngle = 120;
    const auto clamped = adaptive(toolOf(10), options, millingHeights(-2), kTestFeeds, steep, 0.005);
    ASSERT_TRUE(clamped.ok()) << clamped.error();
    double previous = 2;
    for (const auto& step : placedMoves(*clamped, {0, 0, 30})) {
        if (step.move.role == MoveRole::Entry) {
            EXPECT_LE(step.move.z, previous);
            EXPECT_GE(step.move.z, std::max(-2.0, previous - std::numbers::pi * 2 - 1e-9));
            previous = step.move.z;
        }
    }
    EXPECT_EQ(previous, -2);
}

TEST(Adaptive, EachAreaIsFinishedAtEveryLevelBeforeTheNext)
{
    AdaptiveOptions options = areaOf({rectangle(0, 0, 30, 30), rectangle(50, 0, 80, 30)});
    options.stepdown = 2;
    const auto path = adaptive(toolOf(10), options, millingHeights(-4), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    std::vector<std::pair<double, double>> helices;  // (centre x, level) of each entry, in order
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Entry && (move.z == -2 || move.z == -4)) {
            const std::pair<double, double> helix{std::round(move.cx), move.z};
            if (helices.empty() || helices.back() != helix) {
                helices.push_back(helix);
            }
        }
    }
    // In the region tree's order, one area at both levels, then the other.
    ASSERT_EQ(helices.size(), 4u);
    EXPECT_EQ(helices[0].second, -2);
    EXPECT_EQ(helices[1], (std::pair{helices[0].first, -4.0}));
    EXPECT_EQ(helices[2], (std::pair{80 - helices[0].first, -2.0}));
    EXPECT_EQ(helices[3], (std::pair{80 - helices[0].first, -4.0}));
}

TEST(Adaptive, AnAreaInsideAnIslandIsLeftWithANote)
{
    const AdaptiveOptions options =
        areaOf({rectangle(0, 0, 60, 60), rectangle(15, 15, 45, 45), rectangle(22, 22, 38, 38)});
    AdaptiveReport report;
    const auto path =
        adaptive(toolOf(10), options, millingHeights(-2), kTestFeeds, Linking{}, 0.005, &report);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(report.notes,
              std::vector<std::string>{
                  "An area inside an island isn't cleared: clear it with an operation of its own."});
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut) {
            EXPECT_FALSE(move.x > 16 && move.x < 44 && move.y > 16 && move.y < 44) << move.x << " " << move.y;
        }
    }
}

/// Runs adaptive_links.py on the steps of the first level; (samples checked, samples outside).
std::pair<int, int> linkCheck(const Toolpath& path, double radius, double level, double load, double margin)
{
    Json steps = Json::array();
    for (const auto& step : placedMoves(path, {0, 0, 30})) {
        const Move& move = step.move;
        if (move.kind == MoveKind::Rapid || move.z != level || step.start.z < level - 1e-9) {
            continue;
        }
        if (move.role == MoveRole::Link) {
            const double length = std::hypot(move.x - step.start.x, move.y - step.start.y);
            const int n = std::max(1, static_cast<int>(length / std::max(0.05, 0.5 * load)));
            Json samples = Json::array();
            for (int j = 1; j < n; ++j) {
                const double t = static_cast<double>(j) / n;
                samples.push_back(test::pointJson(step.start.x + t * (move.x - step.start.x),
                                                  step.start.y + t * (move.y - step.start.y)));
            }
            steps.push_back(Json{{"link", samples}});
        }
        Json sweep = Json::array();
        for (const Point3& p : test::samples(step, 0.1)) {
            sweep.push_back(test::pointJson(p.x, p.y));
        }
        steps.push_back(Json{{"sweep", sweep}});
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kcad-links-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << Json{{"radius", radius}, {"margin", margin}, {"steps", steps}}.dump();
    const std::string command = "/usr/bin/python3 " + cad::test::besideProgram(KCAD_CAM_TEST_SCRIPTS) +
                                "/adaptive_links.py '" + file.string() + "'";
    std::pair<int, int> answer{-1, -1};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "links %d %d", &answer.first, &answer.second) != 2) {
            ADD_FAILURE() << "adaptive_links.py gave no answer";
        }
        ::pclose(pipe);
    }
    std::filesystem::remove(file);
    return answer;
}

TEST(Adaptive, ShapelyFindsCutsOffTheWallsLinksInClearedSpaceAndTheAreaCovered)
{
    // A rounded 60 × 40 pocket (corners of radius 6, wider than the tool) with a round island.
    const RingList outline = roundOffset({rectangle(6, 6, 54, 34)}, 6, 0.001);
    RingList boundaries = outline;
    boundaries.push_back(circle(30, 20, 6, 180));
    AdaptiveOptions options = areaOf(boundaries);
    options.allowance = 0.5;
    options.stepdown = 2;
    const double radius = 4;
    const auto path = adaptive(toolOf(8), options, millingHeights(-2), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    Json cuts = Json::array();
    Json swept = Json::array();
    for (const auto& step : placedMoves(*path, {0, 0, 30})) {
        if (step.move.kind == MoveKind::Rapid || step.move.z > -2 + 1e-9) {
            continue;
        }
        Json polyline = Json::array();
        for (const Point3& p : test::samples(step, 0.05)) {
            polyline.push_back(test::pointJson(p.x, p.y));
            if (step.move.role == MoveRole::Cut) {
                cuts.push_back(test::pointJson(p.x, p.y));
            }
        }
        swept.push_back(polyline);
    }
    const Json cases = Json::array({Json{{"region", test::ringsJson(boundaries)},
                                         {"shrink", 0.5 + radius - 0.01},
                                         {"points", {{"cuts", cuts}}}},
                                    Json{{"region", test::ringsJson(boundaries)},
                                         {"shrink", 0.5 + 0.005},  // the path tolerance
                                         {"cover", {{"radius", radius}, {"paths", swept}}}}});
    const auto answers = test::measure(cases);
    ASSERT_EQ(answers.count("0 cuts"), 1u);
    EXPECT_EQ(answers.at("0 cuts").second, 0);  // no cut point outside offset(U, -r) by more than 0.01
    ASSERT_EQ(answers.count("1 uncovered"), 1u);
    EXPECT_LT(answers.at("1 uncovered").first, 0.05);
    // Links at the cutting feed never engage more than the load beyond what was cut before them.
    const auto [checked, outside] = linkCheck(*path, radius, -2, 1.2, 1.2 + 0.01);
    EXPECT_GT(checked, 10);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace cad::cam
