// The extrude feature: its profile, extents, thin walls, face names, operations and messages, built
// in documents holding real sketch objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/extrude_feature.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad {
namespace {

using geometry::testing::circle;
using geometry::testing::kXY;
using geometry::testing::line;
using geometry::testing::rectangleLines;
using geometry::testing::volumeOf;

/// A document holding Sketch1 on XY: a 40 x 20 rectangle of lines with a Ø10 circle inside.
class ExtrudeFeatureTest : public ::testing::Test {
protected:
    ExtrudeFeatureTest()
    {
        std::vector<sketch::Entity> entities = rectangleLines(0, 0, 40, 20);
        entities.push_back(circle("Circle1", 20, 10, 5));
        addSketch("Sketch1", kXY, entities);
    }

    SketchObject* addSketch(const std::string& name, const gp_Ax3& frame,
                            std::vector<sketch::Entity> entities)
    {
        auto sketch = std::make_unique<SketchObject>(name, frame, "");
        sketch->setEntities(std::move(entities));
        return static_cast<SketchObject*>(document.addObject(std::move(sketch)));
    }

    static ExtrudeParams params(std::string profile, double distance,
                                FeatureOperation operation = FeatureOperation::NewBody)
    {
        ExtrudeParams p;
        p.sketch = std::move(profile);
        p.distance = distance;
        p.operation = operation;
        return p;
    }

    /// Adds the features and a body listing them, rebuilt.
    GeometryObject* addBody(const std::string& name,
                            std::vector<std::pair<std::string, ExtrudeParams>> features)
    {
        std::vector<std::string> names;
        for (auto& [featureName, p] : features) {
            document.addObject(makeExtrudeFeature(featureName, p));
            names.push_back(featureName);
        }
        auto body = std::make_unique<GeometryObject>(name);
        body->setFeatures(std::move(names));
        auto* added = static_cast<GeometryObject*>(document.addObject(std::move(body)));
        const Result<void> rebuilt = added->rebuild(document);
        EXPECT_TRUE(rebuilt.ok()) << rebuilt.error();
        return added;
    }

    Document document;
};

std::vector<std::string> faceNames(const geometry::NamedShape& shape)
{
    std::vector<std::string> names;
    for (const auto& [name, face] : shape.names.ofKind(TopAbs_FACE)) {
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FeatureOperation, NamesAndTexts)
{
    EXPECT_EQ(operationName(FeatureOperation::NewBody), "new_body");
    EXPECT_EQ(operationName(FeatureOperation::Join), "join");
    EXPECT_EQ(operationName(FeatureOperation::Cut), "cut");
    EXPECT_EQ(operationName(static_cast<FeatureOperation>(7)), "new_body");
    EXPECT_EQ(parseOperation("new_body"), FeatureOperation::NewBody);
    EXPECT_EQ(parseOperation("join"), FeatureOperation::Join);
    EXPECT_EQ(parseOperation("cut"), FeatureOperation::Cut);
    EXPECT_EQ(parseOperation("Cut"), std::nullopt);
    EXPECT_EQ(parseOperation("intersect"), std::nullopt);
}

// The settings go into the feature's parameters and come back whole, expressions included;
// parameters of the wrong type or missing read as the defaults, a negative thickness as solid.
TEST(ExtrudeParams, ParametersHoldEverySetting)
{
    ExtrudeParams p;
    p.sketch = "Sketch1/Region(Line1+Line2+Line3); Body1/Extrude1.end";
    p.distance = -7.5;
    p.operation = FeatureOperation::Cut;
    p.thickness = 1.25;
    p.thinSide = "center";
    p.extent = "two_sides";
    p.distance2 = 3;
    p.distanceExpression = Expression{"depth * 2", units::Length::Inches, true};
    p.distance2Expression = Expression{"depth", units::Length::Millimeters, true};
    EXPECT_EQ(extrudeParamsOf(extrudeParamsJson(p)), p);
    p.thicknessExpression = Expression{"wall", units::Length::Millimeters, true};
    p.distanceExpression.reset();
    EXPECT_EQ(extrudeParamsOf(extrudeParamsJson(p)), p);

    for (const char* text : {R"(null)", R"([1, 2])", R"({})",
                             R"({"sketch": 3, "distance": "5", "operation": "intersect", "thickness": true,
                                 "thin_side": 1, "extent": null, "distance2": [], "expressions": 4})",
                             R"({"expressions": {"distance": "d", "thickness": {"text": 2}}})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(extrudeParamsOf(Json::parse(text)), ExtrudeParams{});
    }
    Json negative = extrudeParamsJson(p);
    negative["thickness"] = -2.0;
    EXPECT_EQ(extrudeParamsOf(negative).thickness, 0.0);
}

TEST_F(ExtrudeFeatureTest, BuildsABodyWithFacesNamedAfterItsCurves)
{
    const GeometryObject* body = addBody("Body1", {{"Extrude1", params("Sketch1", 5)}});
    EXPECT_NEAR(volumeOf(body->shape().shape), 4000 - 125 * std::numbers::pi, 1e-6);
    EXPECT_EQ(faceNames(body->shape()),
              (std::vector<std::string>{"Extrude1.end", "Extrude1.side.Circle1", "Extrude1.side.Line1",
                                        "Extrude1.side.Line2", "Extrude1.side.Line3", "Extrude1.side.Line4",
                                        "Extrude1.start"}));
    const auto& feature = *document.findAs<ParamFeature>("Extrude1");
    EXPECT_EQ(feature.typeName(), "Extrude");
    EXPECT_EQ(feature.error(), "");

    // A face of the body as profile: its walls have no curve names.
    const GeometryObject* boss = addBody("Body2", {{"Extrude2", params("Body1/Extrude1.end", 2)}});
    const std::vector<std::string> names = faceNames(boss->shape());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Extrude2.start"), 1);
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return n.rfind("Extrude2.side.edge", 0) == 0; }),
              5);
    EXPECT_NEAR(volumeOf(boss->shape().shape), (800 - 25 * std::numbers::pi) * 2, 1e-6);
}

