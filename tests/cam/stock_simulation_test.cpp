// The stock grid (boxes, cylinders, the cutter's surface, cuts along feeds, arcs and drilling
// cycles) and the toolpath statistics, against values worked out by hand.
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/stock_grid.h"
#include "core/cam/toolpath_building.h"
#include "core/cam/toolpath_stats.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Move rapid(double x, double y, double z)
{
    return rapidMove(x, y, z);
}

Move feed(double x, double y, double z, double rate = 600.0)
{
    return lineMove(MoveRole::Cut, x, y, z, rate);
}

Move arcTo(MoveKind kind, double x, double y, double z, double cx, double cy, double rate = 600.0)
{
    return arcMove(kind == MoveKind::CounterClockwiseArc, MoveRole::Cut, x, y, z, cx, cy, rate);
}

OperationOutput outputOf(Tool tool, Toolpath path)
{
    OperationOutput output;
    output.tool = std::move(tool);
    output.toolpath = std::move(path);
    return output;
}

Tool typed(ToolType type, double diameter, double corner = 0.0, double tipAngle = 0.0,
           double tipDiameter = 0.0)
{
    Tool tool = test::toolOf(diameter);
    tool.type = type;
    tool.cornerRadius = corner;
    tool.tipAngle = tipAngle;
    tool.tipDiameter = tipDiameter;
    return tool;
}

/// Cells of the grid below `level` (mm).
int cellsBelow(const StockGrid& grid, float level)
{
    int count = 0;
    for (const float h : grid.heights) {
        count += h < level ? 1 : 0;
    }
    return count;
}

TEST(StockGrid, BoxesAndCylindersGetTheirCellsAndHeights)
{
    const StockGrid plate = StockGrid::forBox({0, 0, -20}, {120, 60, 0}, 0.0);
    EXPECT_DOUBLE_EQ(plate.cell, 0.2);
    EXPECT_EQ(plate.nx, 600);
    EXPECT_EQ(plate.ny, 300);
    EXPECT_EQ(plate.heights.size(), 600u * 300u);
    EXPECT_EQ(cellsBelow(plate, 0.0F), 0);
    EXPECT_EQ(plate.bottom, -20.0);
    EXPECT_EQ(plate.removed, 0.0);

    struct Case {
        double side;
        double cell;
        int cells;
    };
    // Whole multiples of the cell add no cell; a small stock keeps cells of at least 0.1.
    for (const Case& c : {Case{10, 3, 4}, Case{9, 3, 3}, Case{30, 0, 300}, Case{0, 0, 1}}) {
        const StockGrid grid = StockGrid::forBox({0, 0, 0}, {c.side, c.side, 5}, c.cell);
        EXPECT_EQ(grid.nx, c.cells) << c.side;
        EXPECT_EQ(grid.ny, c.cells) << c.side;
    }

    const StockGrid round = StockGrid::forCylinder(5, -5, 10, -4, 6, 1.0);
    EXPECT_EQ(round.nx, 20);
    EXPECT_EQ(round.ny, 20);
    EXPECT_EQ(round.x0, -5.0);
    EXPECT_EQ(round.y0, -15.0);
    EXPECT_EQ(round.heightAt(0, 0), -4.0F);
    EXPECT_EQ(round.heightAt(19, 19), -4.0F);
    EXPECT_EQ(round.heightAt(9, 10), 6.0F);
    EXPECT_EQ(round.heightAt(0, 10), 6.0F);  // centre 9.5 from the axis
}

