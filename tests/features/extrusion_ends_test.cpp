// Extrusions up to a face or a body, and tapered extrusions.
#include <gtest/gtest.h>

#include <cmath>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/features/extrusion_ends.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;
using sketch::kPi;

ProfileRegions square10()
{
    auto profile = profileRegions(kXY, rectangleLines(0, 0, 10, 10), false);
    EXPECT_TRUE(profile.ok()) << profile.error();
    return profile.ok() ? *profile : ProfileRegions{};
}

TopoDS_Shape planeFace(const gp_Pnt& at, const gp_Dir& normal, double half = 1.0)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(at, normal), -half, half, -half, half).Face();
}

TEST(ExtrudeUpTo, FlatFacesCountAsTheirWholePlane)
{
    const struct {
        const char* label;
        TopoDS_Shape target;
        double volume;
        double endZ;  // centre height of the ".end" face
    } cases[] = {
        {"small face above", planeFace(gp_Pnt(50, 50, 7), gp::DZ()), 700.0, 7.0},
        {"face below, facing down", planeFace(gp_Pnt(0, 0, -6), -gp::DZ()), 600.0, -6.0},
        {"slanted face", planeFace(gp_Pnt(0, 0, 10), gp_Dir(1, 0, 1)), 500.0, 5.0}  // up to z = 10 - x,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto solid = extrudeUpTo(square10(), gp::DZ(), c.target, "E");
        ASSERT_TRUE(solid.ok()) << solid.error();
        EXPECT_EQ(solid->shape.ShapeType(), TopAbs_SOLID);
        EXPECT_TRUE(isValidShape(solid->shape));
        EXPECT_NEAR(volumeOf(solid->shape), c.volume, 1e-6);
        ASSERT_FALSE(face(*solid, "E.end").IsNull());
        EXPECT_NEAR(centreOf(face(*solid, "E.end")).Z(), c.endZ, 1e-9);
        EXPECT_NEAR(centreOf(face(*solid, "E.start")).Z(), 0.0, 1e-9);
        EXPECT_FALSE(face(*solid, "E.side.Line1").IsNull());
        EXPECT_TRUE(face(*solid, "E.end[2]").IsNull());
    }
}

TEST(ExtrudeUpTo, BodiesStopItAtTheirNearSurface)
{
    const auto toBlock = extrudeUpTo(square10(), gp::DZ(),
                                     BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 4), gp_Pnt(15, 15, 8)).Shape(), "E");
    ASSERT_TRUE(toBlock.ok()) << toBlock.error();
    EXPECT_NEAR(volumeOf(toBlock->shape), 400.0, 1e-6);
    EXPECT_NEAR(centreOf(face(*toBlock, "E.end")).Z(), 4.0, 1e-9);

    // A big cylinder lying along Y whose lowest line is 5 above the square's middle.
    const TopoDS_Shape drum =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, -5, 25), gp::DY()), 20.0, 20.0).Shape();
    const auto toDrum = extrudeUpTo(square10(), gp::DZ(), drum, "E");
    ASSERT_TRUE(toDrum.ok()) << toDrum.error();
    const double under = 10.0 * (250.0 - (5.0 * std::sqrt(375.0) + 400.0 * std::asin(0.25)));
    EXPECT_NEAR(volumeOf(toDrum->shape), under, 1e-6 * under);
    EXPECT_EQ(shapeKind(face(*toDrum, "E.end")).geometry, "Cylinder");
}

TEST(ExtrudeUpTo, TargetsThatDoNotStopEverythingFail)
{
    const char* passes = "The face or body doesn't stop the whole profile: part of it would extrude past it.";
    const struct {
        const char* label;
        TopoDS_Shape target;
        const char* message;
    } cases[] = {
        {"a block over half the profile", BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 4), gp_Pnt(5, 15, 8)).Shape(),
         passes},
        {"a curved face too small",
         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 4, 8), gp::DY()), 1.0, 2.0).Face(), passes},
        {"the sketch plane itself", planeFace(gp_Pnt(0, 0, 0), gp::DZ()), passes},
        {"nothing", TopoDS_Shape(), "There is no face or body to extrude up to."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto solid = extrudeUpTo(square10(), gp::DZ(), c.target, "E");
        ASSERT_FALSE(solid.ok());
        EXPECT_EQ(solid.error(), c.message);
    }
    const auto none = extrudeUpTo(ProfileRegions{}, gp::DZ(), planeFace(gp_Pnt(0, 0, 5), gp::DZ()), "E");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "There is no profile to extrude.");
}

