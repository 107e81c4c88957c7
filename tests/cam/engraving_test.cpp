// Chamfer, trace and V-carve: the depths the tool's cone sets, their checks, and how they enter
// and link their passes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "core/cam/engraving.h"
#include "core/cam/ring_geometry.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

using test::kTestFeeds;
using test::millingHeights;
using test::movesOf;
using test::rectangle;

Tool pointed(double diameter, double tipAngle, double tipDiameter, const char* description = "V-bit")
{
    Tool tool = test::toolOf(diameter, description);
    tool.tipAngle = tipAngle;
    tool.tipDiameter = tipDiameter;
    return tool;
}

double lowest(const Toolpath& path)
{
    double z = 1e9;
    for (const Move& move : movesOf(path)) {
        z = std::min(z, move.z);
    }
    return z;
}

TEST(Chamfer, DepthAndOffsetFollowTheCone)
{
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 40, 20)};
    options.chamferWidth = 0.5;
    options.tipOffset = 0.2;
    const auto path = chamfer(pointed(12, 90, 0, "Chamfer mill"), options, millingHeights(-1.0), kTestFeeds,
                              Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_NEAR(lowest(*path), -0.7, 1e-12);
    // The allowance is 0.2 - 6 = -5.8: the tool's centre runs 0.2 outside the edge.
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut && move.kind == MoveKind::Line) {
            EXPECT_NEAR(distanceToRing(rectangle(0, 0, 40, 20), {move.x, move.y}), 0.2, 1e-3);
        }
    }
    // A face with a hole: the hole is chamfered from within, in a second run between its own rapids.
    options.innerLoops = {rectangle(10, 5, 30, 15)};
    const auto both =
        chamfer(pointed(12, 90, 0), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(both.ok());
    int atClearance = 0;
    bool insideHole = false;
    for (const Move& move : movesOf(*both)) {
        atClearance += move.kind == MoveKind::Rapid && move.z == 30;
        insideHole = insideHole || (move.role == MoveRole::Cut && move.x > 10 && move.x < 30 && move.y > 5 &&
                                    move.y < 15 && std::abs(move.y - 5.2) < 1e-3);
    }
    EXPECT_EQ(atClearance, 4);
    EXPECT_TRUE(insideHole);
}

TEST(Chamfer, TrenchesTheToolCannotCutAreRefused)
{
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 40, 20)};
    options.chamferWidth = 6;
    EXPECT_EQ(chamfer(pointed(12, 90, 0, "Chamfer mill"), options, millingHeights(-1.0), kTestFeeds,
                      Linking{}, 0.005)
                  .error(),
              "A 6.000 mm chamfer is wider than Chamfer mill can cut at that tip offset; use a smaller "
              "chamfer or a "
              "bigger tool.");
    options.chamferWidth = 0.5;
    EXPECT_EQ(chamfer(test::toolOf(6, "6 mm flat end mill"), options, millingHeights(-1.0), kTestFeeds,
                      Linking{}, 0.005)
                  .error(),
              "6 mm flat end mill has no point angle: chamfer with a chamfer mill, spot drill or V-bit.");
    options.chamferWidth = 0;
    EXPECT_EQ(
        chamfer(pointed(12, 90, 0), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005).error(),
        "The chamfer width must be greater than zero.");
    options.chamferWidth = 0.5;
    options.loops.clear();
    EXPECT_EQ(
        chamfer(pointed(12, 90, 0), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005).error(),
        "Pick the edges to chamfer.");
}

TEST(Trace, LineWidthSetsTheDepthOfAPointedTool)
{
    TraceOptions options;
    options.chains = {{{0, 0}, {20, 0}}};
    options.lineWidth = 1;
    const auto path = trace(pointed(6, 60, 0.2), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_NEAR(lowest(*path), -0.4 / std::tan(30 * std::numbers::pi / 180), 1e-9);
    EXPECT_NEAR(lowest(*path), -0.6928, 1e-4);
    struct Case {
        Tool tool;
        double width;
        const char* message;
    };
    const Case cases[] = {
        {pointed(6, 60, 0.2), 0.1, "The line is no wider than the tool's tip: nothing to cut."},
        {pointed(6, 60, 0.2), 7, "The line is wider than V-bit."},
        {test::toolOf(6), 1,
         "A line width needs a pointed tool (a V-bit or engraver); set the bottom instead."},
    };
    for (const Case& c : cases) {
        options.lineWidth = c.width;
        EXPECT_EQ(trace(c.tool, options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005).error(),
                  c.message);
    }
    options.lineWidth = 0;  // a flat end mill follows the curve to the bottom
    EXPECT_TRUE(trace(test::toolOf(6), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005).ok());
    EXPECT_EQ(
        trace(test::toolOf(6), TraceOptions{}, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005).error(),
        "Pick the curves to follow.");
}

TEST(Trace, OpenCurveRunsBackAndForthOverLevels)
{
    TraceOptions options;
    options.chains = {{{0, 0}, {20, 0}}};
    options.ramp = false;
    options.stepdown = 0.5;
    const auto path = trace(test::toolOf(3), options, millingHeights(-1.0), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(path.ok());
    std::vector<Move> cuts;
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Cut || move.role == MoveRole::Plunge) {
            cuts.push_back(move);
        }
    }
    ASSERT_EQ(cuts.size(), 4u);
    EXPECT_EQ(cuts[1].x, 20);
    EXPECT_EQ(cuts[2].role, MoveRole::Plunge);  // at the curve's end
    EXPECT_EQ(cuts[2].x, 20);
    EXPECT_EQ(cuts[3].x, 0);
    EXPECT_EQ(cuts[3].z, -1);
}

