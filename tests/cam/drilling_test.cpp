// Drilling: nearest-neighbour order, depths from the hole, the drill point or a spot diameter,
// cycle parameters per kind, grouping into cycles, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/cam/drilling.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

using test::toolOf;

DrillHole hole(double x, double y, double top = 0, double bottom = -10)
{
    return {x, y, top, bottom, 0};
}

struct DrillCase {
    Tool tool = toolOf(6.0, "6 mm drill");
    DrillingOptions options;
    Heights heights;

    DrillCase()
    {
        heights.clearance = 20;
        heights.retract = 3;
        heights.top = 0;
    }

    Result<Toolpath> run(double feed = 200, double rpm = 500) const
    {
        return drilling(tool, options, heights, feed, rpm);
    }

    std::vector<DrillCycle> cycles() const
    {
        const auto path = run();
        EXPECT_TRUE(path.ok()) << path.error();
        std::vector<DrillCycle> out;
        for (const ToolpathStep& step : *path) {
            if (const auto* cycle = std::get_if<DrillCycle>(&step)) {
                out.push_back(*cycle);
            }
        }
        return out;
    }
};

TEST(Drilling, HolesAreVisitedNearestFirstBetweenTwoClearanceRapids)
{
    DrillCase c;
    c.options.holes = {hole(0, 0), hole(10, 0), hole(5, 0)};
    const auto path = c.run();
    ASSERT_TRUE(path.ok());
    ASSERT_EQ(path->size(), 3u);
    const Move first = std::get<Move>(path->front());
    EXPECT_EQ(first.kind, MoveKind::Rapid);
    EXPECT_EQ(first.role, MoveRole::Rapid);
    EXPECT_EQ(first.z, 20.0);
    const DrillCycle cycle = std::get<DrillCycle>((*path)[1]);
    EXPECT_EQ(cycle.holes, (std::vector<Point3>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}));
    EXPECT_EQ(cycle.bottom, -10.0);
    EXPECT_EQ(cycle.retract, 3.0);
    EXPECT_EQ(cycle.feed, 200.0);
    EXPECT_EQ(cycle.peck, 6.0);
    const Move last = std::get<Move>(path->back());
    EXPECT_EQ(last.x, 10.0);
    EXPECT_EQ(last.z, 20.0);
    EXPECT_EQ(last.feed, 0.0);

    // On equal distance the earlier hole in the list goes first.
    c.options.holes = {hole(0, 0), hole(-5, 0), hole(5, 0)};
    EXPECT_EQ(c.cycles().front().holes[1].x, -5.0);
}

TEST(Drilling, CycleKindsCarryTheirOwnParameters)
{
    DrillCase c;
    c.options.holes = {hole(0, 0)};
    c.options.cycle = CycleKind::Peck;
    DrillCycle peck = c.cycles().front();
    EXPECT_EQ(peck.kind, CycleKind::Peck);
    EXPECT_EQ(peck.peck, 6.0);
    EXPECT_EQ(peck.minPeck, 1.5);
    EXPECT_EQ(peck.peckDecrease, 0.0);

    c.options.cycle = CycleKind::Tap;
    c.tool.threadPitch = 1;
    c.options.breakthroughDepth = 1;
    const DrillCycle tap = c.cycles().front();
    EXPECT_EQ(tap.pitch, 1.0);
    EXPECT_EQ(tap.feed, 500.0);
    EXPECT_EQ(tap.breakthroughDepth, 0.0);
    EXPECT_EQ(tap.minPeck, 0.0);

    c.options.cycle = CycleKind::Drill;
    const DrillCycle drill = c.cycles().front();
    EXPECT_EQ(drill.breakthroughDepth, 1.0);
    EXPECT_EQ(drill.breakthroughFeed, 100.0);
    EXPECT_EQ(drill.pitch, 0.0);
}