TEST(StockGrid, CellSizesThatWouldAllocateWithoutBoundAreTamed)
{
    // A tiny cell over a plate would ask for 7.2e11 cells: the cell grows to stay under the limit.
    const StockGrid fine = StockGrid::forBox({0, 0, 0}, {120, 60, 10}, 1e-4);
    EXPECT_LE(static_cast<double>(fine.nx) * fine.ny, StockGrid::kMaxCells);
    EXPECT_GT(static_cast<double>(fine.nx) * fine.ny, 0.9 * StockGrid::kMaxCells);
    EXPECT_EQ(fine.heights.size(), static_cast<std::size_t>(fine.nx) * fine.ny);
    const StockGrid thin = StockGrid::forBox({0, 0, 0}, {1e9, 1e-3, 1}, 1e-6);
    EXPECT_LE(static_cast<double>(thin.nx) * thin.ny, StockGrid::kMaxCells);
    const StockGrid wide = StockGrid::forCylinder(0, 0, 1e200, 0, 1, 0.5);
    EXPECT_LE(static_cast<double>(wide.nx) * wide.ny, StockGrid::kMaxCells);

    // Cells that are not numbers fall back to the automatic size; boxes that are not finite give
    // the one-cell grid.
    for (const double cell : {kNaN, kInf, -kInf}) {
        const StockGrid grid = StockGrid::forBox({0, 0, 0}, {120, 60, 10}, cell);
        EXPECT_EQ(grid.nx, 600);
        EXPECT_EQ(grid.ny, 300);
    }
    for (const StockGrid& grid :
         {StockGrid::forBox({0, 0, 0}, {kInf, 60, 10}, 1.0),
          StockGrid::forBox({kNaN, 0, 0}, {10, 60, 10}, 1.0),
          StockGrid::forBox({-1.7e308, 0, 0}, {1.7e308, 1, 1}, 1.0),
          StockGrid::forCylinder(0, 0, kInf, 0, 1, 1.0), StockGrid::forCylinder(kNaN, 0, 1, 0, 1, 1.0)}) {
        EXPECT_EQ(grid.nx, 1);
        EXPECT_EQ(grid.ny, 1);
        EXPECT_EQ(grid.heights.size(), 1u);
    }
}

TEST(StockGrid, ToolSurfaceFollowsTheToolsShape)
{
    struct Case {
        Tool tool;
        double distance;
        double height;
    };
    const double tan59 = std::tan(59.0 * std::numbers::pi / 180.0);
    const std::vector<Case> cases = {
        {typed(ToolType::FlatEndMill, 6), 2.9, 0.0},
        {typed(ToolType::FlatEndMill, 6), 3.1, kInf},
        {typed(ToolType::BallEndMill, 6), 2.0, 3.0 - std::sqrt(5.0)},
        {typed(ToolType::BallEndMill, 6), 3.0, 3.0},
        {typed(ToolType::BullNoseEndMill, 6, 1), 2.0, 0.0},
        {typed(ToolType::BullNoseEndMill, 6, 1), 3.0, 1.0},
        {typed(ToolType::BullNoseEndMill, 6, 9), 0.0, 0.0},  // the corner is held to the radius
        {typed(ToolType::BullNoseEndMill, 6, 9), 3.0, 3.0},
        {typed(ToolType::Drill, 6), 3.0, 3.0 / tan59},  // no tip angle: 118 degrees
        {typed(ToolType::ChamferMill, 10, 0, 90, 2), 1.0, 0.0},
        {typed(ToolType::ChamferMill, 10, 0, 90, 2), 4.0, 3.0},
        {typed(ToolType::Engraver, 2, 0, 180), 1.0, 1.0 / tan59},
        {typed(ToolType::FaceMill, 50, 2), 25.0, 2.0},  // other types: bull nose with a corner
    };
    for (const Case& c : cases) {
        const double height = toolSurfaceHeight(c.tool, c.distance);
        if (std::isinf(c.height)) {
            EXPECT_EQ(height, c.height);
        } else {
            EXPECT_NEAR(height, c.height, 1e-12) << static_cast<int>(c.tool.type) << " at " << c.distance;
        }
    }
}

TEST(StockGrid, FlatEndMillFedDownLowersItsFootprintCells)
{
    StockGrid grid = StockGrid::forBox({0, 0, -10}, {20, 20, 0}, 1.0);
    // Rapids move through the stock without cutting.
    grid.cut(outputOf(test::toolOf(6), {rapid(10.5, 10.5, 5), rapid(10.5, 10.5, -5), rapid(2, 2, -5)}));
    EXPECT_EQ(grid.removed, 0.0);
    EXPECT_EQ(cellsBelow(grid, 0.0F), 0);

    grid.cut(outputOf(test::toolOf(6), {rapid(10.5, 10.5, 5), feed(10.5, 10.5, -5)}));
    // The cells whose offsets lie within 3 mm of the tip's cell: 29 of them.
    EXPECT_EQ(cellsBelow(grid, 0.0F), 29);
    EXPECT_EQ(cellsBelow(grid, -5.0F), 0);
    EXPECT_DOUBLE_EQ(grid.removed, 5.0 * 29);
    for (int j = 0; j < grid.ny; ++j) {
        for (int i = 0; i < grid.nx; ++i) {
            const bool under = std::hypot(i - 10, j - 10) <= 3.0;
            EXPECT_EQ(grid.heightAt(i, j), under ? -5.0F : 0.0F) << i << ", " << j;
        }
    }

    // Going below the bottom stops every cell at the bottom.
    grid.cut(outputOf(test::toolOf(6), {rapid(10.5, 10.5, 5), feed(10.5, 10.5, -50)}));
    EXPECT_EQ(grid.heightAt(10, 10), -10.0F);
    EXPECT_DOUBLE_EQ(grid.removed, 10.0 * 29);
}

