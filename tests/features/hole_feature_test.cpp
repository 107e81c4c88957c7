// The hole feature in a document: which sketch points and circles get holes, in which direction,
// its build on a block, and the markings of its cosmetic threads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_feature.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad {
namespace {

using geometry::testing::circle;
using geometry::testing::kXY;
using geometry::testing::line;
using geometry::testing::volumeOf;

const double kBlockVolume = 32000.0;

sketch::Entity point(const std::string& name, double x, double y, bool construction = false)
{
    sketch::Entity entity{name, sketch::Point{{x, y}}};
    entity.construction = construction;
    return entity;
}

sketch::Entity constructionCircle(const std::string& name, double x, double y, double r)
{
    sketch::Entity entity = circle(name, x, y, r);
    entity.construction = true;
    return entity;
}

HoleSpec spec(const std::function<void(HoleSpec&)>& change)
{
    HoleSpec s;
    s.sketch = "Sketch1";
    s.diameter = 5;
    change(s);
    return s;
}

/// Gives the hole feature these settings; only stores.
void setHoleSpec(ParamFeature& hole, const HoleSpec& settings)
{
    hole.setParams(holeParamsJson(settings));
}

/// Sketch1 on XY over Box1, a 40 x 40 x 20 block under the plane (z from -20 to 0).
class HoleFeatureTest : public ::testing::Test {
protected:
    void drawSketch(std::vector<sketch::Entity> entities)
    {
        auto sketch = std::make_unique<SketchObject>("Sketch1", kXY, "");
        sketch->setEntities(std::move(entities));
        document.addObject(std::move(sketch));
    }

    /// Box1 with one hole feature Hole1, rebuilt; the rebuild's result.
    Result<void> drill(HoleSpec settings)
    {
        hole = static_cast<ParamFeature*>(document.addObject(makeHoleFeature("Hole1", settings)));
        body = static_cast<GeometryObject*>(document.addObject(std::make_unique<GeometryObject>(
            "Box1", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -20), 40, 40, 20).Shape())));
        body->setFeatures({"Hole1"});
        return body->rebuild(document);
    }

    Document document;
    ParamFeature* hole = nullptr;
    GeometryObject* body = nullptr;
};

TEST_F(HoleFeatureTest, PlacementsFromTheSketch)
{
    struct Case {
        const char* what;
        std::vector<sketch::Entity> entities;
        std::vector<std::string> points;
        std::vector<std::string> placed;  // empty: the message below
        std::string message;
    };
    const Case cases[] = {
        {"drawn points, the circle left out",
         {point("Point1", 10, 10), circle("Circle1", 20, 20, 3), point("Point2", 30, 10),
          point("Point3", 5, 5, true)},
         {},
         {"Point1", "Point2"},
         ""},
        {"only circles: the drawn ones' centres",
         {circle("Circle1", 10, 10, 3), constructionCircle("Circle2", 30, 30, 3),
          circle("Circle3", 30, 10, 2)},
         {},
         {"Circle1", "Circle3"},
         ""},
        {"listed: construction too, in entity order",
         {point("Point1", 10, 10), point("Point2", 5, 5, true), constructionCircle("Circle1", 30, 30, 3)},
         {"Circle1", "Point2"},
         {"Point2", "Circle1"},
         ""},
        {"a listed line",
         {point("Point1", 10, 10), line("Line1", 0, 0, 5, 5)},
         {"Line1"},
         {},
         "Sketch1 has no point or circle 'Line1'."},
        {"a listed name that is not there",
         {point("Point1", 10, 10)},
         {"Point1", "Point9"},
         {},
         "Sketch1 has no point or circle 'Point9'."},
        {"only lines", {line("Line1", 0, 0, 5, 5)}, {}, {}, "Sketch1 has no points to put holes at."},
        {"only construction points",
         {point("Point1", 1, 1, true)},
         {},
         {},
         "Sketch1 has no points to put holes at."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document fresh;
        auto sketch = std::make_unique<SketchObject>("Sketch1", kXY, "");
        sketch->setEntities(c.entities);
        fresh.addObject(std::move(sketch));
        const Result<std::vector<HolePlacement>> placements =
            holePlacements(fresh, spec([&](HoleSpec& s) { s.points = c.points; }));
        if (!c.message.empty()) {
            ASSERT_FALSE(placements.ok());
            EXPECT_EQ(placements.error(), c.message);
            continue;
        }
        ASSERT_TRUE(placements.ok()) << placements.error();
        std::vector<std::string> names;
        for (const HolePlacement& placement : *placements) names.push_back(placement.name);
        EXPECT_EQ(names, c.placed);
    }
}

TEST_F(HoleFeatureTest, DrillsAgainstTheNormalUnlessFlipped)
{
    gp_Ax3 frame(gp_Pnt(0, 0, 5), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0));
    auto sketch = std::make_unique<SketchObject>("Sketch1", frame, "");
    sketch->setEntities({point("Point1", 3, 4)});
    document.addObject(std::move(sketch));
    for (const bool flip : {false, true}) {
        const Result<std::vector<HolePlacement>> placements =
            holePlacements(document, spec([&](HoleSpec& s) { s.flip = flip; }));
        ASSERT_TRUE(placements.ok()) << placements.error();
        ASSERT_EQ(placements->size(), 1u);
        const HolePlacement& placement = placements->front();
        EXPECT_TRUE(placement.position.IsEqual(
            frame.Location().Translated(3 * gp_Vec(frame.XDirection()) + 4 * gp_Vec(frame.YDirection())),
            1e-12));
        EXPECT_TRUE(
            placement.direction.IsEqual(flip ? frame.Direction() : frame.Direction().Reversed(), 1e-12));
    }
    EXPECT_EQ(holePlacements(document, spec([](HoleSpec& s) { s.sketch = "Sketch9"; })).error(),
              "The sketch 'Sketch9' no longer exists.");
}

