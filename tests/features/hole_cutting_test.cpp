// Hole cutting: profiles, tools and their face names for each kind of hole, the reach through a
// body, modelled threads fused into tapped holes, and the refusals of impossible holes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/features/hole_cutting.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using testing::volumeOf;

/// A 40 x 40 x 20 block under the XY plane (z from -20 to 0), faces named by side.
NamedShape block(double height = 20.0)
{
    NamedShape body;
    body.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -height), 40, 40, height).Shape();
    body.names = nameFacesBySide("Box1", body.shape);
    return body;
}

/// Drilling down at (x, y) on the block's top.
HolePlacement down(const std::string& name, double x = 20, double y = 20)
{
    return {name, gp_Pnt(x, y, 0), -gp::DZ()};
}

ResolvedHole drill(double diameter, double depth = 10.0, double tipAngle = 118.0)
{
    ResolvedHole hole;
    hole.diameter = diameter;
    hole.depth = depth;
    hole.tipAngle = tipAngle;
    return hole;
}

std::set<std::string> faceNameSet(const NamedShape& shape)
{
    std::set<std::string> names;
    for (const auto& [name, face] : shape.names.ofKind(TopAbs_FACE)) names.insert(name);
    return names;
}

/// The names of the shape's faces that begin with `prefix`.
std::set<std::string> namesStartingWith(const NamedShape& shape, const std::string& prefix)
{
    std::set<std::string> names;
    for (const std::string& name : faceNameSet(shape)) {
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}

TEST(HoleProfile, PointsOfEachKind)
{
    using Points = std::vector<std::pair<double, double>>;
    ResolvedHole counterbore = drill(6.6);
    counterbore.kind = HoleKind::Counterbore;
    counterbore.counterboreDiameter = 11;
    counterbore.counterboreDepth = 6.4;
    ResolvedHole countersink = drill(6.6, 10, 0);
    countersink.kind = HoleKind::Countersink;
    countersink.countersinkDiameter = 13.44;
    countersink.countersinkAngle = 90;
    ResolvedHole through = drill(5);
    through.through = true;

    const double cone = 2.5 / std::tan(59.0 * std::numbers::pi / 180.0);
    const struct {
        const char* what;
        ResolvedHole hole;
        double toolDepth;
        Points expected;
    } cases[] = {
        {"simple with a point", drill(5), 10, {{0, -0.05}, {2.5, -0.05}, {2.5, 10}, {0, 10 + cone}}},
        {"through: flat whatever the point", through, 21, {{0, -0.05}, {2.5, -0.05}, {2.5, 21}, {0, 21}}},
        {"flat bottom", drill(5, 10, 0), 10, {{0, -0.05}, {2.5, -0.05}, {2.5, 10}, {0, 10}}},
        {"counterbore",
         counterbore,
         10,
         {{0, -0.05},
          {5.5, -0.05},
          {5.5, 6.4},
          {3.3, 6.4},
          {3.3, 10},
          {0, 10 + 3.3 / std::tan(59.0 * std::numbers::pi / 180.0)}}},
        {"countersink", countersink, 10, {{0, -0.05}, {6.72 + 0.05, -0.05}, {3.3, 3.42}, {3.3, 10}, {0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Points points = holeProfile(c.hole, c.toolDepth);
        ASSERT_EQ(points.size(), c.expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].first, c.expected[i].first, 1e-9) << i;
            EXPECT_NEAR(points[i].second, c.expected[i].second, 1e-9) << i;
        }
    }
}

TEST(HoleTool, FacesAreNamedByTheirRole)
{
    ResolvedHole counterbore = drill(6.6);
    counterbore.kind = HoleKind::Counterbore;
    counterbore.counterboreDiameter = 11;
    counterbore.counterboreDepth = 6.4;
    ResolvedHole countersink = drill(6.6);
    countersink.kind = HoleKind::Countersink;
    countersink.countersinkDiameter = 13.44;
    countersink.countersinkAngle = 90;
    // A shallow countersunk hole: the cone's apex lies below the hole's end, yet it is no point.
    ResolvedHole shallow = countersink;
    shallow.depth = 5;
    ResolvedHole through = drill(5);
    through.through = true;

    const struct {
        const char* what;
        ResolvedHole hole;
        double toolDepth;
        std::set<std::string> names;
    } cases[] = {
        {"simple", drill(5), 10, {"Hole1.top(Point1)", "Hole1.wall(Point1)", "Hole1.tip(Point1)"}},
        {"flat", drill(5, 10, 0), 10, {"Hole1.top(Point1)", "Hole1.wall(Point1)", "Hole1.bottom(Point1)"}},
        {"through", through, 21, {"Hole1.top(Point1)", "Hole1.wall(Point1)", "Hole1.bottom(Point1)"}},
        {"counterbore",
         counterbore,
         10,
         {"Hole1.top(Point1)", "Hole1.counterbore(Point1)", "Hole1.floor(Point1)", "Hole1.wall(Point1)",
          "Hole1.tip(Point1)"}},
        {"countersink",
         countersink,
         10,
         {"Hole1.top(Point1)", "Hole1.countersink(Point1)", "Hole1.wall(Point1)", "Hole1.tip(Point1)"}},
        {"shallow countersink",
         shallow,
         5,
         {"Hole1.top(Point1)", "Hole1.countersink(Point1)", "Hole1.wall(Point1)", "Hole1.tip(Point1)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<NamedShape> tool = holeTool(down("Point1"), c.hole, c.toolDepth, "Hole1");
        ASSERT_TRUE(tool.ok()) << tool.error();
        EXPECT_TRUE(isValidShape(tool->shape));
        EXPECT_GT(volumeOf(tool->shape), 0.0);
        EXPECT_EQ(faceNameSet(*tool), c.names);
    }

    // The point's apex lies 2.5 / tan 59° below depth 10, and the top 0.05 above the plane.
    const Result<NamedShape> tool = holeTool(down("Point1"), drill(5), 10, "Hole1");
    ASSERT_TRUE(tool.ok());
    const BRepAdaptor_Surface tip(TopoDS::Face(testing::face(*tool, "Hole1.tip(Point1)")));
    ASSERT_EQ(tip.GetType(), GeomAbs_Cone);
    EXPECT_NEAR(tip.Cone().Apex().Z(), -(10 + 2.5 / std::tan(59.0 * std::numbers::pi / 180.0)), 1e-9);
    EXPECT_NEAR(boundingBox(tool->shape).zmax, 0.05, 1e-6);
}

TEST(ThroughLength, ReachOfTheBoundingBox)
{
    const NamedShape body = block();
    EXPECT_NEAR(throughLength(body.shape, gp_Pnt(20, 20, 0), -gp::DZ()), 20.0, 1e-3);
    // Along a diagonal the farthest corner counts.
    EXPECT_NEAR(throughLength(body.shape, gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 40.0, 1e-3);
    EXPECT_EQ(throughLength(body.shape, gp_Pnt(20, 20, 5), gp::DZ()), 0.0);
    EXPECT_EQ(throughLength(TopoDS_Shape(), gp_Pnt(20, 20, 0), -gp::DZ()), 0.0);
}

TEST(CutHoles, DrillsEveryPlacementInOneCut)
{
    const NamedShape body = block();
    const Result<NamedShape> cut =
        cutHoles(body, {down("Point1", 10, 10), down("Point2", 30, 30)}, drill(5), "Hole1");
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_TRUE(isValidShape(cut->shape));
    const double cone = std::numbers::pi * 6.25 * (2.5 / std::tan(59.0 * std::numbers::pi / 180.0)) / 3.0;
    EXPECT_NEAR(volumeOf(body.shape) - volumeOf(cut->shape), 2 * (std::numbers::pi * 6.25 * 10 + cone), 1e-6);
    EXPECT_EQ(namesStartingWith(*cut, "Hole1."),
              (std::set<std::string>{"Hole1.wall(Point1)", "Hole1.tip(Point1)", "Hole1.wall(Point2)",
                                     "Hole1.tip(Point2)"}));
    // The body's faces keep their names.
    EXPECT_EQ(namesStartingWith(*cut, "Box1.").size(), 6u);

    // Through a 20 mm block: a flat end beyond the far side, no point.
    ResolvedHole through = drill(6.6);
    through.through = true;
    const Result<NamedShape> thru = cutHoles(body, {down("Point1")}, through, "Hole2");
    ASSERT_TRUE(thru.ok()) << thru.error();
    EXPECT_NEAR(volumeOf(thru->shape), 32000 - 217.8 * std::numbers::pi, 1e-6 * 32000);
    EXPECT_EQ(namesStartingWith(*thru, "Hole2."), (std::set<std::string>{"Hole2.wall(Point1)"}));
}

TEST(CutHoles, ModelledThreadInABlindTappedHole)
{
    // M6 tapped and modelled, 10 deep: drill 4.917468, thread from a pitch above the plane to 9.5.
    ResolvedHole hole = drill(6 - 1.082532);
    hole.threaded = true;
    hole.modeled = true;
    hole.threadDiameter = 6;
    hole.threadPitch = 1;
    const NamedShape body = block();
    const Result<NamedShape> cut = cutHoles(body, {down("Point1")}, hole, "Hole1");
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_TRUE(isValidShape(cut->shape));

    const double removed = volumeOf(body.shape) - volumeOf(cut->shape);
    const auto holeVolume = [](double diameter) {
        const double r = diameter / 2.0;
        return std::numbers::pi * r * r * 10 +
               std::numbers::pi * r * r * (r / std::tan(59.0 * std::numbers::pi / 180.0)) / 3.0;
    };
    EXPECT_GT(removed, holeVolume(6 - 1.082532));
    EXPECT_LT(removed, holeVolume(6.0));
    const std::set<std::string> threads = namesStartingWith(*cut, "Hole1.thread(Point1)");
    EXPECT_GE(threads.size(), 2u);
    // The plain names stay on faces the cut leaves.
    EXPECT_TRUE(threads.count("Hole1.thread(Point1)"));
    EXPECT_TRUE(namesStartingWith(*cut, "Hole1.wall(Point1)").count("Hole1.wall(Point1)"));
    EXPECT_EQ(namesStartingWith(*cut, "Hole1.tip(Point1)").size(), 1u);
    // The groove stays within the major diameter and ends short of the hole's end.
    for (const std::string& name : threads) {
        for (TopExp_Explorer it(testing::face(*cut, name), TopAbs_VERTEX); it.More(); it.Next()) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
            EXPECT_LE(std::hypot(p.X() - 20, p.Y() - 20), 3.0 + 1e-4) << name;
            EXPECT_GE(p.Z(), -10.0) << name;
            EXPECT_LE(p.Z(), 1e-6) << name;
        }
    }
}

TEST(CutHoles, ModelledThreadThroughACounterbore)
{
    ResolvedHole hole = drill(6 - 1.082532);
    hole.kind = HoleKind::Counterbore;
    hole.counterboreDiameter = 11;
    hole.counterboreDepth = 6.4;
    hole.through = true;
    hole.threaded = true;
    hole.modeled = true;
    hole.threadDiameter = 6;
    hole.threadPitch = 1;
    const NamedShape body = block(10.0);
    const Result<NamedShape> cut = cutHoles(body, {down("Point1")}, hole, "Hole1");
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_TRUE(isValidShape(cut->shape));
    EXPECT_FALSE(namesStartingWith(*cut, "Hole1.thread(Point1)").empty());
    EXPECT_FALSE(namesStartingWith(*cut, "Hole1.floor(Point1)").empty());
    const double counterbore = std::numbers::pi * 5.5 * 5.5 * 6.4;
    const double minor = std::numbers::pi * 2.458734 * 2.458734 * 3.6;
    EXPECT_GT(volumeOf(body.shape) - volumeOf(cut->shape), counterbore + minor);
}

TEST(CutHoles, Refusals)
{
    ResolvedHole counterbore = drill(6.6);
    counterbore.kind = HoleKind::Counterbore;
    counterbore.counterboreDiameter = 6.6;
    counterbore.counterboreDepth = 6.4;
    ResolvedHole flatCounterbore = counterbore;
    flatCounterbore.counterboreDiameter = 11;
    flatCounterbore.counterboreDepth = 0;
    ResolvedHole deepCounterbore = flatCounterbore;
    deepCounterbore.counterboreDepth = 10;
    ResolvedHole deepThroughCounterbore = deepCounterbore;
    deepThroughCounterbore.through = true;
    deepThroughCounterbore.counterboreDepth = 21.5;  // the tool reaches 21 through the 20 mm block
    ResolvedHole countersink = drill(6.6);
    countersink.kind = HoleKind::Countersink;
    countersink.countersinkDiameter = 13.44;
    countersink.countersinkAngle = 180;
    ResolvedHole narrowCountersink = countersink;
    narrowCountersink.countersinkAngle = 90;
    narrowCountersink.countersinkDiameter = 6;
    ResolvedHole deepCountersink = narrowCountersink;
    deepCountersink.countersinkDiameter = 13.44;
    deepCountersink.depth = 3.42;  // the cone meets the drill radius exactly at the hole's end
    ResolvedHole flatTip = drill(5, 10, 180);
    ResolvedHole throughFlatTip = flatTip;
    throughFlatTip.through = true;
    ResolvedHole offBody = drill(6 - 1.082532);
    offBody.threaded = true;
    offBody.modeled = true;
    offBody.threadDiameter = 6;
    offBody.threadPitch = 1;

    const NamedShape body = block();
    const std::vector<HolePlacement> one = {down("Point1")};
    const struct {
        NamedShape body;
        std::vector<HolePlacement> placements;
        ResolvedHole hole;
        const char* message;  // null: cut
    } cases[] = {
        {NamedShape{}, one, drill(5), "Holes need a body to cut into."},
        {body, {}, drill(5), "There's nowhere to put a hole: the sketch has no points."},
        {body, one, drill(0), "The hole diameter must be greater than zero."},
        {body, one, drill(5, -1), "The hole depth must be greater than zero."},
        {body, one, counterbore, "The counterbore must be wider than the hole and have a depth."},
        {body, one, flatCounterbore, "The counterbore must be wider than the hole and have a depth."},
        {body, one, countersink,
         "The countersink must be wider than the hole, with an angle between 0° and 180°."},
        {body, one, narrowCountersink,
         "The countersink must be wider than the hole, with an angle between 0° and 180°."},
        {body, one, flatTip, "The drill point angle must be less than 180°."},
        {body, one, throughFlatTip, nullptr},
        {body, one, deepCounterbore, "The counterbore must be shallower than the hole."},
        {body, one, deepThroughCounterbore, "The counterbore must be shallower than the hole."},
        {body, one, deepCountersink, "The countersink must be shallower than the hole."},
        {body, {down("Point1", 100, 100)}, offBody, "The thread couldn't be cut into the hole."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "cut");
        const Result<NamedShape> cut = cutHoles(c.body, c.placements, c.hole, "Hole1");
        if (c.message == nullptr) {
            EXPECT_TRUE(cut.ok()) << cut.error();
        } else {
            ASSERT_FALSE(cut.ok());
            EXPECT_EQ(cut.error(), c.message);
        }
    }
}

}  // namespace
}  // namespace cad::geometry
