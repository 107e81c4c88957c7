// Toolpath records and strategy inputs: defaults, the reading rules every reader follows (arc
// sweeps, lengths, where steps end) and the option words.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/cam/strategy_inputs.h"
#include "core/cam/toolpath.h"

namespace cad::cam {
namespace {

Move arc(MoveKind kind, double x, double y, double z, double cx, double cy)
{
    Move move;
    move.kind = kind;
    move.x = x;
    move.y = y;
    move.z = z;
    move.cx = cx;
    move.cy = cy;
    move.cz = z;
    return move;
}

TEST(ToolpathRecords, DefaultsAreAFeedCutAndAnEmptyDrillCycle)
{
    const Move move;
    EXPECT_EQ(move.kind, MoveKind::Line);
    EXPECT_EQ(move.role, MoveRole::Cut);
    EXPECT_EQ(move.feed, 0.0);
    EXPECT_EQ(move.compensation, Compensation::None);
    EXPECT_EQ(static_cast<int>(MoveKind::CounterClockwiseArc), 3);
    EXPECT_EQ(static_cast<int>(MoveRole::Retract), 6);
    EXPECT_EQ(static_cast<int>(Compensation::Cancel), 3);
    EXPECT_EQ(static_cast<int>(CycleKind::BoreDwell), 6);

    const DrillCycle cycle;
    EXPECT_EQ(cycle.kind, CycleKind::Drill);
    EXPECT_TRUE(cycle.holes.empty());
    EXPECT_EQ(cycle, DrillCycle{});
    const ToolpathStep step = cycle;
    EXPECT_TRUE(std::holds_alternative<DrillCycle>(step));
}

TEST(ToolpathReading, ArcsSweepTheirWayAndAnEndAtTheStartIsAFullTurn)
{
    const Point3 start{10, 0, 0};
    // A clockwise arc back to its start sweeps a whole circle, not nothing.
    EXPECT_NEAR(arcSweep(start, arc(MoveKind::ClockwiseArc, 10, 0, 0, 0, 0)), -2 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(arcSweep(start, arc(MoveKind::CounterClockwiseArc, 10, 0, 0, 0, 0)), 2 * std::numbers::pi,
                1e-12);
    // A quarter turn each way.
    EXPECT_NEAR(arcSweep(start, arc(MoveKind::CounterClockwiseArc, 0, 10, 0, 0, 0)), std::numbers::pi / 2,
                1e-12);
    EXPECT_NEAR(arcSweep(start, arc(MoveKind::ClockwiseArc, 0, 10, 0, 0, 0)), -3 * std::numbers::pi / 2,
                1e-12);
    EXPECT_EQ(arcSweep(start, Move{}), 0.0);

    // An end off the circle keeps the start's radius for length and points.
    const Move off = arc(MoveKind::CounterClockwiseArc, 0, 20, 3, 0, 0);
    EXPECT_DOUBLE_EQ(arcRadius(start, off), 10.0);
    EXPECT_NEAR(moveLength(start, off), std::hypot(std::numbers::pi / 2 * 10, 3), 1e-12);
    const Point3 middle = pointAlongMove(start, off, 0.5);
    EXPECT_NEAR(std::hypot(middle.x, middle.y), 10.0, 1e-12);
    EXPECT_NEAR(middle.z, 1.5, 1e-12);
    // A helix of one full turn: the hypotenuse of circumference and rise.
    EXPECT_NEAR(moveLength(start, arc(MoveKind::ClockwiseArc, 10, 0, -4, 0, 0)),
                std::hypot(20 * std::numbers::pi, 4), 1e-9);

    Move line;
    line.x = 3;
    line.y = 4;
    EXPECT_DOUBLE_EQ(moveLength({0, 0, 0}, line), 5.0);
}

TEST(ToolpathReading, CyclesLeaveTheToolOverTheirLastHoleAtTheRetractHeight)
{
    DrillCycle cycle;
    cycle.retract = 7;
    const Point3 start{1, 2, 3};
    EXPECT_EQ(stepEnd(start, cycle), start);  // no holes: no travel
    cycle.holes = {{5, 5, 0}, {9, 1, 0}};
    EXPECT_EQ(stepEnd(start, cycle), (Point3{9, 1, 7}));

    Toolpath path;
    EXPECT_EQ(lastMove(path), nullptr);
    Move move;
    move.x = 4;
    path.emplace_back(move);
    path.emplace_back(cycle);
    ASSERT_NE(lastMove(path), nullptr);
    EXPECT_EQ(lastMove(path)->x, 4.0);
}

TEST(StrategyInputs, NewRecordsHoldTheDefaultsOfAnEmptyDefinition)
{
    const Heights heights;
    EXPECT_EQ(heights.clearance, 25.0);
    EXPECT_EQ(heights.retract, 5.0);
    EXPECT_EQ(heights.feedHeight, 2.0);
    EXPECT_EQ(heights.top, 0.0);
    EXPECT_EQ(heights.bottom, -5.0);
    const Linking linking;
    EXPECT_EQ(linking.leadRadius, 0.0);
    EXPECT_EQ(linking.rampAngle, 2.0);
    EXPECT_EQ(linking.helixRadius, 0.0);
    EXPECT_TRUE(linking.stayDown);
    const CuttingData data;
    EXPECT_EQ(data.coolant, Coolant::Off);
    EXPECT_EQ(data.spindleRange, 0);

    const FacingOptions facing;
    EXPECT_EQ(facing.pattern, FacingPattern::Spiral);
    EXPECT_EQ(facing.pastEdge, -1.0);
    EXPECT_EQ(facing.cornerRadius, -1.0);
    EXPECT_FALSE(facing.fromCenter);
    const PocketOptions pocket;
    EXPECT_EQ(pocket.entry, EntryKind::Helix);
    EXPECT_TRUE(pocket.finishWalls);
    EXPECT_TRUE(pocket.climb);
    EXPECT_EQ(pocket.restDiameter, 0.0);
    const ContourOptions contour;
    EXPECT_EQ(contour.side, CutSide::Outside);
    EXPECT_EQ(contour.finishPasses, 1);
    EXPECT_EQ(contour.compensation, CompensationMode::Computer);
    EXPECT_EQ(contour.tabWidth, 5.0);
    EXPECT_EQ(contour.tabHeight, 1.5);
    EXPECT_FALSE(contour.rampEntry);
    const ChamferOptions chamfer;
    EXPECT_EQ(chamfer.chamferWidth, 0.5);
    EXPECT_EQ(chamfer.tipOffset, 0.2);
    const TraceOptions trace;
    EXPECT_TRUE(trace.ramp);
    const DrillHole hole;
    EXPECT_EQ(hole.bottom, -10.0);
    EXPECT_EQ(hole.diameter, 0.0);
    const DrillingOptions drilling;
    EXPECT_EQ(drilling.cycle, CycleKind::Drill);
    const BoreOptions bore;
    EXPECT_FALSE(bore.outside);
    EXPECT_EQ(bore.passes, 1);
    const ThreadMillOptions thread;
    EXPECT_TRUE(thread.inside);
    EXPECT_TRUE(thread.rightHand);
    EXPECT_EQ(thread.passes, 1);
}

TEST(StrategyInputs, OptionWordsAreExactAndCaseSensitive)
{
    EXPECT_EQ(facingPatternFromWord("one_way"), FacingPattern::OneWay);
    EXPECT_EQ(entryKindFromWord("plunge"), EntryKind::Plunge);
    EXPECT_EQ(entryKindFromWord("Helix"), std::nullopt);
    EXPECT_EQ(cutSideFromWord("on"), CutSide::On);
    EXPECT_EQ(compensationModeFromWord("wear"), CompensationMode::Wear);
    EXPECT_EQ(cycleKindFromWord("chip_break"), CycleKind::ChipBreak);
    EXPECT_EQ(cycleKindFromWord("bore_dwell"), CycleKind::BoreDwell);
    EXPECT_EQ(cycleKindFromWord("chipbreak"), std::nullopt);
    EXPECT_EQ(cycleKindFromWord(""), std::nullopt);
}

}  // namespace
}  // namespace cad::cam