TEST(Drilling, DepthsFromThePointOrASpotDiameter)
{
    DrillCase c;
    c.options.holes = {hole(0, 0, 0, -10)};
    c.tool.tipAngle = 118;
    c.options.fullDiameter = true;
    EXPECT_NEAR(c.cycles().front().bottom, -10 - 3 / std::tan(59 * std::numbers::pi / 180), 1e-12);

    DrillCase spot;
    spot.tool = toolOf(6, "6 mm spot drill");
    spot.tool.tipAngle = 90;
    spot.options.holes = {hole(0, 0, 0, -10), hole(10, 0, 0, -30)};
    spot.options.spotDiameter = 4;
    const std::vector<DrillCycle> spotted = spot.cycles();
    ASSERT_EQ(spotted.size(), 1u);
    EXPECT_NEAR(spotted.front().bottom, -2.0, 1e-12);

    DrillCase sink;
    sink.tool = toolOf(10, "10 mm countersink");
    sink.tool.taperAngle = 45;
    sink.options.holes = {hole(0, 0)};
    sink.options.spotDiameter = 8;
    EXPECT_NEAR(sink.cycles().front().bottom, -4.0, 1e-12);
    sink.options.spotDiameter = 10.5;
    EXPECT_EQ(sink.run().error(), "The spot is wider than 10 mm countersink.");
    sink.tool.taperAngle = 0;
    EXPECT_EQ(sink.run().error(), "10 mm countersink has no point angle to size a spot by its diameter.");
}

TEST(Drilling, OnlyNeighboursOfEqualDepthAndRetractShareACycle)
{
    DrillCase c;
    c.options.holes = {hole(0, 0, 0, -10), hole(1, 0, 0, -5), hole(2, 0, 0, -10), hole(3, 0, -2, -12)};
    const std::vector<DrillCycle> cycles = c.cycles();
    ASSERT_EQ(cycles.size(), 4u);
    EXPECT_EQ(cycles[3].retract, 1.0);  // its own top plus the 3 mm retract
    c.options.holes = {hole(0, 0), hole(1, 0), hole(9, 0, 0, -5)};
    EXPECT_EQ(c.cycles().size(), 2u);
    c.options.holes.clear();
    EXPECT_EQ(c.run().error(), "Pick the holes to drill.");
}

TEST(Drilling, PecksPastTenThousandPerHoleAreRefused)
{
    DrillCase c;
    c.options.holes = {hole(0, 0)};
    c.options.cycle = CycleKind::Peck;
    c.options.peck = 1e-9;
    EXPECT_EQ(c.run().error(), "The peck is too small: a hole would need more than 10000 pecks.");
    c.options.peck = 2;
    c.options.peckDecrease = 0.5;
    c.options.minPeck = 1e-9;
    EXPECT_EQ(c.run().error(), "The shortest peck is too small: a hole would need more than 10000 pecks.");
    c.options.minPeck = 0.01;
    EXPECT_TRUE(c.run().ok());
    c.options.cycle = CycleKind::Drill;  // no pecks: nothing to count
    c.options.peck = 1e-9;
    EXPECT_TRUE(c.run().ok());

    EXPECT_EQ(peckCount(13, 6, 0, 0, 10000), 3.0);
    EXPECT_EQ(peckCount(10, 4, 1, 1, 10000), 4.0);    // 4 + 3 + 2 + 1
    EXPECT_EQ(peckCount(12, 4, 1, 1.5, 10000), 5.0);  // 4 + 3 + 2 + 1.5 + 1.5
    EXPECT_EQ(peckCount(0, 4, 1, 1, 10000), 0.0);
}

/// Material as boxes seen from above, each standing up to its height: what a tool meets over a
/// straight line is the highest box within its radius of it, measured every 0.01 mm.
struct Block {
    double x0, y0, x1, y1, top;
};

MaterialHeight blocksOf(std::vector<Block> blocks)
{
    return [blocks](Point2 from, Point2 to, double radius) {
        double highest = -std::numeric_limits<double>::infinity();
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.01)));
        for (const Block& b : blocks) {
            for (int k = 0; k <= steps; ++k) {
                const double x = from.x + (to.x - from.x) * k / steps;
                const double y = from.y + (to.y - from.y) * k / steps;
                const double dx = std::max({b.x0 - x, 0.0, x - b.x1});
                const double dy = std::max({b.y0 - y, 0.0, y - b.y1});
                if (std::hypot(dx, dy) <= radius) {
                    highest = std::max(highest, b.top);
                    break;
                }
            }
        }
        return highest;
    };
}