TEST_F(ExtrudeFeatureTest, InputsAreTheObjectsTheProfileNames)
{
    const std::unique_ptr<ParamFeature> feature = makeExtrudeFeature(
        "Extrude1",
        params("Sketch1/Region(Line1+Line2); Body1/Extrude1.end;XY; sketch1 ;Body1@Extrude1/Face1", 1));
    EXPECT_EQ(feature->inputs(), (std::vector<std::string>{"Sketch1", "Body1", "sketch1"}));
}

TEST_F(ExtrudeFeatureTest, ExtentsSpanFromTheProfile)
{
    const struct {
        double distance;
        const char* extent;
        double distance2;
        double zmin, zmax, start;
    } cases[] = {
        {10, "one_side", 0, 0, 10, 0},     {-10, "one_side", 0, -10, 0, 0},  {10, "symmetric", 0, -5, 5, -5},
        {-10, "symmetric", 0, -5, 5, 5},   {10, "two_sides", 4, -4, 10, -4}, {10, "two_sides", 0, 0, 10, 0},
        {10, "two_sides", -4, -4, 10, -4}, {-10, "two_sides", 4, -10, 4, 4}, {10, "sideways", 4, 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.extent) + " " + text::formatNumber(c.distance) + " " +
                     text::formatNumber(c.distance2));
        ExtrudeParams p = params("Sketch1", c.distance);
        p.extent = c.extent;
        p.distance2 = c.distance2;
        const Result<geometry::NamedShape> tool = buildExtrusion(document, p, "Extrude9");
        ASSERT_TRUE(tool.ok()) << tool.error();
        const geometry::BoundingBox box = geometry::boundingBox(tool->shape);
        EXPECT_NEAR(box.zmin, c.zmin, 1e-7);
        EXPECT_NEAR(box.zmax, c.zmax, 1e-7);
        const geometry::BoundingBox start = geometry::boundingBox(tool->names.element("Extrude9.start"));
        EXPECT_NEAR(start.zmin, c.start, 1e-7);
        EXPECT_NEAR(start.zmax, c.start, 1e-7);
    }
}

