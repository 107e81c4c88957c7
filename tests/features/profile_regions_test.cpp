// Sketch profile regions: splitting, material and holes, region names, lookup and open chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "core/features/brep_text.h"
#include "core/features/profile_regions.h"
#include "core/sketch/entity_edges.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;
using sketch::Entity;
using sketch::kPi;

std::vector<std::string> regionNames(const ProfileRegions& profile)
{
    std::vector<std::string> names;
    for (const TopoDS_Face& f : profile.regions) names.push_back(regionName(profile, f));
    return names;
}

std::vector<std::string> curveNames(const ProfileRegions& profile)
{
    std::vector<std::string> names;
    for (const NamedEdge& c : profile.curves) names.push_back(c.name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

int wireCount(const TopoDS_Face& face)
{
    return countOf(face, TopAbs_WIRE);
}

std::vector<Entity> rectangleWithCircle()
{
    std::vector<Entity> entities = rectangleLines(0, 0, 40, 20);
    entities.push_back(circle("Circle1", 20, 10, 5));
    return entities;
}

TEST(ProfileRegions, RectangleWithCircleIsOneRegionWithAHole)
{
    const auto profile = profileRegions(kXY, rectangleWithCircle(), false);
    ASSERT_TRUE(profile.ok()) << profile.error();
    ASSERT_EQ(profile->regions.size(), 1u);
    EXPECT_EQ(profile->openChains, 0);
    EXPECT_EQ(wireCount(profile->regions[0]), 2);
    EXPECT_NEAR(areaOf(profile->regions[0]), 800.0 - 25.0 * kPi, 1e-9);
    EXPECT_EQ(regionName(*profile, profile->regions[0]), "Region(Line1+Line2+Line3+Line4)");
    EXPECT_EQ(curveNames(*profile),
              (std::vector<std::string>{"Circle1", "Line1", "Line2", "Line3", "Line4"}));
}

TEST(ProfileRegions, WithHolesTheDiscIsASecondRegion)
{
    const auto profile = profileRegions(kXY, rectangleWithCircle(), true);
    ASSERT_TRUE(profile.ok()) << profile.error();
    ASSERT_EQ(profile->regions.size(), 2u);
    std::vector<std::string> names = regionNames(*profile);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Region(Circle1)", "Region(Line1+Line2+Line3+Line4)"}));
    for (const TopoDS_Face& f : profile->regions) {
        const double expected =
            regionName(*profile, f) == "Region(Circle1)" ? 25.0 * kPi : 800.0 - 25.0 * kPi;
        EXPECT_NEAR(areaOf(f), expected, 1e-9);
    }
}

TEST(ProfileRegions, RegionNameDoesNotDependOnDrawingOrder)
{
    // A quarter disc: two radii and the arc between them.
    const std::vector<Entity> drawn{line("Line1", 0, 0, 10, 0), arc("Arc1", 0, 0, 10, 0, 90),
                                    line("Line2", 0, 10, 0, 0)};
    std::vector<int> order{0, 1, 2};
    do {
        std::vector<Entity> entities;
        for (int i : order) entities.push_back(drawn[i]);
        SCOPED_TRACE(entities[0].name + " " + entities[1].name + " " + entities[2].name);
        const auto profile = profileRegions(kXY, entities, false);
        ASSERT_TRUE(profile.ok()) << profile.error();
        ASSERT_EQ(profile->regions.size(), 1u);
        EXPECT_EQ(regionName(*profile, profile->regions[0]), "Region(Arc1+Line1+Line2)");
        EXPECT_NEAR(areaOf(profile->regions[0]), 25.0 * kPi, 1e-9);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ProfileRegions, RegionsLieOnTheSketchPlaneFacingItsNormal)
{
    const gp_Ax3 tilted(gp_Pnt(5, -3, 7), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0));
    const auto profile = profileRegions(tilted, rectangleWithCircle(), true);
    ASSERT_TRUE(profile.ok()) << profile.error();
    ASSERT_EQ(profile->regions.size(), 2u);
    for (const TopoDS_Face& f : profile->regions) {
        EXPECT_EQ(f.Orientation(), TopAbs_FORWARD);
        const BRepAdaptor_Surface surface(f);
        ASSERT_EQ(surface.GetType(), GeomAbs_Plane);
        EXPECT_TRUE(surface.Plane().Axis().Direction().IsEqual(tilted.Direction(), 1e-9));
        EXPECT_LT(surface.Plane().Distance(tilted.Location()), 1e-9);
    }
}

TEST(ProfileRegions, LineAcrossARectangleSplitsItAndIsNumberedAlongItself)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 40, 20);
    entities.push_back(line("Line5", -10, 5, 50, 15));
    const auto profile = profileRegions(kXY, entities, false);
    ASSERT_TRUE(profile.ok()) << profile.error();
    ASSERT_EQ(profile->regions.size(), 2u);
    // Only the middle piece of the three bounds regions; the sides are cut too.
    std::vector<std::string> names = curveNames(*profile);
    EXPECT_EQ(names, (std::vector<std::string>{"Line1", "Line2[1]", "Line2[2]", "Line3", "Line4[1]",
                                               "Line4[2]", "Line5[2]"}));
    std::vector<std::string> regions = regionNames(*profile);
    std::sort(regions.begin(), regions.end());
    EXPECT_EQ(regions, (std::vector<std::string>{"Region(Line1+Line2+Line4+Line5)",
                                                 "Region(Line2+Line3+Line4+Line5)"}));
    EXPECT_NEAR(areaOf(profile->regions[0]) + areaOf(profile->regions[1]), 800.0, 1e-9);
}