/// The toolpath in short: "rapid x y z" and "cycle R: x y, x y".
std::string outline(const Toolpath& path)
{
    std::ostringstream out;
    for (const ToolpathStep& step : path) {
        if (const auto* move = std::get_if<Move>(&step)) {
            out << "rapid " << move->x << " " << move->y << " " << move->z << "; ";
        } else {
            const auto& cycle = std::get<DrillCycle>(step);
            out << "cycle " << cycle.retract << ":";
            for (const Point3& hole : cycle.holes) {
                out << " " << hole.x << " " << hole.y;
            }
            out << "; ";
        }
    }
    return out.str();
}

TEST(Drilling, TheToolKeepsTheRetractDistanceAboveTheMaterialOverAndBetweenHoles)
{
    // A 6 mm drill, 3 mm of retract distance, clearance 20; holes 10 deep from their tops.
    const std::vector<Block> floor{{-10, -10, 50, 10, -10}};
    const Block wall{15, -10, 25, 10, 0};
    struct Case {
        const char* what;
        std::vector<DrillHole> holes;
        std::vector<Block> material;
        const char* path;
    } cases[] = {
        {"two holes on one floor share a cycle",
         {hole(0, 0, -10, -20), hole(40, 0, -10, -20)},
         floor,
         "rapid 0 0 20; cycle -7: 0 0 40 0; rapid 40 0 20; "},
        {"a wall between them: over it between two cycles",
         {hole(0, 0, -10, -20), hole(40, 0, -10, -20)},
         {floor[0], wall},
         "rapid 0 0 20; cycle -7: 0 0; rapid 0 0 3; rapid 40 0 3; cycle -7: 40 0; rapid 40 0 20; "},
        {"stock 8 above their tops: the plane above it",
         {hole(0, 0), hole(40, 0)},
         {{-10, -10, 50, 10, 8}},
         "rapid 0 0 20; cycle 11: 0 0 40 0; rapid 40 0 20; "},
        {"stock above the clearance: the clearance above it",
         {hole(0, 0), hole(40, 0)},
         {{-10, -10, 50, 10, 30}},
         "rapid 0 0 33; cycle 33: 0 0 40 0; rapid 40 0 33; "},
        {"a wall 2 from the hole, within the drill's reach",
         {hole(0, 0, -10, -20)},
         {floor[0], {2, -10, 10, 10, 0}},
         "rapid 0 0 20; cycle 3: 0 0; rapid 0 0 20; "},
        {"a deeper floor first, then up to a higher one",
         {hole(0, 0, -10, -20), hole(40, 0, -4, -20)},
         {floor[0], {30, -10, 50, 10, -4}},
         "rapid 0 0 20; cycle -7: 0 0; rapid 0 0 -1; rapid 40 0 -1; cycle -1: 40 0; rapid 40 0 20; "},
    };
    for (const Case& one : cases) {
        DrillCase c;
        c.options.holes = one.holes;
        const auto path = drilling(c.tool, c.options, c.heights, 200, 500, blocksOf(one.material));
        ASSERT_TRUE(path.ok()) << one.what << ": " << path.error();
        EXPECT_EQ(outline(*path), one.path) << one.what;
    }
}

