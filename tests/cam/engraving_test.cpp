// Chamfer, trace and V-carve: the depths the tool's cone sets, their checks, and how they enter
// and link their passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/cam/engraving.h"
#include "core/cam/ring_geometry.h"
#include "tests/cam/cam_toolpath_support.h"
#include "tests/cam/material_support.h"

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

// ---- A chamfer's tool keeps off the part beyond its own band -----------------------------------

/// A 10 mm chamfer mill of 90 degrees with a sharp point: the cone's radius at a height h above the
/// tip is h, up to the tool's radius of 5 mm.
Tool chamferMill()
{
    return pointed(10, 90, 0, "Chamfer mill");
}

/// How far the cone of `chamferMill` standing with its tip at `tip` over the axis reaches into
/// material that stands from `low` to `high` at `distance` mm from the axis, measured across: 0
/// when it doesn't reach it.
double coneInto(double distance, double tip, double low, double high)
{
    if (distance >= 5.0) {
        return 0.0;
    }
    // The cone at the material's top (or bottom, when that is above the tip) has this radius.
    const double reach = std::min(5.0, std::max(0.0, high - tip));
    return high > tip && high > low && reach > distance ? reach - distance : 0.0;
}

/// The cutting positions of a toolpath (feeds and arcs), every 0.05 mm.
std::vector<Point3> cuttingPositions(const Toolpath& path)
{
    std::vector<Point3> out;
    for (const test::PlacedMove& placed : test::placedMoves(path, {0, 0, 30})) {
        if (placed.move.kind != MoveKind::Rapid) {
            for (const Point3& p : test::samples(placed, 0.05)) {
                out.push_back(p);
            }
        }
    }
    return out;
}

/// The distance from (x, y) to the box [x0, x1] × [y0, y1] (0 inside).
double toBox(double x, double y, double x0, double y0, double x1, double y1)
{
    return std::hypot(std::max({0.0, x0 - x, x - x1}), std::max({0.0, y0 - y, y - y1}));
}

/// The number in a note after `lead`.
double numberAfter(const std::string& note, const std::string& lead)
{
    return note.rfind(lead, 0) == 0 ? std::stod(note.substr(lead.size())) : -1.0;
}

const std::string kLeftOut = "The chamfer leaves out ";

TEST(Chamfer, TheToolKeepsOffABossRisingBesideTheEdge)
{
    // A plate 60 x 40 with its top at 0, a boss 16 across standing 10 high 1 mm in from its front
    // edge. Beside the boss the tool's body would cut it: that stretch of the edge is left out.
    const double bx = 30;
    const double by = 9;
    const MaterialBefore material = test::handMadeMaterial(
        -10, -10, 70, 50, 0.1,
        [&](double x, double y) {
            if (std::hypot(x - bx, y - by) <= 8) {
                return 10.0;
            }
            return x >= 0 && x <= 60 && y >= 0 && y <= 40 ? 0.0 : test::kNoPart;
        },
        [&](double x, double y) { return std::hypot(x - bx, y - by) <= 8 ? 10.0 : 0.0; });
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 60, 40)};
    options.chamferWidth = 1;
    std::vector<std::string> notes;
    const auto path =
        chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005, &material, &notes);
    ASSERT_TRUE(path.ok()) << path.error();
    double along = 0;
    for (const Point3& p : cuttingPositions(*path)) {
        // The boss: a cylinder from the plate's top (0) to 10.
        const double toBoss = std::max(0.0, std::hypot(p.x - bx, p.y - by) - 8);
        ASSERT_EQ(coneInto(toBoss, p.z, 0, 10), 0.0) << p.x << ", " << p.y << ", " << p.z;
        // The plate: the cone reaches no more than the chamfer's width in from its edges.
        ASSERT_LE(coneInto(toBox(p.x, p.y, 0, 0, 60, 40), p.z, -50, 0), 1 + 1e-3) << p.x << ", " << p.y;
        along += std::abs(p.z + 1.2) < 1e-9 ? 0.05 : 0.0;
    }
    // Along y = -0.2 the tool's body reaches the boss while its axis is within
    // sqrt(13² - 9.2²) = 9.18 mm of x = 30: 18.4 mm left out, the rest of the 200 mm cut.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(numberAfter(notes[0], kLeftOut), 18.4, 0.6) << notes[0];
    EXPECT_EQ(notes[0].substr(notes[0].find(" mm")),
              " mm along the edges, where the tool would cut the part beside them.");
    EXPECT_GT(along, 178);
    EXPECT_EQ(test::rapidIntoMaterial(*path, material, 5), "");
}

