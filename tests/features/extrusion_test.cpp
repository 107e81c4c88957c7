// Extrusion of profile regions: solids, face names, fusing of touching regions and extents.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include "core/features/boolean_step.h"
#include "core/features/extrusion.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;
using sketch::Entity;
using sketch::kPi;

ProfileRegions profileOf(const std::vector<Entity>& entities, bool includeHoles = false)
{
    auto profile = profileRegions(kXY, entities, includeHoles);
    EXPECT_TRUE(profile.ok()) << profile.error();
    return profile.ok() ? *profile : ProfileRegions{};
}

std::vector<Entity> plateSketch()
{
    std::vector<Entity> entities = rectangleLines(0, 0, 40, 20);
    entities.push_back(circle("Circle1", 20, 10, 5));
    return entities;
}

std::vector<std::string> faceNames(const NamedShape& shape)
{
    std::vector<std::string> names;
    for (const auto& [name, f] : shape.names.ofKind(TopAbs_FACE)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ExtrudeFaces, PlateWithAHoleHasItsVolumeAndNamedFaces)
{
    const auto plate = extrudeFaces(profileOf(plateSketch()), gp_Vec(0, 0, 5), "Extrude1");
    ASSERT_TRUE(plate.ok()) << plate.error();
    EXPECT_EQ(plate->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(isValidShape(plate->shape));
    const double expected = 4000.0 - 125.0 * kPi;
    EXPECT_NEAR(volumeOf(plate->shape), expected, 1e-6 * expected);
    EXPECT_EQ(faceNames(*plate),
              (std::vector<std::string>{"Extrude1.end", "Extrude1.side.Circle1", "Extrude1.side.Line1",
                                        "Extrude1.side.Line2", "Extrude1.side.Line3", "Extrude1.side.Line4",
                                        "Extrude1.start"}));
    const struct {
        const char* name;
        gp_Pnt centre;
    } faces[] = {
        {"Extrude1.start", gp_Pnt(20, 10, 0)},          {"Extrude1.end", gp_Pnt(20, 10, 5)},
        {"Extrude1.side.Line1", gp_Pnt(20, 0, 2.5)},    {"Extrude1.side.Line2", gp_Pnt(40, 10, 2.5)},
        {"Extrude1.side.Line3", gp_Pnt(20, 20, 2.5)},   {"Extrude1.side.Line4", gp_Pnt(0, 10, 2.5)},
        {"Extrude1.side.Circle1", gp_Pnt(20, 10, 2.5)},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.name);
        const TopoDS_Shape found = face(*plate, f.name);
        ASSERT_FALSE(found.IsNull());
        EXPECT_TRUE(centreOf(found).IsEqual(f.centre, 1e-9));
    }
    EXPECT_EQ(shapeKind(face(*plate, "Extrude1.side.Circle1")).geometry, "Cylinder");

    // A slot 10 mm wide from x = 20 to 30, open at y = 0 and ending at y = 17: it takes
    // 10 x 17 x 5 less the half of the hole that is already empty.
    const auto tool = extrudeFaces(profileOf(rectangleLines(20, -5, 30, 17, 5)), gp_Vec(0, 0, 7), "Extrude2",
                                   gp_Vec(0, 0, -1));
    ASSERT_TRUE(tool.ok()) << tool.error();
    const auto cut = combineWithBody(*plate, *tool, CombineOperation::Cut);
    ASSERT_TRUE(cut.ok()) << cut.error();
    const double left = 3150.0 - 62.5 * kPi;
    EXPECT_NEAR(volumeOf(cut->shape), left, 1e-6 * left);
    EXPECT_EQ(cut->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_TRUE(centreOf(face(*cut, "Extrude2.side.Line8")).IsEqual(gp_Pnt(20, 2.5, 2.5), 1e-9));
    EXPECT_TRUE(centreOf(face(*cut, "Extrude2.side.Line6")).IsEqual(gp_Pnt(30, 8.5, 2.5), 1e-9));
    EXPECT_TRUE(centreOf(face(*cut, "Extrude2.side.Line7")).IsEqual(gp_Pnt(25, 17, 2.5), 1e-9));
    EXPECT_TRUE(centreOf(face(*cut, "Extrude1.side.Line2")).IsEqual(gp_Pnt(40, 10, 2.5), 1e-9));
    EXPECT_FALSE(face(*cut, "Extrude1.side.Circle1").IsNull());
    EXPECT_TRUE(face(*cut, "Extrude2.side.Line5").IsNull());
}

TEST(ExtrudeFaces, FullCircleHasOneWall)
{
    const auto rod = extrudeFaces(profileOf({circle("Circle3", 0, 0, 2)}), gp_Vec(0, 0, 10), "Pad");
    ASSERT_TRUE(rod.ok()) << rod.error();
    EXPECT_EQ(faceNames(*rod), (std::vector<std::string>{"Pad.end", "Pad.side.Circle3", "Pad.start"}));
    EXPECT_NEAR(volumeOf(rod->shape), 40.0 * kPi, 1e-9);
}

TEST(ExtrudeFaces, AgainstTheNormalStillStartsOnTheSketchPlane)
{
    const auto down = extrudeFaces(profileOf(rectangleLines(0, 0, 10, 10)), gp_Vec(0, 0, -4), "E");
    ASSERT_TRUE(down.ok()) << down.error();
    EXPECT_NEAR(volumeOf(down->shape), 400.0, 1e-9);
    EXPECT_NEAR(centreOf(face(*down, "E.start")).Z(), 0.0, 1e-9);
    EXPECT_NEAR(centreOf(face(*down, "E.end")).Z(), -4.0, 1e-9);
    EXPECT_NEAR(boundingBox(down->shape).zmin, -4.0, 1e-9);
}

TEST(ExtrudeFaces, UnnamedEdgesMakeEdgeWalls)
{
    ProfileRegions bare = profileOf(rectangleLines(0, 0, 10, 10));
    bare.curves.clear();
    const auto block = extrudeFaces(bare, gp_Vec(0, 0, 1), "E");
    ASSERT_TRUE(block.ok()) << block.error();
    EXPECT_EQ(faceNames(*block), (std::vector<std::string>{"E.end", "E.side.edge", "E.side.edge[2]",
                                                           "E.side.edge[3]", "E.side.edge[4]", "E.start"}));
}

TEST(ExtrudeFaces, RegionsSharingAnEdgeFuseIntoOneSolid)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 20, 10);
    entities.push_back(line("Line5", 8, 0, 8, 10));
    const ProfileRegions profile = profileOf(entities);
    ASSERT_EQ(profile.regions.size(), 2u);
    const auto block = extrudeFaces(profile, gp_Vec(0, 0, 3), "E");
    ASSERT_TRUE(block.ok()) << block.error();
    EXPECT_EQ(block->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(countOf(block->shape, TopAbs_FACE), 6);
    EXPECT_NEAR(volumeOf(block->shape), 600.0, 1e-9);
    EXPECT_TRUE(centreOf(face(*block, "E.start")).IsEqual(gp_Pnt(10, 5, 0), 1e-9));
    EXPECT_TRUE(centreOf(face(*block, "E.end")).IsEqual(gp_Pnt(10, 5, 3), 1e-9));
    EXPECT_TRUE(face(*block, "E.side.Line5").IsNull());
}

TEST(ExtrudeFaces, TouchingRegionsFuseWhateverLiesBetweenThemAlongX)
{
    // Along x the disc's box comes between the two halves of the split rectangle, which touch;
    // the halves still fuse, and the disc stays a solid of its own.
    std::vector<Entity> entities = rectangleLines(0, 0, 20, 10);
    entities.push_back(line("Line5", 8, 0, 8, 10));
    entities.push_back(circle("Circle1", 4, 30, 1));
    const ProfileRegions profile = profileOf(entities);
    ASSERT_EQ(profile.regions.size(), 3u);
    const auto blocks = extrudeFaces(profile, gp_Vec(0, 0, 2), "E");
    ASSERT_TRUE(blocks.ok()) << blocks.error();
    EXPECT_EQ(countOf(blocks->shape, TopAbs_SOLID), 2);
    EXPECT_TRUE(face(*blocks, "E.side.Line5").IsNull());
    EXPECT_NEAR(volumeOf(blocks->shape), 400.0 + 2.0 * kPi, 1e-6);
}

TEST(ExtrudeFaces, RegionsApartStaySeparateWithTheirOwnNames)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 10, 10);
    entities.push_back(circle("Circle1", 30, 5, 2));
    const auto pair = extrudeFaces(profileOf(entities), gp_Vec(0, 0, 2), "E");
    ASSERT_TRUE(pair.ok()) << pair.error();
    EXPECT_EQ(pair->shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(countOf(pair->shape, TopAbs_SOLID), 2);
    // The regions' origins ("Circle1" before "Line1") order the repeated names.
    EXPECT_TRUE(centreOf(face(*pair, "E.start")).IsEqual(gp_Pnt(30, 5, 0), 1e-9));
    EXPECT_TRUE(centreOf(face(*pair, "E.start[2]")).IsEqual(gp_Pnt(5, 5, 0), 1e-9));
    EXPECT_FALSE(face(*pair, "E.side.Circle1").IsNull());
    EXPECT_FALSE(face(*pair, "E.side.Line4").IsNull());
}