TEST(Drilling, TheToolIsHeldToTheHole)
{
    // Holes of 4 mm, 6 deep from their tops; the tool's width where it enters decides.
    const auto fourMm = [](double x) { return DrillHole{x, 0, 0, -6, 4}; };
    const auto drill = [](double diameter, const char* name, double tip = 0) {
        Tool tool = toolOf(diameter, name);
        tool.tipAngle = tip;
        return tool;
    };
    const std::string tooSmall = "A 4.0000 mm hole is too small for ";
    struct Case {
        const char* what;
        Tool tool;
        std::vector<DrillHole> holes;
        CycleKind cycle = CycleKind::Drill;
        double spot = 0;
        std::string error = {};  ///< empty: drilled
    } cases[] = {
        {"a 10 mm drill on two 4 mm holes",
         drill(10, "10 mm drill", 118),
         {fourMm(0), fourMm(20)},
         CycleKind::Drill,
         0,
         tooSmall + "10 mm drill: use a smaller tool, or give spot_diameter to spot it."},
        {"a 4 mm drill", drill(4, "4 mm drill", 118), {fourMm(0), fourMm(20)}},
        {"a drill wider within the path tolerance on each side", drill(4.008, "4.008 mm drill"), {fourMm(0)}},
        {"a drill wider by more",
         drill(4.02, "4.02 mm drill"),
         {fourMm(0)},
         CycleKind::Drill,
         0,
         tooSmall + "4.02 mm drill: use a smaller tool, or give spot_diameter to spot it."},
        // 2 × 1 × tan(59°) = 3.33 mm wide at the top of a hole 1 mm deep.
        {"a 6 mm drill's point in a hole 1 mm deep", drill(6, "6 mm drill", 118), {{0, 0, 0, -1, 4}}},
        {"a 6 mm drill 3 mm deep",
         drill(6, "6 mm drill", 118),
         {{0, 0, 0, -3, 4}},
         CycleKind::Drill,
         0,
         tooSmall + "6 mm drill: use a smaller tool, or give spot_diameter to spot it."},
        {"a boring bar too wide",
         drill(10, "10 mm boring bar"),
         {fourMm(0)},
         CycleKind::Bore,
         0,
         tooSmall + "10 mm boring bar: use a smaller tool, or give spot_diameter to spot it."},
        {"a tap wider than the hole drilled for its thread", drill(5, "M5 tap"), {fourMm(0)}, CycleKind::Tap},
        {"a spot drill chamfering the hole",
         drill(10, "10 mm spot drill", 90),
         {fourMm(0)},
         CycleKind::Drill,
         5},
        {"a point has no size to compare", drill(10, "10 mm drill", 118), {hole(0, 0)}},
    };
    for (const Case& one : cases) {
        DrillCase c;
        c.tool = one.tool;
        c.tool.threadPitch = 0.8;
        c.options.holes = one.holes;
        c.options.cycle = one.cycle;
        c.options.spotDiameter = one.spot;
        const auto path = c.run();
        EXPECT_EQ(path.ok() ? std::string() : path.error(), one.error) << one.what;
    }
}

/// The part beside a hole as boxes: each box's nearest distance from the centre and its top.
PartAround spotsOf(std::vector<Block> blocks)
{
    return [blocks](Point2 centre, double reach) {
        std::vector<PartSpot> spots;
        for (const Block& b : blocks) {
            const double dx = std::max({b.x0 - centre.x, 0.0, centre.x - b.x1});
            const double dy = std::max({b.y0 - centre.y, 0.0, centre.y - b.y1});
            if (std::hypot(dx, dy) <= reach) {
                spots.push_back({std::hypot(dx, dy), b.top});
            }
        }
        return spots;
    };
}

