// Pattern transforms: rows and grids in their order, turns about an axis with the full-turn rule,
// and copies along a path measured from the end nearer the anchor, turning with it (a half turn
// about the normal where the path runs back).
#include "core/features/pattern_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>

#include "tests/sketch/point_matchers.h"

namespace cad::geometry {
namespace {

using sketch::testing::near3d;

TopoDS_Shape segment(double x1, double y1, double x2, double y2)
{
    return BRepBuilderAPI_MakeEdge(gp_Pnt(x1, y1, 0), gp_Pnt(x2, y2, 0)).Edge();
}

/// The arc about (cx, cy) from angle a1 to a2 (degrees, counter-clockwise).
TopoDS_Shape arcEdge(double cx, double cy, double r, double a1, double a2)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(cx, cy, 0), gp::DZ()), r);
    return BRepBuilderAPI_MakeEdge(
               GC_MakeArcOfCircle(circle, a1 * std::numbers::pi / 180, a2 * std::numbers::pi / 180, true)
                   .Value())
        .Edge();
}

gp_Pnt moved(const gp_Trsf& transform, double x, double y)
{
    return gp_Pnt(x, y, 0).Transformed(transform);
}

TEST(RectangularTransforms, RowsThenColumnsInOrder)
{
    struct Case {
        const char* name;
        int count;
        double spacing;
        std::optional<gp_Vec> second;
        int count2;
        double spacing2;
        std::vector<gp_Pnt> expected;  ///< where the origin goes
    };
    const gp_Vec x(1, 0, 0);
    const gp_Vec y(0, 1, 0);
    const Case cases[] = {
        {"row", 3, 10, std::nullopt, 1, 0, {{10, 0, 0}, {20, 0, 0}}},
        {"grid", 3, 10, y, 2, 5, {{10, 0, 0}, {20, 0, 0}, {0, 5, 0}, {10, 5, 0}, {20, 5, 0}}},
        {"second only", 1, 10, y, 3, 4, {{0, 4, 0}, {0, 8, 0}}},
        {"no second direction", 2, -10, std::nullopt, 3, 4, {{-10, 0, 0}}},
        {"nothing", 0, 10, y, 1, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<gp_Trsf> transforms =
            rectangularTransforms(x, c.count, c.spacing, c.second, c.count2, c.spacing2);
        ASSERT_EQ(transforms.size(), c.expected.size());
        for (std::size_t i = 0; i < transforms.size(); ++i) {
            EXPECT_TRUE(
                near3d(gp::Origin().Transformed(transforms[i]), c.expected[i].X(), c.expected[i].Y(), 0));
            EXPECT_EQ(transforms[i].Form(), gp_Translation);
        }
    }
}

TEST(CircularTransforms, FullTurnsShareTheCircle)
{
    struct Case {
        int count;
        double angle;
        std::vector<double> turns;  ///< degrees
    };
    const Case cases[] = {
        {4, 360, {90, 180, 270}},
        {4, 180, {60, 120, 180}},
        {4, -360, {-90, -180, -270}},
        {4, 360.0000000001, {90, 180, 270}},
        {2, 90, {90}},
        {1, 360, {}},
        {0, 360, {}},
    };
    // About the axis through (1, 2) along +Z: the point (11, 2) turns on a circle of radius 10.
    const gp_Ax1 axis(gp_Pnt(1, 2, 0), gp::DZ());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const std::vector<gp_Trsf> transforms = circularTransforms(axis, c.count, c.angle);
        ASSERT_EQ(transforms.size(), c.turns.size());
        for (std::size_t i = 0; i < transforms.size(); ++i) {
            const double a = c.turns[i] * std::numbers::pi / 180;
            EXPECT_TRUE(
                near3d(moved(transforms[i], 11, 2), 1 + 10 * std::cos(a), 2 + 10 * std::sin(a), 0, 1e-9));
        }
    }
}