TEST(ExtrudeFaces, WithAMemoryRegionsKeepTheirNamesAcrossSketchChanges)
{
    // Builds of one feature from one memory while its sketch changes; each row lists where the
    // end caps named so are (nothing: the name no longer resolves).
    const std::vector<Entity> plate = rectangleLines(0, 0, 10, 10);
    std::vector<Entity> withDisc = plate;
    withDisc.push_back(circle("Circle1", 30, 5, 2));
    std::vector<Entity> split = plate;
    split.push_back(line("Line5", 4, 0, 4, 10));
    const std::optional<gp_Pnt> none;
    const struct {
        const char* label;
        std::vector<Entity> sketch;
        std::optional<gp_Pnt> end;
        std::optional<gp_Pnt> end2;
    } builds[] = {
        {"the plate", plate, gp_Pnt(5, 5, 2), none},
        // Without the memory the disc would take "E.end" ("Circle1" sorts before "Line1").
        {"a disc beside it", withDisc, gp_Pnt(5, 5, 2), gp_Pnt(30, 5, 2)},
        {"the disc alone kept", {circle("Circle1", 30, 5, 2)}, none, gp_Pnt(30, 5, 2)},
        {"both again", withDisc, gp_Pnt(5, 5, 2), gp_Pnt(30, 5, 2)},
        {"the plate alone", plate, gp_Pnt(5, 5, 2), none},
        // Two regions fused back into one: the one cap replaces the one cap.
        {"the plate split by a line", split, gp_Pnt(5, 5, 2), none},
    };
    NameMemory memory;
    for (const auto& build : builds) {
        SCOPED_TRACE(build.label);
        const auto built =
            extrudeFaces(profileOf(build.sketch), gp_Vec(0, 0, 2), "E", gp_Vec(0, 0, 0), &memory);
        ASSERT_TRUE(built.ok()) << built.error();
        for (const auto& [name, where] : {std::pair{"E.end", build.end}, std::pair{"E.end[2]", build.end2}}) {
            SCOPED_TRACE(name);
            const TopoDS_Shape found = face(*built, name);
            ASSERT_EQ(found.IsNull(), !where.has_value());
            if (where) {
                EXPECT_TRUE(centreOf(found).IsEqual(*where, 1e-9));
            }
        }
    }
}

