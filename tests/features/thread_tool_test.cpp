// The thread tool: a helical groove of the right size and turns, its refusals, and the
// positive-volume normalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>

#include "core/features/shape_info.h"
#include "core/features/thread_tool.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using testing::volumeOf;

const double kTan30 = std::tan(std::numbers::pi / 6.0);

/// The groove's cross-section area: a trapezoid of open width w, deep width f and height h.
double profileArea(double openRadius, double deepRadius, double flat)
{
    const double h = std::abs(deepRadius - openRadius);
    const double w = 2.0 * kTan30 * h + flat;
    return (w + flat) / 2.0 * h;
}

TEST(ThreadTool, OutsideM6GrooveSweptAlongTheAxis)
{
    // An outside M6 x 1 thread with a 0.05 mm overlap, 10 mm along +Z from z = 2.
    const double r1 = 3.05;
    const double r2 = 2.3866;
    const double flat = 0.1667;
    const Result<TopoDS_Shape> tool = threadTool(gp_Ax1(gp_Pnt(0, 0, 2), gp::DZ()), 10.0, 1.0, r1, r2, flat);
    ASSERT_TRUE(tool.ok()) << tool.error();
    EXPECT_TRUE(isValidShape(*tool));
    EXPECT_EQ(testing::countOf(*tool, TopAbs_SOLID), 1);

    // Pappus: the profile swept 10 turns round a centroid radius between r2 and r1.
    const double area = profileArea(r1, r2, flat);
    const double volume = volumeOf(*tool);
    EXPECT_GT(volume, area * 2.0 * std::numbers::pi * r2 * 10.0);
    EXPECT_LT(volume, area * 2.0 * std::numbers::pi * r1 * 10.0 * 1.01);

    const BoundingBox box = boundingBox(*tool);
    EXPECT_NEAR(box.zmin, 2.0 - 0.5 * (2 * kTan30 * (r1 - r2) + flat), 0.05);
    EXPECT_NEAR(box.zmax, 12.0 + 0.5 * (2 * kTan30 * (r1 - r2) + flat), 0.05);
    EXPECT_NEAR(box.xmax, r1, 0.01);
    // Large faces are divided about once a turn.
    EXPECT_GE(testing::countOf(*tool, TopAbs_FACE), 20);
}

TEST(ThreadTool, PointedGrooveAndPartTurn)
{
    // Flat 0: a triangle profile; 2.5 turns ending part way round.
    const Result<TopoDS_Shape> tool = threadTool(gp_Ax1(gp::Origin(), -gp::DZ()), 2.5, 1.0, 2.4, 3.0, 0.0);
    ASSERT_TRUE(tool.ok()) << tool.error();
    EXPECT_TRUE(isValidShape(*tool));
    EXPECT_GT(volumeOf(*tool), 0.0);
    const BoundingBox box = boundingBox(*tool);
    EXPECT_LT(box.zmax, 0.5);
    EXPECT_NEAR(box.zmin, -2.5 - kTan30 * 0.6, 0.05);
}

TEST(ThreadTool, Refusals)
{
    const gp_Ax1 axis(gp::Origin(), gp::DZ());
    const struct {
        double length, pitch, open, deep, flat;
        const char* message;
    } cases[] = {
        {0.0, 1.0, 3.0, 2.4, 0.1, "A thread needs a pitch and a length."},
        {10.0, 0.0, 3.0, 2.4, 0.1, "A thread needs a pitch and a length."},
        {10.0, -1.0, 3.0, 2.4, 0.1, "A thread needs a pitch and a length."},
        {10.0, 0.5, 3.0, 2.5, 0.125, "The thread's profile is too deep for its pitch."},
        {1000.5, 1.0, 3.0, 2.4, 0.1, "A modelled thread can have at most 1000 turns; make it cosmetic."},
        {1e300, 1e-6, 3.0, 2.4, 0.0, "A modelled thread can have at most 1000 turns; make it cosmetic."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " / " + std::to_string(c.pitch));
        const Result<TopoDS_Shape> tool = threadTool(axis, c.length, c.pitch, c.open, c.deep, c.flat);
        ASSERT_FALSE(tool.ok());
        EXPECT_EQ(tool.error(), c.message);
    }
}

TEST(ThreadTool, WithPositiveVolumeTurnsInsideOutSolidsBack)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    EXPECT_NEAR(volumeOf(withPositiveVolume(box)), 24.0, 1e-9);
    box.Reverse();
    ASSERT_LT(volumeOf(box), 0.0);
    EXPECT_NEAR(volumeOf(withPositiveVolume(box)), 24.0, 1e-9);
}

}  // namespace
}  // namespace cad::geometry