TEST(Chamfer, ATipThatWouldReachALowerNeighbourLeavesThatEdgeOut)
{
    // The top face [0, 40] x [0, 40] at 0 beside a step 0.5 lower reaching to x = 60: a 1 mm
    // chamfer's point goes 1.2 down, into the step along x = 40.
    const auto part = [](double x, double y) {
        if (y < 0 || y > 40 || x < 0 || x > 60) {
            return test::kNoPart;
        }
        return x <= 40 ? 0.0 : -0.5;
    };
    const MaterialBefore material = test::handMadeMaterial(-10, -10, 70, 50, 0.1, part, part);
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 40, 40)};
    options.chamferWidth = 1;
    std::vector<std::string> notes;
    const auto path =
        chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005, &material, &notes);
    ASSERT_TRUE(path.ok()) << path.error();
    bool frontCut = false;
    for (const Point3& p : cuttingPositions(*path)) {
        ASSERT_EQ(coneInto(toBox(p.x, p.y, 40, 0, 60, 40), p.z, -50, -0.5), 0.0) << p.x << ", " << p.y;
        frontCut = frontCut || (std::abs(p.x) < 1e-9 + 0.2 && p.z < -1.19);
    }
    EXPECT_TRUE(frontCut);
    // The 40 mm edge, the two quarter circles round its corners (0.2 across) and 0.7 mm of each
    // edge beside it, where the cone is still below the step.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NEAR(numberAfter(notes[0], kLeftOut), 40 + std::numbers::pi * 0.2 + 1.4, 0.6) << notes[0];
}

TEST(Chamfer, EdgesWithAWallRisingAreNeverRunAlong)
{
    // The face's edge at x = 40 has a wall rising from it: the tool runs round the other three.
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 40, 20)};
    options.risingEdges = {{{40, 0}, {40, 20}}};
    options.chamferWidth = 1;
    std::vector<std::string> notes;
    const auto path =
        chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005, nullptr, &notes);
    ASSERT_TRUE(path.ok()) << path.error();
    double rightmost = -1e9;
    for (const Point3& p : cuttingPositions(*path)) {
        if (p.z < -1.19) {
            rightmost = std::max(rightmost, p.x);
        }
    }
    EXPECT_LT(rightmost, 40);
    EXPECT_GT(rightmost, 39.5);
    EXPECT_TRUE(notes.empty());
    // A face whose every loop rises (a boss's foot left out) has nothing to chamfer.
    options.loops.clear();
    EXPECT_EQ(chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005).error(),
              "No picked edge has the material falling away beside it: there is nothing to chamfer.");
}

TEST(Chamfer, EdgesTheToolCanNowhereReachAreRefused)
{
    // A plate whose every edge has a wall 20 high 2 mm beyond it: the body can't pass anywhere.
    const auto part = [](double x, double y) {
        const double out = toBox(x, y, 0, 0, 30, 20);
        return out == 0 ? 0.0 : (out >= 2 && out <= 6 ? 20.0 : test::kNoPart);
    };
    const MaterialBefore material = test::handMadeMaterial(-10, -10, 40, 30, 0.1, part, part);
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 30, 20)};
    options.chamferWidth = 1;
    EXPECT_EQ(
        chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005, &material).error(),
        "The tool can't chamfer the picked edges without cutting the part beside them.");
}

TEST(Chamfer, LeadsThatWouldTouchThePartAreLeftOff)
{
    // A wall 20 high from 7 to 10 mm beyond the plate's edges: the tool running 0.2 outside them
    // clears it, a lead arc of 5 mm reaching out from there doesn't; one of 1 mm does.
    const auto part = [](double x, double y) {
        const double out = toBox(x, y, 0, 0, 30, 20);
        return out == 0 ? 0.0 : (out >= 7 && out <= 10 ? 20.0 : test::kNoPart);
    };
    const MaterialBefore material = test::handMadeMaterial(-12, -12, 42, 32, 0.1, part, part);
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 30, 20)};
    options.chamferWidth = 1;
    for (const double lead : {5.0, 1.0}) {
        Linking linking;
        linking.leadRadius = lead;
        std::vector<std::string> notes;
        const auto path = chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, linking, 0.005,
                                  &material, &notes);
        ASSERT_TRUE(path.ok()) << path.error();
        int leads = 0;
        for (const Move& move : movesOf(*path)) {
            leads += move.role == MoveRole::Lead ? 1 : 0;
        }
        for (const Point3& p : cuttingPositions(*path)) {
            const double toWall = std::max(0.0, 7 - toBox(p.x, p.y, 0, 0, 30, 20));
            ASSERT_EQ(coneInto(toWall, p.z, 0, 20), 0.0) << lead << ": " << p.x << ", " << p.y << ", " << p.z;
        }
        if (lead == 5.0) {
            EXPECT_EQ(leads, 0);
            EXPECT_EQ(notes,
                      std::vector<std::string>{
                          "The chamfer runs without leads: they would cut the part beside the edges."});
        } else {
            EXPECT_EQ(leads, 2);
            EXPECT_TRUE(notes.empty());
        }
    }
}