/// The volume of a frustum of height h between parallel faces of areas a and b.
double frustum(double h, double a, double b)
{
    return h / 3.0 * (a + b + std::sqrt(a * b));
}

TEST(ExtrudeTapered, WallsLeanByTheAngle)
{
    const double t5 = std::tan(5.0 * kPi / 180.0);
    const double t10 = std::tan(10.0 * kPi / 180.0);
    const struct {
        const char* label;
        std::vector<sketch::Entity> entities;
        gp_Vec vector;
        double angle;
        double volume;
    } cases[] = {
        {"narrowing square", rectangleLines(0, 0, 10, 10), gp_Vec(0, 0, 5), 5.0,
         frustum(5, 100, std::pow(10 - 10 * t5, 2))},
        {"widening square", rectangleLines(0, 0, 10, 10), gp_Vec(0, 0, 5), -5.0,
         frustum(5, 100, std::pow(10 + 10 * t5, 2))},
        {"narrowing downwards", rectangleLines(0, 0, 10, 10), gp_Vec(0, 0, -5), 5.0,
         frustum(5, 100, std::pow(10 - 10 * t5, 2))},
        {"cone",
         {circle("Circle1", 0, 0, 5)},
         gp_Vec(0, 0, 5),
         10.0,
         frustum(5, 25 * kPi, kPi * std::pow(5 - 5 * t10, 2))},
        {"no taper", rectangleLines(0, 0, 10, 10), gp_Vec(0, 0, 5), 0.0, 500.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto profile = profileRegions(kXY, c.entities, false);
        ASSERT_TRUE(profile.ok());
        const auto solid = extrudeTapered(*profile, c.vector, c.angle, "E");
        ASSERT_TRUE(solid.ok()) << solid.error();
        EXPECT_TRUE(isValidShape(solid->shape));
        EXPECT_NEAR(volumeOf(solid->shape), c.volume, 1e-6 * c.volume);
        EXPECT_NEAR(centreOf(face(*solid, "E.start")).Z(), 0.0, 1e-9);
        EXPECT_NEAR(centreOf(face(*solid, "E.end")).Z(), c.vector.Z(), 1e-9);
        const char* wall = c.entities.size() == 1 ? "E.side.Circle1" : "E.side.Line2";
        EXPECT_FALSE(face(*solid, wall).IsNull());
    }
}

TEST(ExtrudeTapered, HolesWidenWhereTheOutlineNarrows)
{
    std::vector<sketch::Entity> entities = rectangleLines(0, 0, 40, 20);
    entities.push_back(circle("Circle1", 20, 10, 5));
    const auto profile = profileRegions(kXY, entities, false);
    ASSERT_TRUE(profile.ok());
    const auto solid = extrudeTapered(*profile, gp_Vec(0, 0, 5), 3.0, "E", gp_Vec(0, 0, 1));
    ASSERT_TRUE(solid.ok()) << solid.error();
    const double t = std::tan(3.0 * kPi / 180.0);
    // Sides a and b shrinking by 2 t z at height z: the integral of (a - 2 t z)(b - 2 t z) over z.
    const double outer = 800.0 * 5.0 - t * 25.0 * 60.0 + 4.0 / 3.0 * t * t * 125.0;
    const double hole = frustum(5, 25 * kPi, kPi * std::pow(5 + 5 * t, 2));
    EXPECT_NEAR(volumeOf(solid->shape), outer - hole, 1e-6 * (outer - hole));
    EXPECT_NEAR(boundingBox(solid->shape).zmin, 1.0, 1e-9);
}

TEST(ExtrudeTapered, FailuresAreMessages)
{
    const struct {
        const char* label;
        double height;
        double angle;
        const char* message;
    } cases[] = {
        {"right angle", 5, 90, "The taper angle must lie between -90 and 90 degrees."},
        {"beyond", 5, -120, "The taper angle must lie between -90 and 90 degrees."},
        {"not a number", 5, std::nan(""), "The taper angle must lie between -90 and 90 degrees."},
        {"closing up before the end", 20, 30, "The walls can't be tapered by that angle."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto solid = extrudeTapered(square10(), gp_Vec(0, 0, c.height), c.angle, "E");
        ASSERT_FALSE(solid.ok());
        EXPECT_EQ(solid.error(), c.message);
    }
}

}  // namespace
}  // namespace cad::geometry