// Many regions are split, copied and swept on the kernel's thread pool: the regions, their curve
// names and the tool's element names come out the same, in the same order, as one at a time.
TEST(ExtrudeFaces, ManyRegionsComeOutAsOneAtATime)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 70, 70);
    for (int i = 0; i < 36; ++i) {
        entities.push_back(
            circle("Circle" + std::to_string(i + 1), 5 + 10 * (i % 6) + (i % 3), 5 + 10 * (i / 6), 2.5));
    }
    // Two crossing circles make three regions and cut pieces.
    entities.push_back(circle("Circle37", 65, 65, 2));
    entities.push_back(circle("Circle38", 66.5, 65, 2));
    const auto outcome = [&](bool parallel) {
        setKernelParallel(parallel);
        const ProfileRegions profile = profileOf(entities, true);
        std::vector<std::string> text;
        for (const TopoDS_Face& region : profile.regions) text.push_back(regionName(profile, region));
        for (const NamedEdge& curve : profile.curves) text.push_back(curve.name);
        const Result<NamedShape> tool = extrudeFaces(profile, gp_Vec(0, 0, 3), "Extrude1", gp_Vec(0, 0, -1));
        EXPECT_TRUE(tool.ok()) << (tool.ok() ? "" : tool.error());
        if (tool.ok()) {
            for (const TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
                for (const auto& [name, element] : tool->names.ofKind(kind)) text.push_back(name);
            }
            text.push_back(std::to_string(std::lround(shapeSummary(tool->shape).volume * 1000)));
        }
        setKernelParallel(true);
        return text;
    };
    const std::vector<std::string> serial = outcome(false);
    EXPECT_GT(serial.size(), 100u);
    EXPECT_EQ(outcome(true), serial);
}