TEST(StockGrid, BallEndMillLeavesItsSphereInTheCells)
{
    StockGrid grid = StockGrid::forBox({0, 0, -10}, {20, 20, 0}, 1.0);
    grid.cut(outputOf(typed(ToolType::BallEndMill, 6), {rapid(10.5, 10.5, 5), feed(10.5, 10.5, -5)}));
    EXPECT_FLOAT_EQ(grid.heightAt(10, 10), -5.0F);
    EXPECT_FLOAT_EQ(grid.heightAt(12, 10), static_cast<float>(-5.0 + 3.0 - std::sqrt(5.0)));
    EXPECT_FLOAT_EQ(grid.heightAt(10, 13), -2.0F);
    EXPECT_EQ(grid.heightAt(14, 10), 0.0F);
    // The footprint is the ball's: one entry per cell within its radius.
    EXPECT_EQ(grid.footprint.size(), 29u);
    EXPECT_EQ(grid.footprintType, static_cast<int>(ToolType::BallEndMill));
}

TEST(StockGrid, FeedsArcsAndCyclesCutWhereTheyGo)
{
    // A slot along X at depth 2: every cell within the radius of the line drops, the ends round.
    StockGrid slot = StockGrid::forBox({0, 0, -10}, {40, 20, 0}, 0.5);
    slot.cut(outputOf(test::toolOf(4), {rapid(5, 10, 5), feed(5, 10, -2), feed(35, 10, -2)}));
    EXPECT_EQ(slot.heightAt(40, 20), -2.0F);  // x 20.25, y 10.25
    EXPECT_EQ(slot.heightAt(40, 23), -2.0F);  // y 11.75
    EXPECT_EQ(slot.heightAt(40, 25), 0.0F);   // y 12.75
    EXPECT_EQ(slot.heightAt(74, 20), -2.0F);  // x 37.25: an offset of 4 cells is within 2 mm
    EXPECT_EQ(slot.heightAt(75, 20), 0.0F);   // x 37.75
    EXPECT_DOUBLE_EQ(slot.removed, 2.0 * cellsBelow(slot, 0.0F));

    // A full counter-clockwise circle of radius 5 (start = end) cuts a ring and leaves the middle.
    StockGrid ring = StockGrid::forBox({-10, -10, -10}, {10, 10, 0}, 0.25);
    ring.cut(outputOf(test::toolOf(2), {rapid(5, 0, 5), feed(5, 0, -1),
                                        arcTo(MoveKind::CounterClockwiseArc, 5, 0, -1, 0, 0)}));
    const auto at = [&](double x, double y) {
        return ring.heightAt(static_cast<int>(std::floor((x + 10) / 0.25)),
                             static_cast<int>(std::floor((y + 10) / 0.25)));
    };
    for (const double angle : {0.3, 1.7, 2.9, 4.4, 5.9}) {
        EXPECT_EQ(at(5 * std::cos(angle), 5 * std::sin(angle)), -1.0F) << angle;
    }
    EXPECT_EQ(at(0.1, 0.1), 0.0F);
    EXPECT_DOUBLE_EQ(ring.removed, 1.0 * cellsBelow(ring, 0.0F));
    EXPECT_EQ(cellsBelow(ring, -1.0F), 0);

    // A cycle plunges from R to its bottom at each hole, whatever the holes' own z.
    StockGrid drilled = StockGrid::forBox({0, 0, -10}, {20, 20, 0}, 1.0);
    DrillCycle cycle;
    cycle.holes = {{5.5, 5.5, 40}, {15.5, 15.5, 40}};
    cycle.retract = 2;
    cycle.bottom = -8;
    drilled.cut(outputOf(test::toolOf(1), {cycle}));
    EXPECT_EQ(drilled.heightAt(5, 5), -8.0F);
    EXPECT_EQ(drilled.heightAt(15, 15), -8.0F);
    EXPECT_EQ(cellsBelow(drilled, 0.0F), 2);
    EXPECT_DOUBLE_EQ(drilled.removed, 16.0);
}