TEST(HoleKind, ParametersKeepEverySettingAndTheRowReadsTheSketch)
{
    HoleSpec full;
    full.sketch = "Sketch2";
    full.points = {"Point1", "Circle2"};
    full.flip = true;
    full.kind = "counterbore";
    full.size = "M8";
    full.fit = "close";
    full.diameter = 6.5;
    full.depth = 12.25;
    full.through = true;
    full.tipAngle = 0.0;
    full.counterboreDiameter = 14.0;
    full.counterboreDepth = 8.5;
    full.countersinkDiameter = 3.0;
    full.countersinkAngle = 82.0;
    full.threadLength = 7.0;
    full.modeled = true;
    full.expressions = {{"depth", Expression{"d * 2", units::Length::Inches, true}},
                        {"threadLength", Expression{"t", units::Length::Millimeters, true}}};
    for (const HoleSpec& settings : {HoleSpec{}, full}) {
        const std::unique_ptr<ParamFeature> feature = makeHoleFeature("Hole3", settings);
        EXPECT_EQ(feature->typeName(), "Hole");
        EXPECT_EQ(holeSpecOf(feature->params()), settings);
        EXPECT_EQ(feature->inputs(), std::vector<std::string>{settings.sketch});
        EXPECT_EQ(asHoleFeature(feature.get()), feature.get());
    }
    // Mistyped values read as the defaults; other kinds are no holes.
    EXPECT_EQ(holeSpecOf({{"depth", "deep"}, {"flip", 1}, {"points", 3}}), HoleSpec{});
    const ParamFeature shell("Shell1", "Shell", Json::object());
    EXPECT_EQ(asHoleFeature(&shell), nullptr);
    EXPECT_EQ(findFeatureKind("Hole")->label, "Hole");
    EXPECT_FALSE(findFeatureKind("Hole")->combineByOperation);
}

TEST_F(HoleFeatureTest, BuildsOnTheBodySoFar)
{
    drawSketch({point("Point1", 20, 20)});
    // A tapped M6 hole 10 deep: the 5 mm tap drill with its 118° point.
    ASSERT_TRUE(drill(spec([](HoleSpec& s) { s.size = "M6"; })).ok());
    const double point = std::numbers::pi * 6.25 * (2.5 / std::tan(59.0 * std::numbers::pi / 180.0)) / 3.0;
    EXPECT_NEAR(kBlockVolume - volumeOf(body->shape().shape), std::numbers::pi * 6.25 * 10 + point, 1e-6);
    EXPECT_NEAR(kBlockVolume - volumeOf(body->shape().shape), 206.181, 1e-3);
    EXPECT_FALSE(body->shape().names.element("Hole1.wall(Point1)").IsNull());

    // Settings that don't resolve fail the build with their message.
    setHoleSpec(*hole, spec([](HoleSpec& s) { s.kind = "slot"; }));
    const Result<void> rebuilt = body->rebuild(document);
    ASSERT_FALSE(rebuilt.ok());
    EXPECT_EQ(rebuilt.error(), "Hole1: The hole type must be simple, counterbore or countersink.");
}