TEST(Chamfer, NothingBesideTheEdgesLeavesTheToolpathAsItWas)
{
    // A plate and a hole in it, nothing else near: the toolpath is the one made without the part.
    const auto part = [](double x, double y) {
        const bool plate = x >= 0 && x <= 60 && y >= 0 && y <= 40;
        return plate && std::hypot(x - 30, y - 20) > 6 ? 0.0 : test::kNoPart;
    };
    const MaterialBefore material = test::handMadeMaterial(-10, -10, 70, 50, 0.2, part, part);
    ChamferOptions options;
    options.loops = {rectangle(0, 0, 60, 40)};
    options.innerLoops = {test::circle(30, 20, 6, 72)};
    options.chamferWidth = 1;
    std::vector<std::string> notes;
    const auto checked =
        chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005, &material, &notes);
    const auto plain = chamfer(chamferMill(), options, millingHeights(-1), kTestFeeds, Linking{}, 0.005);
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(*checked, *plain);
    EXPECT_TRUE(notes.empty());
}

// ---- Entries and links come down over the stock left, not into it -----------------------------

TEST(Engraving, RapidsComeDownOverStockLeftAboveTheTop)
{
    // The part's top at 0 under 8 mm of uncut stock; retract 5 above the top lies inside it. Every
    // generator comes down over the stock by rapid and feeds below it.
    const auto part = [](double x, double y) {
        const bool plate = x >= 0 && x <= 60 && y >= 0 && y <= 40;
        const bool hole = x > 20 && x < 40 && y > 10 && y < 30;
        return plate && !hole ? 0.0 : test::kNoPart;
    };
    const MaterialBefore material =
        test::handMadeMaterial(-5, -5, 65, 45, 0.2, part, [](double, double) { return 8.0; });
    Heights heights = millingHeights(-1);
    heights.clearance = 23;
    ChamferOptions chamfering;
    chamfering.loops = {rectangle(0, 0, 60, 40)};
    chamfering.innerLoops = {rectangle(20, 10, 40, 30)};
    chamfering.chamferWidth = 1;
    TraceOptions tracing;
    tracing.loops = {rectangle(10, 10, 20, 20)};
    tracing.chains = {{{30, 5}, {50, 5}}};
    VCarveOptions carving;
    carving.boundaries = {rectangle(10, 10, 14, 30), rectangle(40, 10, 44, 30)};
    const struct {
        const char* name;
        Result<Toolpath> path;
        double radius;
    } cases[] = {
        {"chamfer", chamfer(chamferMill(), chamfering, heights, kTestFeeds, Linking{}, 0.005, &material), 5},
        {"trace", trace(test::toolOf(3), tracing, heights, kTestFeeds, Linking{}, 0.005, &material), 1.5},
        {"vcarve", vcarve(pointed(6, 90, 0), carving, heights, kTestFeeds, 0.005, &material), 3},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.path.ok()) << c.name << ": " << c.path.error();
        EXPECT_EQ(test::rapidIntoMaterial(*c.path, material, c.radius), "") << c.name;
        // Down to 5 above the stock by rapid, no lower.
        double lowestRapid = 1e9;
        for (const test::PlacedMove& placed : test::placedMoves(*c.path, {0, 0, 23})) {
            if (placed.move.kind == MoveKind::Rapid && placed.move.z < placed.start.z) {
                lowestRapid = std::min(lowestRapid, placed.move.z);
            }
        }
        EXPECT_NEAR(lowestRapid, 13, 1e-9) << c.name;
    }
}

}  // namespace
}  // namespace cad::cam