TEST(StockGrid, StepsThatAreNotFiniteAreSkipped)
{
    StockGrid grid = StockGrid::forBox({0, 0, -10}, {20, 20, 0}, 1.0);
    DrillCycle cycle;
    cycle.holes = {{kNaN, 5, 0}, {5.5, 5.5, 0}};
    cycle.retract = 2;
    cycle.bottom = -3;
    DrillCycle broken = cycle;
    broken.bottom = kInf;
    grid.cut(outputOf(
        test::toolOf(1),
        {rapid(10.5, 10.5, 5), feed(kNaN, 3, -5), feed(10.5, 10.5, -1), feed(kInf, 10.5, -1),
         arcTo(MoveKind::ClockwiseArc, 10.5, 10.5, -1, kNaN, 0), feed(1e300, 10.5, -1), broken, cycle}));
    EXPECT_EQ(grid.heightAt(10, 10), -1.0F);
    EXPECT_EQ(grid.heightAt(5, 5), -3.0F);
    EXPECT_EQ(grid.heightAt(3, 3), 0.0F);
    EXPECT_EQ(grid.heightAt(10, 9), 0.0F);

    // A huge arc is cut as at most 4000 chords: it ends.
    StockGrid far = StockGrid::forBox({0, 0, -10}, {20, 20, 0}, 1.0);
    far.cut(outputOf(test::toolOf(1),
                     {rapid(10, 10, -1), arcTo(MoveKind::CounterClockwiseArc, 10, 10, -1, 10, 1e12)}));
    EXPECT_GT(far.removed, 0.0);
}

