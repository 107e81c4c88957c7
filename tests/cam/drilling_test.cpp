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

}  // namespace
}  // namespace cad::cam