TEST(Drilling, ASpotGoesNoDeeperThanThePartBesideTheHoleAllows)
{
    // A 6 mm spot drill of 90 degrees asked for a 4 mm spot at the top of a hole at z 0: 2 deep.
    const Block rim{-1.5, -1.5, 1.5, 1.5, 0};  // the hole's own top around it
    struct Case {
        const char* what;
        std::vector<Block> part;
        double bottom;     ///< of the cycle; NaN: refused
        std::string note;  ///< empty: none
    } cases[] = {
        {"nothing beside it", {rim}, -2, ""},
        {"a floor beside it, lower than the hole's top", {rim, {2, -10, 10, 10, -1}}, -2, ""},
        {"an island beyond the body's 3 mm", {rim, {3.2, -10, 10, 10, 10}}, -2, ""},
        // Touching the island's edge 2.5 from the axis, 1 up: the point stands 2.5 above its tip
        // there, so the tip stays at -1.5, a 3 mm spot.
        {"an island 2.5 from the axis, 1 above the top",
         {rim, {2.5, -10, 10, 10, 1}},
         -1.5,
         "The spot at 1.5, -2 is made 3 mm wide: a wider one would cut the part beside the hole."},
        {"an island 2.5 from the axis, 3 above the top", {rim, {2.5, -10, 10, 10, 3}}, std::nan(""), ""},
    };
    for (const Case& one : cases) {
        DrillCase c;
        c.tool = toolOf(6, "6 mm spot drill");
        c.tool.tipAngle = 90;
        c.options.spotDiameter = 4;
        // The hole beside the island, and one far from it.
        c.options.holes = {hole(0, 0, 0, -10), hole(40, 0, 0, -10)};
        std::vector<Block> part = one.part;
        for (Block& b : part) {
            b.x0 += 1.5;
            b.x1 += 1.5;
            b.y0 -= 2;
            b.y1 -= 2;
        }
        c.options.holes.front().x = 1.5;
        c.options.holes.front().y = -2;
        std::vector<std::string> notes;
        const auto path = drilling(c.tool, c.options, c.heights, 200, 500, {}, spotsOf(part), &notes);
        if (std::isnan(one.bottom)) {
            EXPECT_EQ(path.ok() ? std::string() : path.error(),
                      "6 mm spot drill can't spot the hole at 1.5, -2: the part beside it is in the way.")
                << one.what;
            continue;
        }
        ASSERT_TRUE(path.ok()) << one.what << ": " << path.error();
        EXPECT_EQ(notes, one.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{one.note})
            << one.what;
        std::vector<DrillCycle> cycles;
        for (const ToolpathStep& step : *path) {
            if (const auto* cycle = std::get_if<DrillCycle>(&step)) {
                cycles.push_back(*cycle);
            }
        }
        // The far hole keeps the full spot, in a cycle of its own where the near one is shallower.
        ASSERT_EQ(cycles.size(), one.bottom == -2 ? 1u : 2u) << one.what;
        EXPECT_NEAR(cycles.front().bottom, one.bottom, 1e-9) << one.what;
        EXPECT_NEAR(cycles.back().bottom, -2, 1e-9) << one.what;
        // Measured apart: the tool's surface over every point of each box's top within its reach,
        // every 0.01 mm, stays on or above that top wherever the top stands above the hole's.
        const double bottom = cycles.front().bottom;
        for (const Block& b : part) {
            if (b.top <= 0) {
                continue;
            }
            for (double x = std::max(b.x0, -1.5); x <= std::min(b.x1, 4.5) + 1e-9; x += 0.01) {
                for (double y = std::max(b.y0, -5.0); y <= std::min(b.y1, 1.0) + 1e-9; y += 0.01) {
                    const double d = std::hypot(x - 1.5, y + 2);
                    if (d < 3) {
                        EXPECT_GE(bottom + d, b.top - 1e-9) << one.what << " at " << x << ", " << y;
                    }
                }
            }
        }
    }
}

TEST(Drilling, APointIsDrilledOnlyClearOfThePartBesideIt)
{
    // A 6 mm drill at a picked point (no diameter) on a floor at z 0, a wall rising to 5 beside it.
    for (const auto& [wall, refused] : {std::pair{2.0, true}, std::pair{2.9, true}, std::pair{3.1, false}}) {
        DrillCase c;
        c.options.holes = {hole(0, 0, 0, -10)};
        const auto path = drilling(c.tool, c.options, c.heights, 200, 500, {},
                                   spotsOf({{-10, -10, 10, 10, 0}, {wall, -10, 20, 10, 5}}));
        EXPECT_EQ(path.ok() ? std::string() : path.error(),
                  refused ? "6 mm drill can't drill at 0, 0: the part beside the point is in the way." : "")
            << wall;
    }
}

}  // namespace
}  // namespace cad::cam