TEST(ToolpathStats, LengthsTimesAndBoxes)
{
    // A full circle of radius 5 without z change: 10π at feed; the box is the circle's square.
    const ToolpathStats circle = toolpathStats(
        outputOf(test::toolOf(6),
                 {rapid(5, 0, 3), feed(5, 0, -1, 300), arcTo(MoveKind::ClockwiseArc, 5, 0, -1, 0, 0, 300)}),
        {5, 0, 10}, 3000);
    EXPECT_NEAR(circle.feedLength, 4.0 + 10.0 * std::numbers::pi, 1e-9);
    EXPECT_NEAR(circle.rapidLength, 7.0, 1e-12);
    EXPECT_NEAR(circle.seconds, 7.0 / 3000 * 60 + circle.feedLength / 300 * 60, 1e-9);
    EXPECT_EQ(circle.minX, -5.0);
    EXPECT_EQ(circle.maxX, 5.0);
    EXPECT_EQ(circle.minY, -5.0);
    EXPECT_EQ(circle.maxY, 5.0);
    EXPECT_EQ(circle.minZ, -1.0);
    EXPECT_EQ(circle.maxZ, 3.0);  // the start point (z 10) is not in the box

    // An arc adds what it reaches: its ends and the points furthest along X or Y that it passes.
    struct ArcCase {
        const char* what;
        Point3 from;
        Move arc;
        double minX, maxX, minY, maxY, minZ, maxZ;
    };
    const double h = std::sqrt(0.5) * 10.0;  // 45 degrees on radius 10 about (0, 0)
    const std::vector<ArcCase> arcs{
        {"a quarter anticlockwise from +X to +Y",
         {10, 0, 0},
         arcTo(MoveKind::CounterClockwiseArc, 0, 10, 0, 0, 0),
         0,
         10,
         0,
         10,
         0,
         0},
        {"the other three quarters, clockwise",
         {10, 0, 0},
         arcTo(MoveKind::ClockwiseArc, 0, 10, 0, 0, 0),
         -10,
         10,
         -10,
         10,
         0,
         0},
        {"from 45 to 135 degrees, over +Y",
         {h, h, 0},
         arcTo(MoveKind::CounterClockwiseArc, -h, h, 0, 0, 0),
         -h,
         h,
         h,
         10,
         0,
         0},
        {"from 135 to 45 degrees clockwise, over +Y",
         {-h, h, 0},
         arcTo(MoveKind::ClockwiseArc, h, h, 0, 0, 0),
         -h,
         h,
         h,
         10,
         0,
         0},
        {"from 45 to 135 degrees clockwise, round the other three",
         {h, h, 0},
         arcTo(MoveKind::ClockwiseArc, -h, h, 0, 0, 0),
         -10,
         10,
         -10,
         h,
         0,
         0},
        {"a helix down half a turn from +X over +Y",
         {10, 0, 0},
         arcTo(MoveKind::CounterClockwiseArc, -10, 0, -4, 0, 0),
         -10,
         10,
         0,
         10,
         -4,
         0},
        // A nearly straight arc of radius 9,900 mm, as a fitted facing pass makes: 10 mm long.
        {"a flat arc far from its centre",
         {0, 0, 0},
         arcTo(MoveKind::CounterClockwiseArc, 10, 0.00505, 0, 0, 9900),
         0,
         10,
         0,
         0.00505,
         0,
         0},
    };
    for (const ArcCase& c : arcs) {
        SCOPED_TRACE(c.what);
        // A rapid to the start puts it into the box first.
        const ToolpathStats stats = toolpathStats(
            outputOf(test::toolOf(6), {rapid(c.from.x, c.from.y, c.from.z), c.arc}), {0, 0, 50}, 1000);
        EXPECT_NEAR(stats.minX, c.minX, 1e-6);
        EXPECT_NEAR(stats.maxX, c.maxX, 1e-6);
        EXPECT_NEAR(stats.minY, c.minY, 1e-6);
        EXPECT_NEAR(stats.maxY, c.maxY, 1e-6);
        EXPECT_NEAR(stats.minZ, c.minZ, 1e-6);
        EXPECT_NEAR(stats.maxZ, c.maxZ, 1e-6);
    }

    // Two holes, R 2, bottom -8: 20 at feed, 20 back up at rapid plus the two approaches.
    DrillCycle cycle;
    cycle.holes = {{0, 0, 0}, {30, 40, 0}};
    cycle.retract = 2;
    cycle.bottom = -8;
    cycle.feed = 100;
    cycle.peck = 1;
    cycle.dwell = 3;
    const ToolpathStats holes = toolpathStats(outputOf(test::toolOf(6), {cycle}), {0, 0, 12}, 6000);
    EXPECT_DOUBLE_EQ(holes.feedLength, 20.0);
    EXPECT_DOUBLE_EQ(holes.rapidLength, 20.0 + 10.0 + 50.0);
    EXPECT_DOUBLE_EQ(holes.seconds, 20.0 / 100 * 60 + 80.0 / 6000 * 60);
    EXPECT_EQ(holes.minZ, -8.0);
    EXPECT_EQ(holes.maxZ, 2.0);
    EXPECT_EQ(holes.maxX, 30.0);
    EXPECT_EQ(holes.maxY, 40.0);

    // A feed of 0 adds length but no time; a rapid rate of 0 times no rapid.
    const ToolpathStats untimed =
        toolpathStats(outputOf(test::toolOf(6), {rapid(0, 0, 5), feed(10, 0, 5, 0)}), {0, 0, 10}, 0);
    EXPECT_EQ(untimed.feedLength, 10.0);
    EXPECT_EQ(untimed.rapidLength, 5.0);
    EXPECT_EQ(untimed.seconds, 0.0);

    // No steps: all zeros; steps that are not finite are left out.
    const ToolpathStats none = toolpathStats(outputOf(test::toolOf(6), {}), {3, 4, 5}, 1000);
    EXPECT_EQ(none.minX, 0.0);
    EXPECT_EQ(none.maxZ, 0.0);
    EXPECT_EQ(none.rapidLength, 0.0);
    const ToolpathStats skipped =
        toolpathStats(outputOf(test::toolOf(6), {feed(kNaN, 0, 0), feed(0, 0, kInf), feed(3, 4, 10, 60)}),
                      {0, 0, 10}, 1000);
    EXPECT_DOUBLE_EQ(skipped.feedLength, 5.0);
    EXPECT_DOUBLE_EQ(skipped.seconds, 5.0);
    EXPECT_EQ(skipped.minX, 3.0);
}

}  // namespace
}  // namespace cad::cam