TEST_F(ExtrudeFeatureTest, MessagesOfProfilesAndOperations)
{
    addBody("Body1", {{"Extrude1", params("Sketch1", 5)}});
    // Parameters no tool or file makes: an operation word of no extrude.
    Json sideways = extrudeParamsJson(params("Sketch1", 1));
    sideways["operation"] = "sideways";
    const struct {
        Json params;
        geometry::NamedShape before;
        const char* message;
    } cases[] = {
        {extrudeParamsJson(params("Sketch9", 1)), {}, "The sketch 'Sketch9' no longer exists."},
        {extrudeParamsJson(params(" Sketch9 ; ", 1)), {}, "The sketch ' Sketch9 ; ' no longer exists."},
        {extrudeParamsJson(params("Sketch1", 1, FeatureOperation::Join)),
         {},
         "Join needs an existing body to add to."},
        {extrudeParamsJson(params("Sketch1", 1, FeatureOperation::Cut)),
         {},
         "Cut needs an existing body to cut from."},
        {sideways, document.findAs<GeometryObject>("Body1")->shape(),
         "Unknown operation 'sideways' (new_body, join, cut or intersect)."},
        {extrudeParamsJson(params("Sketch1", 1e-8)), {}, "The extrusion distance must not be zero."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ParamFeature feature("Extrude2", "Extrude", c.params);
        const Result<geometry::NamedShape> built = feature.build(document, c.before);
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error(), c.message);
    }
    // With two references the resolver names what is missing; so it does for an empty list.
    for (const char* profile : {"Sketch1; Sketch9", "", " ; "}) {
        SCOPED_TRACE(profile);
        const Result<geometry::NamedShape> built = buildExtrusion(document, params(profile, 1), "Extrude2");
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.error().find("no longer exists"), std::string::npos) << built.error();
    }
}

TEST_F(ExtrudeFeatureTest, JoinAndCutCombineWithTheBody)
{
    addSketch("Pocket", kXY, rectangleLines(2, 4, 8, 16));
    addSketch("Lug", kXY, rectangleLines(40, 5, 50, 15));
    const GeometryObject* body = addBody("Body1", {{"Extrude1", params("Sketch1", 5)},
                                                   {"Extrude2", params("Pocket", 5, FeatureOperation::Cut)},
                                                   {"Extrude3", params("Lug", 2, FeatureOperation::Join)}});
    EXPECT_NEAR(volumeOf(body->shape().shape), 4000 - 125 * std::numbers::pi - 360 + 200, 1e-6);
    EXPECT_EQ(body->shape().shape.ShapeType(), TopAbs_SOLID);
    EXPECT_FALSE(body->shape().names.element("Extrude1.end").IsNull());
    EXPECT_FALSE(body->shape().names.element("Extrude2.side.Line1").IsNull());
}