TEST(Trace, RampOnAShortCurveGoesBackAndForthAndAnEndlessOneIsRefused)
{
    TraceOptions options;
    options.chains = {{{0, 0}, {2, 0}}};
    Linking linking;
    linking.rampAngle = 5;  // run = 1 / tan 5° ≈ 11.4 mm: about six lengths of the curve
    const auto path = trace(test::toolOf(3), options, millingHeights(-1.0), kTestFeeds, linking, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    int turns = 0;
    double previous = 2;  // from the feed height
    for (const Move& move : movesOf(*path)) {
        if (move.role == MoveRole::Entry) {
            EXPECT_LE(move.z, previous + 1e-12);
            previous = move.z;
            ++turns;
        }
    }
    EXPECT_GE(turns, 5);
    EXPECT_NEAR(previous, -1, 1e-12);
    options.chains = {{{0, 0}, {1e-4, 0}}};
    linking.rampAngle = 0.5;
    EXPECT_EQ(
        trace(test::toolOf(3), options, millingHeights(-5), kTestFeeds, linking, 0.005).error(),
        "The curve is too short to ramp along: the ramp would run back and forth more than 10000 times; "
        "raise ramp_angle or set ramp off.");
}

/// The distinct depths below the top of the cutting moves, rounded to 1e-6 mm.
std::set<double> cutDepths(const Toolpath& path)
{
    std::set<double> out;
    for (const Move& move : movesOf(path)) {
        if (move.role == MoveRole::Cut) {
            out.insert(std::round(-move.z * 1e6) / 1e6);
        }
    }
    return out;
}

TEST(VCarve, RingsFollowTheConeToTheStrokesMiddle)
{
    VCarveOptions options;
    options.boundaries = {rectangle(0, 0, 20, 2)};
    options.stepover = 0.1;
    const auto path = vcarve(pointed(6, 90, 0), options, millingHeights(-1.0), kTestFeeds, 0.005);
    ASSERT_TRUE(path.ok()) << path.error();
    const std::set<double> depths = cutDepths(*path);
    ASSERT_EQ(depths.size(), 10u);  // offsets 0.001, 0.101, ..., 0.901
    EXPECT_NEAR(*depths.begin(), 0.001, 1e-9);
    EXPECT_NEAR(*depths.rbegin(), 0.901, 1e-9);
    options.maxDepth = 0.5;
    const std::set<double> flat =
        cutDepths(*vcarve(pointed(6, 90, 0), options, millingHeights(-1.0), kTestFeeds, 0.005));
    EXPECT_NEAR(*flat.rbegin(), 0.5, 1e-12);
    // Stepover 0 with a 6 mm bit: min(0.3, 0.25) apart.
    options.stepover = 0;
    options.maxDepth = 0;
    const std::set<double> spaced =
        cutDepths(*vcarve(pointed(6, 90, 0), options, millingHeights(-1.0), kTestFeeds, 0.005));
    EXPECT_EQ(spaced, (std::set<double>{0.001, 0.251, 0.501, 0.751}));
    const auto moves = movesOf(*path);
    // Opened at the clearance straight over the first ring's start, the corner nearest the work
    // zero, and closed straight up from the last move.
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves.front(), (Move{MoveKind::Rapid, MoveRole::Rapid, 0.001, 0.001, 30}));
    EXPECT_EQ(moves[1].x, 0.001);
    EXPECT_EQ(moves[1].y, 0.001);
    EXPECT_EQ(moves.back().kind, MoveKind::Rapid);
    EXPECT_EQ(moves.back().x, moves[moves.size() - 2].x);
    EXPECT_EQ(moves.back().y, moves[moves.size() - 2].y);
    EXPECT_EQ(moves.back().z, 30);
    int links = 0;
    for (const Move& move : moves) {
        links += move.role == MoveRole::Link;
    }
    EXPECT_EQ(links, 9);  // every ring after the first is near the one before
}

TEST(VCarve, Refusals)
{
    VCarveOptions options;
    options.boundaries = {rectangle(0, 0, 20, 1.5)};
    EXPECT_EQ(vcarve(pointed(6, 90, 2), options, millingHeights(-1.0), kTestFeeds, 0.005).error(),
              "The region is too thin for this bit's tip.");
    EXPECT_EQ(vcarve(test::toolOf(6, "Flat"), options, millingHeights(-1.0), kTestFeeds, 0.005).error(),
              "Flat isn't a V-bit: V-carving needs a pointed tool.");
    options.boundaries = {rectangle(0, 0, 40, 40)};
    EXPECT_EQ(vcarve(pointed(6, 90, 0, "Small V"), options, millingHeights(-1.0), kTestFeeds, 0.005).error(),
              "The region is wider than Small V can carve; set a smaller maximum depth (flat bottoms) or use "
              "a bigger "
              "bit.");
    options.stepover = 1e-7;
    options.maxDepth = 1;
    EXPECT_EQ(vcarve(pointed(60, 90, 0), options, millingHeights(-1.0), kTestFeeds, 0.005).error(),
              "The spacing is too small: carving would need more than 100000 ring sets; raise the stepover.");
    EXPECT_EQ(vcarve(pointed(6, 90, 0), VCarveOptions{}, millingHeights(-1.0), kTestFeeds, 0.005).error(),
              "Pick the region to carve (lettering, a sketch region or a flat face).");
}

}  // namespace
}  // namespace cad::cam