TEST(PathTransforms, CopiesAlongAStraightPath)
{
    const std::vector<TopoDS_Shape> path = {segment(0, 0, 100, 0)};
    struct Case {
        const char* name;
        int count;
        double spacing;
        gp_Pnt anchor;
        std::vector<double> moves;  ///< along x
    };
    const Case cases[] = {
        {"spread from the start", 3, 0, {-5, 3, 0}, {50, 100}},
        {"spacing from the start", 3, 30, {0, 0, 0}, {30, 60}},
        {"within the tolerance", 3, 50.0000004, {0, 0, 0}, {50.0000004, 100.0000008}},
        {"from the nearer end", 3, 30, {90, 0, 0}, {-30, -60}},
        {"a tie goes to the start", 2, 0, {50, 7, 0}, {100}},
        {"one copy", 1, 0, {0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool follow : {true, false}) {
            const Result<std::vector<gp_Trsf>> transforms =
                pathTransforms(path, c.count, c.spacing, follow, c.anchor);
            ASSERT_TRUE(transforms.ok()) << transforms.error();
            ASSERT_EQ(transforms->size(), c.moves.size());
            for (std::size_t i = 0; i < c.moves.size(); ++i) {
                EXPECT_TRUE(near3d(moved((*transforms)[i], 3, 4), 3 + c.moves[i], 4, 0, 1e-7));
            }
        }
    }
    const Result<std::vector<gp_Trsf>> tooFar = pathTransforms(path, 3, 60, true, gp::Origin());
    ASSERT_FALSE(tooFar.ok());
    EXPECT_EQ(tooFar.error(), "The copies don't fit on the path at that spacing.");
    const Result<std::vector<gp_Trsf>> noCurves = pathTransforms({}, 3, 0, true, gp::Origin());
    ASSERT_FALSE(noCurves.ok());
    EXPECT_EQ(noCurves.error(), "The path has no curves.");
}

TEST(PathTransforms, FollowingCopiesTurnWithThePath)
{
    // A quarter circle from (10, 0) to (0, 10): the copy halfway is turned by 45 degrees.
    const std::vector<TopoDS_Shape> quarter = {arcEdge(0, 0, 10, 0, 90)};
    const Result<std::vector<gp_Trsf>> turned = pathTransforms(quarter, 3, 0, true, gp_Pnt(11, 0, 0));
    ASSERT_TRUE(turned.ok()) << turned.error();
    const double r = std::sqrt(0.5);
    EXPECT_TRUE(near3d(moved((*turned)[0], 11, 0), 11 * r, 11 * r, 0, 1e-7));
    EXPECT_TRUE(near3d(moved((*turned)[1], 11, 0), 0, 11, 0, 1e-7));
    const Result<std::vector<gp_Trsf>> kept = pathTransforms(quarter, 3, 0, false, gp_Pnt(11, 0, 0));
    ASSERT_TRUE(kept.ok()) << kept.error();
    EXPECT_TRUE(near3d(moved((*kept)[0], 11, 0), 10 * r + 1, 10 * r, 0, 1e-7));

    // Out along y = 0, round a half circle and back along y = 40: the copy at the far end runs
    // back, turned half a turn in the plane rather than flipped over.
    const std::vector<TopoDS_Shape> hairpin = {segment(0, 0, 100, 0), arcEdge(100, 20, 20, 270, 450),
                                               segment(100, 40, 0, 40)};
    for (const gp_Pnt& anchor : {gp_Pnt(0, 2.5, 0), gp_Pnt(0, 37.5, 0)}) {
        SCOPED_TRACE(anchor.Y());
        const Result<std::vector<gp_Trsf>> back = pathTransforms(hairpin, 2, 0, true, anchor);
        ASSERT_TRUE(back.ok()) << back.error();
        const gp_Trsf& t = back->front();
        const double from = anchor.Y() < 20 ? 0 : 40;
        const double to = 40 - from;
        EXPECT_TRUE(near3d(moved(t, 0, from), 0, to, 0, 1e-7));
        EXPECT_TRUE(near3d(moved(t, 0, from + 5), 0, to - 5, 0, 1e-7));
        EXPECT_TRUE(near3d(moved(t, 3, from), -3, to, 0, 1e-7));
        EXPECT_TRUE(near3d(gp_Pnt(0, 0, 1).Transformed(t).Translated(gp_Vec(t.TranslationPart()).Reversed()),
                           0, 0, 1, 1e-9));
    }
}

}  // namespace
}  // namespace cad::geometry