// A tool handed over beforehand replaces the feature's own tool only in the one build it was made
// for: on the very body state it names, while the feature's profile memory has not named yet.
// A stand-in tool (a 2 mm slot instead of the pocket) shows which one the build used.
TEST_F(ExtrudeFeatureTest, APreparedToolIsTakenOnlyByTheBuildItWasMadeFor)
{
    addSketch("Pocket", kXY, rectangleLines(2, 4, 8, 16));
    addSketch("Slot", kXY, rectangleLines(2, 4, 4, 16));
    const double plate = 4000 - 125 * std::numbers::pi;
    const double pocket = plate - 6 * 12 * 5;
    const double slot = plate - 2 * 12 * 5;

    const struct {
        const char* what;
        bool sameBasis;
        bool memoryUsed;
        double volume;
    } cases[] = {
        {"the build it was made for", true, false, slot},
        {"another body state", false, false, pocket},
        {"a memory that has named", true, true, pocket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document& doc = document;
        const std::string suffix = std::to_string(&c - cases);
        GeometryObject* body = addBody("Body" + suffix, {{"Plate" + suffix, params("Sketch1", 5)}});
        auto* cut = static_cast<ParamFeature*>(
            doc.addObject(makeExtrudeFeature("Cut" + suffix, params("Pocket", 5, FeatureOperation::Cut))));
        if (c.memoryUsed) {
            (void)buildExtrusion(doc, params("Pocket", 5), cut->name(), &cut->nameMemory("profile"));
        }
        const std::uint64_t runsBefore = cut->nameMemory("profile").runs();

        geometry::NameMemory stand;
        const Result<geometry::NamedShape> standIn =
            buildExtrusion(doc, params("Slot", 5), cut->name(), &stand);
        ASSERT_TRUE(standIn.ok()) << standIn.error();
        // Another state: the empty body a new body starts from.
        NameMemories memories;
        memories.emplace("profile", stand);
        cut->prepareTool(*standIn, c.sameBasis ? body->shape().shape : TopoDS_Shape(), std::move(memories));
        body->setFeatures({"Plate" + suffix, "Cut" + suffix});
        ASSERT_TRUE(body->rebuild(doc).ok());
        EXPECT_NEAR(volumeOf(body->shape().shape), c.volume, 1e-6);
        // Taken, the tool brings the memory of its run; else the feature's own build ran once more.
        EXPECT_EQ(cut->nameMemory("profile").runs(), runsBefore + 1);
        if (c.volume == slot) {
            EXPECT_EQ(cut->nameMemory("profile").remembered(), stand.remembered());
        }

        // Any build drops it: the same step built again on the same state makes its own tool.
        body->setFeatures({"Plate" + suffix});
        ASSERT_TRUE(body->rebuild(doc).ok());
        body->setFeatures({"Plate" + suffix, "Cut" + suffix});
        ASSERT_TRUE(body->rebuild(doc).ok());
        EXPECT_NEAR(volumeOf(body->shape().shape), pocket, 1e-6);
    }
}

// A body rebuilt from the first feature that changed (the features before it keep their results
// and their name memories skip a run) is named exactly as a body rebuilt in full, edit after edit:
// feature settings and sketches changed at the start, in the middle and at the end of a history.
TEST(ExtrudeHistory, RebuildsFromTheChangedFeatureNameAsFullRebuilds)
{
    struct History {
        Document document;
        GeometryObject* body = nullptr;

        explicit History()
        {
            const auto sketch = [&](const std::string& name, std::vector<sketch::Entity> entities) {
                auto added = std::make_unique<SketchObject>(name, kXY, "");
                added->setEntities(std::move(entities));
                document.addObject(std::move(added));
            };
            sketch("Plate", rectangleLines(0, 0, 40, 20));
            sketch("Holes2", {circle("Circle1", 8, 10, 3), circle("Circle2", 18, 10, 3)});
            sketch("Holes3", {circle("Circle1", 30, 10, 4)});
            sketch("Boss", rectangleLines(2, 2, 6, 6));
            const auto extrude = [&](const std::string& name, const std::string& profile, double distance,
                                     FeatureOperation operation) {
                ExtrudeParams p;
                p.sketch = profile;
                p.distance = distance;
                p.operation = operation;
                document.addObject(makeExtrudeFeature(name, p));
            };
            extrude("Extrude1", "Plate", 5, FeatureOperation::NewBody);
            extrude("Extrude2", "Holes2", 5, FeatureOperation::Cut);
            extrude("Extrude3", "Holes3", 5, FeatureOperation::Cut);
            extrude("Extrude4", "Boss", 2, FeatureOperation::Join);
            auto added = std::make_unique<GeometryObject>("Body1");
            added->setFeatures({"Extrude1", "Extrude2", "Extrude3", "Extrude4"});
            body = static_cast<GeometryObject*>(document.addObject(std::move(added)));
            EXPECT_TRUE(body->rebuild(document).ok());
        }
        void setDistance(const std::string& feature, double distance, bool fromChanged)
        {
            auto* extrude = document.findAs<ParamFeature>(feature);
            ExtrudeParams p = extrudeParamsOf(extrude->params());
            p.distance = distance;
            extrude->setParams(extrudeParamsJson(p));
            const Result<void> rebuilt =
                fromChanged ? body->rebuildFrom(document, feature) : body->rebuild(document);
            EXPECT_TRUE(rebuilt.ok()) << rebuilt.error();
        }
        void setSketch(const std::string& name, std::vector<sketch::Entity> entities, bool fromChanged)
        {
            auto* sketch = document.findAs<SketchObject>(name);
            sketch->setEntities(std::move(entities));
            // The change propagates to the body, which starts from the first feature reading it.
            if (fromChanged) {
                document.notifyChanged(*sketch);
            } else {
                EXPECT_TRUE(body->rebuild(document).ok());
            }
        }
        std::vector<std::string> names() const
        {
            std::vector<std::string> all;
            for (const TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
                for (const auto& [name, element] : body->shape().names.ofKind(kind)) all.push_back(name);
            }
            return all;
        }
    };
    const struct {
        const char* what;
        std::function<void(History&, bool)> edit;
    } edits[] = {
        {"a blind hole", [](History& h, bool c) { h.setDistance("Extrude3", 3, c); }},
        {"holes moved and added",
         [](History& h, bool c) {
             h.setSketch(
                 "Holes2",
                 {circle("Circle1", 8, 12, 3), circle("Circle2", 18, 10, 3), circle("Circle3", 12, 4, 2)}, c);
         }},
        {"the boss taller", [](History& h, bool c) { h.setDistance("Extrude4", 4, c); }},
        {"the plate thicker", [](History& h, bool c) { h.setDistance("Extrude1", 6, c); }},
        {"the last hole moved",
         [](History& h, bool c) { h.setSketch("Holes3", {circle("Circle1", 29, 11, 4)}, c); }},
        {"a hole taken away",
         [](History& h, bool c) {
             h.setSketch("Holes2", {circle("Circle2", 18, 10, 3), circle("Circle3", 12, 4, 2)}, c);
         }},
        {"the hole through again", [](History& h, bool c) { h.setDistance("Extrude3", 6, c); }},
    };
    History cached;
    History full;
    ASSERT_EQ(cached.names(), full.names());
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        e.edit(cached, true);
        e.edit(full, false);
        EXPECT_EQ(cached.names(), full.names());
        EXPECT_NEAR(volumeOf(cached.body->shape().shape), volumeOf(full.body->shape().shape), 1e-6);
    }
}