TEST(ProfileRegions, OverlappingCirclesMakeCrescentsAndALensHole)
{
    const std::vector<Entity> entities{circle("Circle1", 0, 0, 10), circle("Circle2", 10, 0, 10)};
    // The lens shared by two circles of radius r at distance r: 2 r^2 (pi/3 - sqrt(3)/4).
    const double lens = 2.0 * 100.0 * (kPi / 3.0 - std::sqrt(3.0) / 4.0);

    const auto material = profileRegions(kXY, entities, false);
    ASSERT_TRUE(material.ok()) << material.error();
    ASSERT_EQ(material->regions.size(), 2u);
    for (const TopoDS_Face& f : material->regions) EXPECT_NEAR(areaOf(f), 100.0 * kPi - lens, 1e-7);

    const auto all = profileRegions(kXY, entities, true);
    ASSERT_TRUE(all.ok()) << all.error();
    ASSERT_EQ(all->regions.size(), 3u);
    const auto found = findRegion(*all, "Region(Circle1+Circle2)");
    ASSERT_TRUE(found.has_value());
    EXPECT_NEAR(areaOf(found->regions[0]), lens, 1e-7);
}

TEST(ProfileRegions, NestedOutlinesAlternateMaterialAndHole)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 60, 60, 1);
    for (const Entity& e : rectangleLines(10, 10, 50, 50, 5)) entities.push_back(e);
    for (const Entity& e : rectangleLines(20, 20, 40, 40, 9)) entities.push_back(e);
    const auto material = profileRegions(kXY, entities, false);
    ASSERT_TRUE(material.ok()) << material.error();
    ASSERT_EQ(material->regions.size(), 2u);
    EXPECT_NEAR(areaOf(material->regions[0]) + areaOf(material->regions[1]), 3600.0 - 1600.0 + 400.0, 1e-9);
    const auto all = profileRegions(kXY, entities, true);
    ASSERT_TRUE(all.ok()) << all.error();
    EXPECT_EQ(all->regions.size(), 3u);
}

