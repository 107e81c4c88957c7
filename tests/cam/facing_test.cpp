// Facing: the spiral's rounded rings and middle pass, the parallel patterns' passes, the checks,
// and the stock's outline covered by the tool's discs as Shapely measures it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/cam/facing.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/shapely_check.h"

namespace cad::cam {
namespace {

using test::kTestFeeds;
using test::millingHeights;
using test::placedMoves;
using test::rectangle;
using test::toolOf;

FacingOptions stockOf(double width, double height, FacingPattern pattern)
{
    FacingOptions options;
    options.boundary = {rectangle(0, 0, width, height)};
    options.pattern = pattern;
    return options;
}

std::vector<Move> cutsOf(const Toolpath& path)
{
    std::vector<Move> out;
    for (const Move& move : test::movesOf(path)) {
        if (move.role == MoveRole::Cut) {
            out.push_back(move);
        }
    }
    return out;
}

TEST(Facing, SpiralRingsAreRoundedByHalfTheStepoverAndEndWithTheMiddlePass)
{
    const auto path =
        facing(toolOf(50), stockOf(100, 50, FacingPattern::Spiral), millingHeights(-1.0), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    const auto placed = placedMoves(*path, {0, 0, 30});
    // The outline grown by the radius (25 mm): the first lap runs 25 mm outside the stock.
    ASSERT_GE(placed.size(), 3u);
    EXPECT_EQ(placed[1].move.role, MoveRole::Rapid);
    EXPECT_NEAR(std::hypot(placed[1].move.x, placed[1].move.y), 25, 0.01);  // lower left, on the corner's arc
    EXPECT_LT(placed[1].move.x, 0);
    EXPECT_LT(placed[1].move.y, 0);
    int arcs = 0;
    for (const auto& step : placed) {
        if (step.move.role == MoveRole::Cut && step.move.kind != MoveKind::Line) {
            ++arcs;
            EXPECT_GE(arcRadius(step.start, step.move), 17.5 - 0.01);
        }
    }
    EXPECT_GE(arcs, 4);
    // 150 × 100 grown area, stepover 35: one lap, then the pass along the middle (y = 25) of the
    // innermost sharp ring, 115 mm long.
    const std::vector<Move> cuts = cutsOf(*path);
    const Move& middle = cuts.back();
    const Move& from = cuts[cuts.size() - 2];
    EXPECT_EQ(middle.kind, MoveKind::Line);
    EXPECT_NEAR(middle.y, 25, 0.1);  // along the farthest vertices of a thin spine: tilted a little
    EXPECT_NEAR(from.y, 25, 0.1);
    EXPECT_NEAR(std::abs(middle.x - from.x), 115, 0.05);
    // Closed by a rapid to the clearance over the last move.
    EXPECT_EQ(test::movesOf(*path).back(), rapidMove(middle.x, middle.y, 30));
}

// The spiral is sampled every 0.25 mm, about 1500 mm of it here: the sides of its laps, on which
// the samples lie within a few ten-thousandths of a straight line, are single moves rather than
// chains of 0.25 mm ones (there were about 4700 moves, 2 of them longer than 1 mm).
TEST(Facing, SpiralSidesAreSingleMovesNotChainsOfShortOnes)
{
    const auto path =
        facing(toolOf(6), stockOf(100, 50, FacingPattern::Spiral), millingHeights(-1.0), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    int cuts = 0;
    int sides = 0;
    double length = 0;
    for (const auto& step : placedMoves(*path, {0, 0, 30})) {
        if (step.move.role != MoveRole::Cut) {
            continue;
        }
        ++cuts;
        if (step.move.kind == MoveKind::Line) {
            const double along = std::hypot(step.move.x - step.start.x, step.move.y - step.start.y);
            sides += along > 20 ? 1 : 0;
            length += along;
        }
    }
    EXPECT_GT(length, 1000);
    EXPECT_LT(cuts, 800);
    EXPECT_GE(sides, 16);  // the long sides of every lap, most short sides too
}

TEST(Facing, ChecksComeFirst)
{
    struct Case {
        double diameter;
        FacingOptions options;
        const char* message;  ///< empty when the toolpath is made
    };
    FacingOptions wide = stockOf(100, 50, FacingPattern::Spiral);
    wide.stepover = 12.0001;
    FacingOptions justFits = wide;
    justFits.stepover = 12.0000000005;
    FacingOptions tinyZigzag = stockOf(100, 50, FacingPattern::Zigzag);
    tinyZigzag.stepover = 1e-9;
    FacingOptions tinyOneWay = tinyZigzag;
    tinyOneWay.pattern = FacingPattern::OneWay;
    FacingOptions tinySpiral = stockOf(2000, 2000, FacingPattern::Spiral);
    tinySpiral.stepover = 0.01;
    FacingOptions none;
    FacingOptions flat = stockOf(100, 0, FacingPattern::Zigzag);
    flat.pastEdge = 0;
    const Case cases[] = {
        {0, wide, "The tool has no diameter."},
        {12, none, "Facing needs the area to face (the stock's outline)."},
        {12, wide, "The stepover is wider than the tool."},
        {12, justFits, ""},
        {12, flat, "The area to face is empty."},
        {12, tinyZigzag,
         "The stepover is too small: facing would need more than 10000 passes; raise the stepover."},
        {12, tinyOneWay,
         "The stepover is too small: facing would need more than 10000 passes; raise the stepover."},
        {12, tinySpiral,
         "The stepover is too small: the spiral would need more than 10000 rings; raise the stepover."},
    };
    for (const Case& c : cases) {
        const auto path = facing(toolOf(c.diameter), c.options, millingHeights(-1.0), kTestFeeds, 0.005);
        if (*c.message == '\0') {
            EXPECT_TRUE(path.ok()) << path.error();
        } else {
            ASSERT_FALSE(path.ok()) << c.message;
            EXPECT_EQ(path.error(), c.message);
        }
    }
}

TEST(Facing, ZigzagAlongYStartsOnTheStockEdgeAndLinksAtDepth)
{
    FacingOptions options = stockOf(100, 50, FacingPattern::Zigzag);
    options.angle = 90;
    const auto path = facing(toolOf(12), options, millingHeights(-2), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    const std::vector<Move> moves = test::movesOf(*path);
    // Opening rapid over the first pass, then the retract-height rapid and the plunge.
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[1].role, MoveRole::Rapid);
    EXPECT_EQ(moves[2].role, MoveRole::Plunge);
    EXPECT_NEAR(moves[2].x, 100, 1e-3);  // v = -x: the lowest v is the right edge, one radius in
    EXPECT_NEAR(moves[2].y, -6, 1e-3);   // the pass runs up along y from the grown area's bottom
    EXPECT_NEAR(moves[3].y, 56, 1e-3);
    double lowestX = 1e9;
    int links = 0;
    int plunges = 0;
    for (const Move& move : moves) {
        if (move.role == MoveRole::Cut) {
            lowestX = std::min(lowestX, move.x);
            EXPECT_NEAR(move.x, moves[&move - moves.data() - 1].x, 1e-9);  // passes run along y
        }
        links += move.role == MoveRole::Link;
        plunges += move.role == MoveRole::Plunge;
        if (move.role == MoveRole::Link) {
            EXPECT_EQ(move.feed, 1000);
        }
    }
    EXPECT_GE(lowestX, -6 - 1e-3);  // never beyond the grown area's highest v
    EXPECT_LE(lowestX, 0 + 1e-3);
    EXPECT_EQ(plunges, 1);  // one level, entered once
    EXPECT_GT(links, 10);
}

TEST(Facing, OneWayCutsAgainstTheAngleWhenClimbingAndRetractsBetweenPasses)
{
    for (const bool climb : {true, false}) {
        FacingOptions options = stockOf(100, 50, FacingPattern::OneWay);
        options.climb = climb;
        const auto path = facing(toolOf(12), options, millingHeights(-1.0), kTestFeeds, 0.005);
        ASSERT_TRUE(path.ok()) << path.error();
        const auto placed = placedMoves(*path, {0, 0, 30});
        int cuts = 0;
        int plunges = 0;
        for (const auto& step : placed) {
            if (step.move.role == MoveRole::Cut) {
                ++cuts;
                EXPECT_EQ(step.move.x < step.start.x, climb);
            }
            plunges += step.move.role == MoveRole::Plunge;
        }
        EXPECT_EQ(cuts, plunges);
        EXPECT_EQ(cuts, 7);  // ceil(50 / 8.4) + 1 passes
    }
}

TEST(Facing, TwoLevelsRepeatTheSamePolyline)
{
    FacingOptions options = stockOf(60, 40, FacingPattern::Spiral);
    options.stepdown = 1;
    const auto path = facing(toolOf(12), options, millingHeights(-2), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    std::vector<Move> first;
    std::vector<Move> second;
    for (const Move& move : cutsOf(*path)) {
        (move.z == -1 ? first : second).push_back(move);
    }
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        EXPECT_NEAR(first[k].x, second[k].x, 1e-12);
        EXPECT_NEAR(first[k].y, second[k].y, 1e-12);
        EXPECT_EQ(second[k].z, -2);
    }
}

TEST(Facing, FromCenterStartsWithTheMiddlePassAndWindsOutClockwiseWhenClimbing)
{
    FacingOptions options = stockOf(100, 60, FacingPattern::Spiral);
    options.fromCenter = true;
    const auto path = facing(toolOf(12), options, millingHeights(-1.0), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    const auto placed = placedMoves(*path, {0, 0, 30});
    Ring walked;
    for (const auto& step : placed) {
        if (step.move.role == MoveRole::Cut) {
            walked.push_back({step.move.x, step.move.y});
        }
    }
    EXPECT_LT(ringArea(walked), -1000.0);  // clockwise overall
    const std::vector<Move> cuts = cutsOf(*path);
    EXPECT_EQ(cuts.front().kind, MoveKind::Line);
    EXPECT_NEAR(cuts.front().y, 30, 0.01);  // the middle pass first, along the stock's long axis
}

TEST(Facing, ToolDiscsCoverTheStockInEveryPattern)
{
    Json cases = Json::array();
    for (const FacingPattern pattern :
         {FacingPattern::Spiral, FacingPattern::Zigzag, FacingPattern::OneWay}) {
        FacingOptions options = stockOf(100, 50, pattern);
        options.angle = 30;
        const auto path = facing(toolOf(12), options, millingHeights(-1.0), kTestFeeds, 0.005);
        ASSERT_TRUE(path.ok()) << path.error();
        Json cuts = Json::array();
        for (const auto& step : placedMoves(*path, {0, 0, 30})) {
            if (step.move.role != MoveRole::Cut) {
                continue;
            }
            Json polyline = Json::array();
            for (const Point3& p : test::samples(step, 0.05)) {
                polyline.push_back(test::pointJson(p.x, p.y));
            }
            cuts.push_back(polyline);
        }
        cases.push_back(Json{{"region", test::ringsJson(options.boundary)},
                             {"cover", {{"radius", 6.0}, {"paths", cuts}}}});
    }
    const auto answers = test::measure(cases);
    for (int k = 0; k < 3; ++k) {
        const std::string key = std::to_string(k) + " cover";
        ASSERT_EQ(answers.count(key), 1u) << key;
        EXPECT_LT(5000 - answers.at(key).first, 0.01) << "pattern " << k;
    }
}

}  // namespace
}  // namespace cad::cam