TEST_F(HoleFeatureTest, ARebuildKeepsNamesOffPiecesItSplits)
{
    drawSketch({point("Point1", 20, 20)});
    ASSERT_TRUE(drill(spec([](HoleSpec& s) { s.through = true; })).ok());
    // The block's top face, named whatever the block calls it.
    std::string top;
    for (const auto& [name, face] : body->shape().names.ofKind(TopAbs_FACE)) {
        if (std::abs(geometry::testing::centreOf(face).Z()) < 1e-9) top = name;
    }
    ASSERT_FALSE(top.empty());

    // A hole wider than the block leaves four corners: the top is split into pieces none of
    // which is the face the name had, so the name no longer finds any of them.
    setHoleSpec(*hole, spec([](HoleSpec& s) {
        s.through = true;
        s.diameter = 44;
    }));
    ASSERT_TRUE(body->rebuild(document).ok());
    EXPECT_TRUE(body->shape().names.element(top).IsNull());
    for (const char* suffix : {"[2]", "[3]", "[4]", "[5]"}) {
        EXPECT_FALSE(body->shape().names.element(top + suffix).IsNull()) << suffix;
    }
}

TEST_F(HoleFeatureTest, ModelledThreadBuildsAValidBody)
{
    drawSketch({point("Point1", 20, 20)});
    ASSERT_TRUE(drill(spec([](HoleSpec& s) {
                    s.size = "M6";
                    s.modeled = true;
                })).ok());
    EXPECT_TRUE(geometry::isValidShape(body->shape().shape));
    const auto removed = [](double diameter) {
        const double r = diameter / 2.0;
        return std::numbers::pi * r * r * 10 +
               std::numbers::pi * r * r * (r / std::tan(59.0 * std::numbers::pi / 180.0)) / 3.0;
    };
    const double volume = volumeOf(body->shape().shape);
    EXPECT_LT(volume, kBlockVolume - removed(4.917468));
    EXPECT_GT(volume, kBlockVolume - removed(6.0));
    EXPECT_FALSE(body->shape().names.element("Hole1.thread(Point1)").IsNull());
    EXPECT_TRUE(holeCosmeticThreads(document, *hole).empty());
}

TEST_F(HoleFeatureTest, CosmeticThreadMarkings)
{
    drawSketch({point("Point1", 10, 10), point("Point2", 30, 30)});
    ASSERT_TRUE(drill(spec([](HoleSpec& s) {
                    s.size = "M6";
                    s.through = true;
                })).ok());
    const std::vector<CosmeticThread> through = holeCosmeticThreads(document, *hole);
    ASSERT_EQ(through.size(), 2u);
    EXPECT_TRUE(through[1].start.IsEqual(gp_Pnt(30, 30, 0), 1e-12));
    EXPECT_TRUE(through[1].direction.IsEqual(-gp::DZ(), 1e-12));
    EXPECT_EQ(through[1].radius, 3.0);
    EXPECT_NEAR(through[1].length, 20.0, 1e-3);  // the reach of the bounding box
    EXPECT_EQ(through[1].label, "M6");

    const struct {
        const char* what;
        HoleSpec settings;
        double start;  // depth of the marking's start; negative: no markings
        double length;
    } cases[] = {
        {"counterbored: from its floor, shorter by it", spec([](HoleSpec& s) {
             s.size = "M6";
             s.kind = "counterbore";
             s.through = true;
         }),
         6.4, 20 - 6.4},
        {"blind: to its depth", spec([](HoleSpec& s) { s.size = "m 6"; }), 0, 10},
        {"blind deeper than the block: to the far side", spec([](HoleSpec& s) {
             s.size = "M6";
             s.depth = 30;
         }),
         0, 20},
        {"thread length", spec([](HoleSpec& s) {
             s.size = "M6";
             s.threadLength = 4;
         }),
         0, 4},
        {"a clearance fit has no thread", spec([](HoleSpec& s) {
             s.size = "M6";
             s.fit = "close";
         }),
         -1, 0},
        {"settings that don't resolve", spec([](HoleSpec& s) {
             s.size = "M6";
             s.fit = "snug";
         }),
         -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setHoleSpec(*hole, c.settings);
        (void)body->rebuild(document);
        const std::vector<CosmeticThread> threads = holeCosmeticThreads(document, *hole);
        if (c.start < 0) {
            EXPECT_TRUE(threads.empty());
            continue;
        }
        ASSERT_EQ(threads.size(), 2u);
        EXPECT_TRUE(threads[0].start.IsEqual(gp_Pnt(10, 10, -c.start), 1e-9));
        EXPECT_NEAR(threads[0].length, c.length, 1e-3);
        EXPECT_EQ(threads[0].label, c.settings.size);
    }

    // Without a body the hole's depth is the reach.
    const std::unique_ptr<ParamFeature> loose = makeHoleFeature("Hole9", spec([](HoleSpec& s) {
                                                                    s.size = "M6";
                                                                    s.depth = 12;
                                                                }));
    const std::vector<CosmeticThread> threads = holeCosmeticThreads(document, *loose);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0].length, 12.0);
}

}  // namespace
}  // namespace cad
