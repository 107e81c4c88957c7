// The box primitive: its solid and the messages for unusable dimensions.
#include <gtest/gtest.h>

#include <limits>

#include "core/features/box.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

TEST(MakeBox, SpansFromItsCorner)
{
    const auto box = makeBox({10, 20, 30, gp_Pnt(5, 0, 0)});
    ASSERT_TRUE(box.ok()) << box.error();
    EXPECT_EQ(box->ShapeType(), TopAbs_SOLID);
    const BoundingBox bounds = boundingBox(*box);
    EXPECT_NEAR(bounds.xmin, 5.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, 15.0, 1e-9);
    EXPECT_NEAR(bounds.ymin, 0.0, 1e-9);
    EXPECT_NEAR(bounds.ymax, 20.0, 1e-9);
    EXPECT_NEAR(bounds.zmin, 0.0, 1e-9);
    EXPECT_NEAR(bounds.zmax, 30.0, 1e-9);
    EXPECT_NEAR(shapeSummary(*box).volume, 6000.0, 1e-9);
    EXPECT_TRUE(makeBox({2e-7, 1, 1, gp_Pnt()}).ok());
}

TEST(MakeBox, RefusesExtentsThatAreNotAboveZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        BoxSpec spec;
        const char* got;
    } cases[] = {
        {{0, 20, 30, gp_Pnt()}, "width=0.000000, depth=20.000000, height=30.000000"},
        {{10, -5, 30, gp_Pnt()}, "width=10.000000, depth=-5.000000, height=30.000000"},
        {{10, 20, 1e-7, gp_Pnt()}, "width=10.000000, depth=20.000000, height=0.000000"},
        {{1.5, 2.25, -0.0000004, gp_Pnt()}, "width=1.500000, depth=2.250000, height=-0.000000"},
        {{inf, 1, 1, gp_Pnt()}, "width=inf, depth=1.000000, height=1.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.got);
        const auto box = makeBox(c.spec);
        ASSERT_FALSE(box.ok());
        EXPECT_EQ(box.error(),
                  std::string("Box dimensions must all be greater than zero (got ") + c.got + ").");
    }
}

// Far from the origin a small extent rounds away: the kernel still answers "done", but its solid
// has no volume and fails the validity check, so no body may be made of it.
TEST(MakeBox, RefusesASolidThatFailsTheValidityCheck)
{
    const auto box = makeBox({1, 1, 1, gp_Pnt(1e16, 0, 0)});
    ASSERT_FALSE(box.ok());
    EXPECT_EQ(box.error(), "The geometry kernel could not build a valid box of that size at that position.");
}

}  // namespace
}  // namespace cad::geometry