TEST(ExtrudeFaces, NothingToSweepFails)
{
    const auto none = extrudeFaces(ProfileRegions{}, gp_Vec(0, 0, 1), "E");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "There is no profile to extrude.");
    const auto flat = extrudeFaces(profileOf(rectangleLines(0, 0, 1, 1)), gp_Vec(0, 0, 1e-7), "E");
    ASSERT_FALSE(flat.ok());
    EXPECT_EQ(flat.error(), "The extrusion distance must not be zero.");
}

TEST(ExtrusionSweep, Extents)
{
    const gp_Dir z(0, 0, 1);
    const struct {
        const char* extent;
        double distance;
        double distance2;
        double from;  // z of the start face
        double to;    // z of the far cap
    } cases[] = {
        {"one_side", 10, 0, 0, 10},   {"one_side", -10, 4, 0, -10},  {"symmetric", 10, 0, -5, 5},
        {"symmetric", -10, 0, 5, -5}, {"two_sides", 10, 4, -4, 10},  {"two_sides", 10, -4, -4, 10},
        {"two_sides", 10, 0, 0, 10},  {"two_sides", -10, 4, 4, -10}, {"sideways", 10, 4, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extent) + " " + std::to_string(c.distance) + " " +
                     std::to_string(c.distance2));
        const ExtrusionSweep sweep = extrusionSweep(z, c.distance, c.extent, c.distance2);
        EXPECT_NEAR(sweep.offset.Z(), c.from, 1e-12);
        EXPECT_NEAR(sweep.offset.Z() + sweep.vector.Z(), c.to, 1e-12);
        const auto solid =
            extrudeFaces(profileOf(rectangleLines(0, 0, 2, 2)), sweep.vector, "E", sweep.offset);
        ASSERT_TRUE(solid.ok()) << solid.error();
        EXPECT_NEAR(centreOf(face(*solid, "E.start")).Z(), c.from, 1e-9);
        EXPECT_NEAR(centreOf(face(*solid, "E.end")).Z(), c.to, 1e-9);
        EXPECT_NEAR(volumeOf(solid->shape), 4.0 * std::abs(c.to - c.from), 1e-9);
    }
}

}  // namespace
}  // namespace cad::geometry
