// Thin walls of closed regions and open chains: shapes, areas and edge names.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <BRepAdaptor_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/features/extrusion.h"
#include "core/features/planar_tools.h"
#include "core/features/thin_wall.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;
using sketch::Entity;
using sketch::kPi;

ProfileRegions rectangle20x10()
{
    auto profile = profileRegions(kXY, rectangleLines(0, 0, 20, 10), false);
    EXPECT_TRUE(profile.ok()) << profile.error();
    return profile.ok() ? *profile : ProfileRegions{};
}

double totalArea(const ProfileRegions& walls)
{
    double area = 0.0;
    for (const TopoDS_Face& f : walls.regions) area += areaOf(f);
    return area;
}

/// Edge names grouped: name -> number of wall edges carrying it.
std::map<std::string, int> nameCounts(const ProfileRegions& walls)
{
    std::map<std::string, int> counts;
    for (const NamedEdge& e : walls.curves) ++counts[e.name];
    return counts;
}

/// The name given to the wall edge whose middle is nearest to the point.
std::string nameNear(const ProfileRegions& walls, const gp_Pnt& point)
{
    const NamedEdge* best = nullptr;
    double distance = 1e100;
    for (const NamedEdge& e : walls.curves) {
        const double d = edgeMiddle(e.edge).Distance(point);
        if (d < distance) {
            distance = d;
            best = &e;
        }
    }
    return best != nullptr && distance < 1e-6 ? best->name : "<none>";
}

TEST(ThinWall, ThicknessMustBePositive)
{
    for (double t : {0.0, 1e-8, 1e-7, -1.0}) {
        const auto walls = thinWallFaces(kXY, rectangle20x10(), {}, t, kWallInside);
        ASSERT_FALSE(walls.ok());
        EXPECT_EQ(walls.error(), "A thin wall needs a thickness.");
    }
}

TEST(ThinWall, RectangleSides)
{
    const struct {
        const char* label;
        int side;
        double area;
        gp_Pnt onLine1;  // middle of the band's edge nearest Line1, and its expected name
        const char* line1Name;
        gp_Pnt awayLine1;  // middle of the other long edge along Line1
        const char* awayName;
    } cases[] = {
        {"inside", kWallInside, 200.0 - 18.0 * 8.0, gp_Pnt(10, 0, 0), "Line1", gp_Pnt(10, 1, 0),
         "Line1.offset"},
        {"outside", kWallOutside, 60.0 + kPi, gp_Pnt(10, 0, 0), "Line1", gp_Pnt(10, -1, 0), "Line1.offset"},
        {"centre", kWallCenter, (230.0 + kPi / 4.0) - 19.0 * 9.0, gp_Pnt(10, -0.5, 0), "Line1.offset",
         gp_Pnt(10, 0.5, 0), "Line1.offset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto walls = thinWallFaces(kXY, rectangle20x10(), {}, 1.0, c.side);
        ASSERT_TRUE(walls.ok()) << walls.error();
        ASSERT_EQ(walls->regions.size(), 1u);
        EXPECT_EQ(walls->openChains, 0);
        EXPECT_EQ(countOf(walls->regions[0], TopAbs_WIRE), 2);
        EXPECT_NEAR(totalArea(*walls), c.area, 1e-6);
        EXPECT_EQ(nameNear(*walls, c.onLine1), c.line1Name);
        EXPECT_EQ(nameNear(*walls, c.awayLine1), c.awayName);
        for (const auto& [name, count] : nameCounts(*walls))
            EXPECT_EQ(name.find(".end"), std::string::npos) << name;
    }
    // Grown corners are arcs a thickness from the nearest line and count as offsets too.
    const auto outside = thinWallFaces(kXY, rectangle20x10(), {}, 1.0, kWallOutside);
    ASSERT_TRUE(outside.ok());
    int arcs = 0;
    for (const NamedEdge& e : outside->curves) {
        if (BRepAdaptor_Curve(e.edge).GetType() == GeomAbs_Circle) {
            ++arcs;
            EXPECT_NE(e.name.find(".offset"), std::string::npos) << e.name;
        }
    }
    EXPECT_EQ(arcs, 4);
}

TEST(ThinWall, NarrowRegionBecomesSolid)
{
    const auto strip = profileRegions(kXY, rectangleLines(0, 0, 20, 1.5), false);
    ASSERT_TRUE(strip.ok());
    const auto walls = thinWallFaces(kXY, *strip, {}, 1.0, kWallInside);
    ASSERT_TRUE(walls.ok()) << walls.error();
    ASSERT_EQ(walls->regions.size(), 1u);
    EXPECT_NEAR(totalArea(*walls), 30.0, 1e-9);
    EXPECT_EQ(countOf(walls->regions[0], TopAbs_WIRE), 1);
}

TEST(ThinWall, OpenLCentredIsOneBand)
{
    const std::vector<Entity> entities{line("Line1", 0, 0, 20, 0), line("Line2", 20, 0, 20, 10)};
    const auto walls = thinWallFaces(kXY, {}, sketchWires(kXY, entities), 2.0, kWallCenter);
    ASSERT_TRUE(walls.ok()) << walls.error();
    ASSERT_EQ(walls->regions.size(), 1u);
    // Bands 2 wide along both lines, the 1 x 1 inner corner counted once, and the outer corner's
    // quarter disc of radius 1.
    EXPECT_NEAR(totalArea(*walls), 40.0 + 20.0 - 1.0 + kPi / 4.0, 1e-6);
}

TEST(ThinWall, OpenLineOutsideNamesItsEdges)
{
    const std::vector<Entity> entities{line("Line1", 0, 0, 10, 0)};
    const auto walls = thinWallFaces(kXY, {}, sketchWires(kXY, entities), 2.0, kWallOutside);
    ASSERT_TRUE(walls.ok()) << walls.error();
    ASSERT_EQ(walls->regions.size(), 1u);
    EXPECT_NEAR(totalArea(*walls), 20.0, 1e-6);
    const std::map<std::string, int> counts = nameCounts(*walls);
    EXPECT_EQ(counts, (std::map<std::string, int>{{"Line1", 1}, {"Line1.offset", 3}}));
    EXPECT_EQ(nameNear(*walls, gp_Pnt(5, 0, 0)), "Line1");

    // Extruded like a profile, the walls are named after the edges.
    const auto solid = extrudeFaces(*walls, gp_Vec(0, 0, 5), "Wall");
    ASSERT_TRUE(solid.ok()) << solid.error();
    EXPECT_FALSE(solid->names.element("Wall.side.Line1").IsNull());
    EXPECT_FALSE(solid->names.element("Wall.side.Line1.offset").IsNull());
    EXPECT_NEAR(volumeOf(solid->shape), 100.0, 1e-6);
}

TEST(ThinWall, ClosedAndOpenTogether)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 20, 10);
    entities.push_back(line("Line9", 40, 0, 50, 0));
    const auto regions = profileRegions(kXY, entities, false);
    ASSERT_TRUE(regions.ok());
    const auto walls = thinWallFaces(kXY, *regions, sketchWires(kXY, entities), 1.0, kWallInside);
    ASSERT_TRUE(walls.ok()) << walls.error();
    ASSERT_EQ(walls->regions.size(), 2u);
    EXPECT_NEAR(areaOf(walls->regions[0]), 56.0, 1e-6);
    EXPECT_NEAR(areaOf(walls->regions[1]), 10.0, 1e-6);
}