TEST(ProfileRegions, DanglingCurvesNeitherSplitNorNameARegion)
{
    struct Case {
        const char* label;
        Entity extra;
    };
    const Case cases[] = {
        {"sticking out of a corner", line("Line4", 10, 0, 20, -5)},
        {"hanging inside from a side", line("Line4", 5, 0, 5, 2)},
        {"loose inside", line("Line4", 3, 1, 6, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<Entity> entities{line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 0, 8),
                                     line("Line3", 0, 8, 0, 0), c.extra};
        const auto profile = profileRegions(kXY, entities, false);
        ASSERT_TRUE(profile.ok()) << profile.error();
        ASSERT_EQ(profile->regions.size(), 1u);
        EXPECT_EQ(profile->openChains, 1);
        EXPECT_EQ(regionName(*profile, profile->regions[0]), "Region(Line1+Line2+Line3)");
        EXPECT_NEAR(areaOf(profile->regions[0]), 40.0, 1e-9);
        for (TopExp_Explorer it(profile->regions[0], TopAbs_EDGE); it.More(); it.Next()) {
            EXPECT_NE(it.Current().Orientation(), TopAbs_INTERNAL);
        }
        for (const NamedEdge& curve : profile->curves) EXPECT_NE(curve.name.rfind("Line4", 0), 0u);
    }
}

TEST(ProfileRegions, SketchesWithoutAnAreaFail)
{
    Entity construction = circle("Circle1", 0, 0, 5);
    construction.construction = true;
    struct Case {
        const char* label;
        std::vector<Entity> entities;
        const char* message;
    };
    const char* noGeometry = "The sketch has no geometry to make a profile from.";
    const char* noLoops = "The sketch has no closed loops: close the outline so it encloses an area.";
    const std::vector<Case> cases{
        {"empty", {}, noGeometry},
        {"points only", {{"Point1", sketch::Point{{1, 2}}}}, noGeometry},
        {"construction only", {construction}, noGeometry},
        {"invalid only", {circle("Circle2", 0, 0, -1)}, noGeometry},
        {"a lone line", {line("Line1", 0, 0, 10, 0)}, noLoops},
        {"an open polyline", {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10)}, noLoops},
        {"an open arc", {arc("Arc1", 0, 0, 5, 0, 270)}, noLoops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto profile = profileRegions(kXY, c.entities, true);
        ASSERT_FALSE(profile.ok());
        EXPECT_EQ(profile.error(), c.message);
    }
}

TEST(ProfileRegions, OpenChainsAreCountedPerConnectedGroup)
{
    struct Case {
        const char* label;
        std::vector<Entity> entities;
        int chains;
    };
    std::vector<Entity> loopWithTails = rectangleLines(0, 0, 10, 10);
    loopWithTails.push_back(line("Tail1", 10, 10, 15, 15));
    loopWithTails.push_back(line("Tail2", 15, 15, 20, 15));
    loopWithTails.push_back(line("Tail3", 0, 0, -5, -5));
    const std::vector<Case> cases{
        {"closed loop", rectangleLines(0, 0, 10, 10), 0},
        {"two separate lines", {line("A", 0, 0, 1, 0), line("B", 5, 5, 6, 6)}, 2},
        {"a star of three lines", {line("A", 0, 0, 1, 0), line("B", 0, 0, 0, 1), line("C", 0, 0, -1, -1)}, 1},
        {"a loop with tails at two corners", loopWithTails, 2},
        {"ends closer than 1e-7 join",
         {line("A", 0, 0, 1, 0), line("B", 1 + 5e-8, 0, 0, 1), line("C", 0, 1, 0, 0)},
         0},
        {"ends farther than 1e-7 do not",
         {line("A", 0, 0, 1, 0), line("B", 1 + 1e-6, 0, 0, 1), line("C", 0, 1, 0, 0)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(countOpenChains(sketch::entityEdges(kXY, c.entities, false)), c.chains);
    }
}

TEST(FindRegion, FindsTheSameRegionAfterTheSketchGrows)
{
    const auto before = profileRegions(kXY, rectangleWithCircle(), true);
    ASSERT_TRUE(before.ok()) << before.error();
    std::string discName;
    for (const TopoDS_Face& f : before->regions) {
        if (areaOf(f) < 100.0) discName = regionName(*before, f);
    }
    ASSERT_EQ(discName, "Region(Circle1)");

    std::vector<Entity> grown = rectangleWithCircle();
    grown.insert(grown.begin(), circle("Circle2", 100, 100, 3));
    grown.push_back(line("Line9", -10, 30, 50, 30));
    const auto after = profileRegions(kXY, grown, true);
    ASSERT_TRUE(after.ok()) << after.error();
    const auto disc = findRegion(*after, discName);
    ASSERT_TRUE(disc.has_value());
    ASSERT_EQ(disc->regions.size(), 1u);
    EXPECT_EQ(disc->openChains, 0);
    EXPECT_NEAR(areaOf(disc->regions[0]), 25.0 * kPi, 1e-9);
    EXPECT_TRUE(centreOf(disc->regions[0]).IsEqual(gp_Pnt(20, 10, 0), 1e-9));
    ASSERT_EQ(disc->curves.size(), 1u);
    EXPECT_EQ(disc->curves[0].name, "Circle1");

    const auto ring = findRegion(*after, "Region(Line1+Line2+Line3+Line4)");
    ASSERT_TRUE(ring.has_value());
    EXPECT_EQ(curveNames(*ring), (std::vector<std::string>{"Circle1", "Line1", "Line2", "Line3", "Line4"}));

    EXPECT_FALSE(findRegion(*after, "Region(Line1+Line2)").has_value());
    EXPECT_FALSE(findRegion(*after, "region(Circle1)").has_value());
}

TEST(SketchWires, OnlyOpenChainCurvesInChainOrder)
{
    std::vector<Entity> entities = rectangleLines(0, 0, 10, 10);
    entities.push_back(line("Line7", 30, 10, 40, 10));
    entities.push_back(line("Line5", 20, 0, 30, 0));
    entities.push_back(line("Line6", 30, 0, 30, 10));
    const std::vector<NamedEdge> wires = sketchWires(kXY, entities);
    std::vector<std::string> names;
    for (const NamedEdge& w : wires) names.push_back(w.name);
    // The chain runs Line5, Line6, Line7 whichever end it is walked from.
    if (!names.empty() && names.front() == "Line7") std::reverse(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Line5", "Line6", "Line7"}));
    EXPECT_TRUE(sketchWires(kXY, rectangleLines(0, 0, 10, 10)).empty());
    EXPECT_TRUE(sketchWires(kXY, {}).empty());
}

/// What a caller can tell of a profile: each region as exact B-rep text with its parts' flags,
/// and each named curve with the position and orientation of its edge among its region's edges.
std::vector<std::string> profileFingerprint(const ProfileRegions& profile)
{
    std::vector<std::string> lines{"open chains " + std::to_string(profile.openChains)};
    TopTools_IndexedMapOfShape edges;
    for (const TopoDS_Face& region : profile.regions) {
        const std::optional<ExactBrepText> text = writeExactBrepText(region);
        lines.push_back(text ? text->text + text->flags : "no text");
        TopExp::MapShapes(region, TopAbs_EDGE, edges);
    }
    for (const NamedEdge& curve : profile.curves) {
        lines.push_back(curve.name + " edge " + std::to_string(edges.FindIndex(curve.edge)) +
                        " orientation " + std::to_string(static_cast<int>(curve.edge.Orientation())));
    }
    return lines;
}

struct LoneCircleCase {
    const char* name;
    gp_Ax3 plane;
    std::vector<Entity> entities;
    /// Whether the sketch is a circle alone that needs no split.
    bool alone;
};

TEST(LoneCircleRegions, SameRegionsAndCurvesAsTheSplit)
{
    const gp_Ax3 tilted(gp_Pnt(5, -7, 12), gp_Dir(1, 2, 3), gp_Dir(2, -1, 0));
    gp_Ax3 leftHanded = kXY;
    leftHanded.YReverse();
    Entity construction = line("Line9", -50, 0, 50, 0);
    construction.construction = true;
    const std::vector<LoneCircleCase> cases = {
        {"on XY", kXY, {circle("Circle1", 15, 25, 3)}, true},
        {"on XZ", *sketch::originPlane("XZ"), {circle("Circle1", 15, 25, 3)}, true},
        {"on YZ", *sketch::originPlane("YZ"), {circle("Circle1", -15, 25, 3)}, true},
        {"on a plane above XY",
         gp_Ax3(gp_Pnt(0, 0, 10.3), gp::DZ(), gp::DX()),
         {circle("Circle1", 7.1, -3.3, 2.9)},
         true},
        {"on a plane behind YZ",
         gp_Ax3(gp_Pnt(-4.7, 0, 0), gp::DX().Reversed(), gp::DY()),
         {circle("Circle1", 7.1, 3.3, 2.9)},
         true},
        {"on a tilted plane", tilted, {circle("Circle2", 1.5, -2.25, 7.125)}, false},
        {"on a plane shifted along itself",
         gp_Ax3(gp_Pnt(3.3, 0.7, 0), gp::DZ(), gp::DX()),
         {circle("Circle1", 0.1, 0.2, 3)},
         false},
        {"tiny", kXY, {circle("Circle1", 0.3, 0.1, 1e-3)}, true},
        {"huge and far away", kXY, {circle("Circle1", 1e4, -3e4, 1e5)}, true},
        {"beside a point", kXY, {circle("Circle1", 4, 5, 6), {"Point1", sketch::Point{{4, 5}}}}, true},
        {"beside a construction line", kXY, {circle("Circle1", 0, 0, 10), construction}, true},
        {"on a left-handed plane", leftHanded, {circle("Circle1", 15, 25, 3)}, false},
        {"with another circle", kXY, {circle("Circle1", 0, 0, 3), circle("Circle2", 20, 0, 3)}, false},
        {"inside a rectangle", kXY, rectangleWithCircle(), false},
        {"a half turn of an arc", kXY, {arc("Arc1", 0, 0, 5, 0, 180), line("Line1", -5, 0, 5, 0)}, false},
    };
    for (const LoneCircleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ProfileRegions> fast =
            loneCircleRegions(c.plane, sketch::entityEdges(c.plane, c.entities, false));
        EXPECT_EQ(fast.has_value(), c.alone);
        for (const bool includeHoles : {false, true}) {
            const Result<ProfileRegions> split =
                splitProfileRegions(c.plane, sketch::entityEdges(c.plane, c.entities, false), includeHoles);
            ASSERT_TRUE(split.ok()) << split.error();
            const Result<ProfileRegions> chosen = profileRegions(c.plane, c.entities, includeHoles);
            ASSERT_TRUE(chosen.ok()) << chosen.error();
            EXPECT_EQ(profileFingerprint(*chosen), profileFingerprint(*split));
            if (fast) {
                EXPECT_EQ(profileFingerprint(*fast), profileFingerprint(*split));
            }
        }
    }
}

}  // namespace
}  // namespace cad::geometry