TEST_F(ExtrudeFeatureTest, ThinWallsAlongRegionsAndOpenCurves)
{
    ExtrudeParams ring = params("Sketch1/Region(Line1+Line2+Line3+Line4)", 5);
    ring.thickness = 1;
    const Result<geometry::NamedShape> walls = buildExtrusion(document, ring, "Extrude1");
    ASSERT_TRUE(walls.ok()) << walls.error();
    // A 1 mm band inside the rectangle and another round the circle's hole, 5 high.
    const double bands = (40 * 20 - 38 * 18) + std::numbers::pi * (6 * 6 - 5 * 5);
    EXPECT_NEAR(volumeOf(walls->shape), bands * 5, 1e-6);
    EXPECT_FALSE(walls->names.element("Extrude1.side.Line1.offset").IsNull());

    addSketch("Open", kXY, {line("Line1", 0, 0, 20, 0), line("Line2", 20, 0, 20, 10)});
    ExtrudeParams band = params("Open", 3);
    band.thickness = 2;
    band.thinSide = "center";
    const Result<geometry::NamedShape> open = buildExtrusion(document, band, "Extrude2");
    ASSERT_TRUE(open.ok()) << open.error();
    EXPECT_TRUE(geometry::isValidShape(open->shape));
    EXPECT_GT(volumeOf(open->shape), 2 * 29 * 3 - 1e-6);

    // Without a wall thickness the open curves are no profile; a sketch with nothing to wall
    // gives the resolver's message either way.
    EXPECT_FALSE(buildExtrusion(document, params("Open", 3), "Extrude3").ok());
    addSketch("Dot", kXY, {{"Point1", sketch::Point{{1, 1}}}});
    ExtrudeParams dot = params("Dot", 3);
    const Result<geometry::NamedShape> solid = buildExtrusion(document, dot, "Extrude3");
    dot.thickness = 1;
    const Result<geometry::NamedShape> thin = buildExtrusion(document, dot, "Extrude3");
    ASSERT_FALSE(solid.ok());
    ASSERT_FALSE(thin.ok());
    EXPECT_EQ(thin.error(), solid.error());
}

// The first reference decides the direction for the whole profile: a face of a body swept along
// the normal of the tilted sketch listed before it.
TEST_F(ExtrudeFeatureTest, TheFirstReferenceSetsTheDirection)
{
    addBody("Body1", {{"Extrude1", params("Sketch1", 5)}});
    const gp_Ax3 tilted(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 1));
    addSketch("Tilted", tilted, rectangleLines(100, 0, 110, 10));
    const Result<geometry::NamedShape> tool = buildExtrusion(
        document, params("Tilted/Region(Line1+Line2+Line3+Line4); Body1/Extrude1.end", 5), "Extrude2");
    ASSERT_TRUE(tool.ok()) << tool.error();
    const double faceArea = 800 - 25 * std::numbers::pi;
    EXPECT_NEAR(volumeOf(tool->shape), 100 * 5 + faceArea * 5 / std::sqrt(2.0), 1e-6);
}

TEST_F(ExtrudeFeatureTest, ProfileFrameIsTheFirstRegionsCentroidAndNormal)
{
    const std::optional<ProfileFrame> frame = profileFrame(document, "Sketch1");
    ASSERT_TRUE(frame.has_value());
    EXPECT_LT(frame->centre.Distance(gp_Pnt(20, 10, 0)), 1e-9);
    EXPECT_TRUE(frame->normal.IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_FALSE(profileFrame(document, "").has_value());
    EXPECT_FALSE(profileFrame(document, "Sketch9").has_value());
}

// A distance the kernel cannot take throws inside it; the builder answers with a message.
TEST_F(ExtrudeFeatureTest, KernelExceptionsBecomeMessages)
{
    const Result<geometry::NamedShape> built = buildExtrusion(document, params("Sketch1", 1e300), "Extrude1");
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error().rfind("The geometry kernel could not extrude the profiles: ", 0), 0u)
        << built.error();
}

}  // namespace
}  // namespace cad