TEST(ThinWall, FailuresAreMessages)
{
    const auto nothing = thinWallFaces(kXY, {}, {}, 1.0, kWallInside);
    ASSERT_FALSE(nothing.ok());
    EXPECT_EQ(nothing.error(), "There is nothing to make a wall from.");

    // A counter-clockwise arc of radius 1: the outside band lies towards its centre, where an
    // offset of 3 does not fit; the inside band grows away from it.
    const std::vector<NamedEdge> curl = sketchWires(kXY, {arc("Arc1", 0, 0, 1, 0, 180)});
    const auto tight = thinWallFaces(kXY, {}, curl, 3.0, kWallOutside);
    ASSERT_FALSE(tight.ok());
    EXPECT_EQ(tight.error(), "The wall is too thick for the curves' tightest bends; make it thinner.");
    const auto centred = thinWallFaces(kXY, {}, curl, 3.0, kWallCenter);
    ASSERT_FALSE(centred.ok());
    EXPECT_EQ(centred.error(), tight.error());
    const auto away = thinWallFaces(kXY, {}, curl, 3.0, kWallInside);
    ASSERT_TRUE(away.ok()) << away.error();
    EXPECT_NEAR(totalArea(*away), kPi / 2.0 * (16.0 - 1.0), 1e-6);
}

TEST(OffsetRegion, GrowsShrinksAndKeepsHoles)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 40, 20);
    entities.push_back(circle("Circle1", 20, 10, 5));
    const auto plate = profileRegions(kXY, entities, false);
    ASSERT_TRUE(plate.ok());
    const TopoDS_Face& face = plate->regions[0];
    EXPECT_TRUE(offsetRegion(face, 1e-8).IsSame(face));
    // Grown by 1: the outline gains its perimeter and rounded corners, the hole shrinks to r = 4.
    const TopoDS_Shape grown = offsetRegion(face, 1.0);
    ASSERT_FALSE(grown.IsNull());
    EXPECT_NEAR(areaOf(grown), 800.0 + 120.0 + kPi - 16.0 * kPi, 1e-6);
    const TopoDS_Shape shrunk = offsetRegion(face, -1.0);
    ASSERT_FALSE(shrunk.IsNull());
    EXPECT_NEAR(areaOf(shrunk), 38.0 * 18.0 - 36.0 * kPi, 1e-6);
}

}  // namespace
}  // namespace cad::geometry
