// The parametric feature kind registry, its exact lookup, the shared parameter readers, and the
// build entry point: the kind's tool made into a new body or combined with the body so far by the
// "operation" parameter, with every message.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/param_feature.h"
#include "core/features/box.h"
#include "core/features/param_feature_kinds.h"
#include "core/features/sweep_kinds.h"
#include "tests/features/kind_fixture.h"

namespace cad::testing {
namespace {

using geometry::testing::rectangleLines;
using geometry::testing::volumeOf;

/// The ring the rectangle (10,0)-(14,6) on XZ makes turned once about Z.
const double kRing = 576.0 * std::numbers::pi;

TEST(ParamFeatureKinds, RegistryHoldsTheSweptKindsInOrderAndLooksUpExactly)
{
    const std::vector<ParamFeatureKind>& kinds = paramFeatureKinds();
    ASSERT_GE(kinds.size(), 3u);
    const struct {
        const char* type;
        FeatureKindBuild build;
        FeatureKindInputs inputs;
    } expected[] = {{"Revolve", buildRevolve, revolveInputs},
                    {"Sweep", buildSweep, sweepInputs},
                    {"Loft", buildLoft, loftInputs}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(kinds[i].type, expected[i].type);
        EXPECT_EQ(kinds[i].label, expected[i].type);
        EXPECT_EQ(kinds[i].build, expected[i].build);
        EXPECT_EQ(kinds[i].dependencies, expected[i].inputs);
        EXPECT_TRUE(kinds[i].combineByOperation);
        EXPECT_EQ(findFeatureKind(expected[i].type), &kinds[i]);
    }
    EXPECT_EQ(&paramFeatureKinds(), &kinds);
    EXPECT_EQ(makeParamFeatureKinds().size(), kinds.size());
    for (const char* unknown : {"revolve", "REVOLVE", "Revolve ", "", "rectangularPattern", "combine"}) {
        EXPECT_EQ(findFeatureKind(unknown), nullptr) << unknown;
    }
}

TEST(ParamFeatureKinds, ParameterReadersNeverFail)
{
    const Json params = {{"text", "Sketch1"},
                         {"number", 4},
                         {"list", "Sketch1/Region(A;B) ; Body1/Face2;; "},
                         {"array", Json::array({"Sketch2", 3, "XY", nullptr})},
                         {"empty", ""}};
    EXPECT_EQ(jsonText(params, "text"), "Sketch1");
    EXPECT_EQ(jsonText(params, "number"), "");
    EXPECT_EQ(jsonText(params, "absent"), "");
    EXPECT_EQ(jsonText(Json::array({"text"}), "text"), "");

    const struct {
        const char* key;
        std::vector<std::string> items;
    } lists[] = {
        {"list", {"Sketch1/Region(A;B)", "Body1/Face2"}},
        {"array", {"Sketch2", "XY"}},
        {"text", {"Sketch1"}},
        {"number", {}},
        {"empty", {}},
        {"absent", {}},
    };
    for (const auto& list : lists) {
        EXPECT_EQ(jsonReferenceList(params, list.key), list.items) << list.key;
    }
    EXPECT_TRUE(jsonReferenceList(Json("Sketch1"), "list").empty());
}

/// Sketch1 on XZ holding the rectangle (10,0)-(14,6), and a 30 x 30 x 6 box from the origin as
/// the body so far.
class BuildParamFeature : public KindTest {
protected:
    BuildParamFeature()
    {
        addSketch("Sketch1", *sketch::originPlane("XZ"), rectangleLines(10, 0, 14, 6));
        box.shape = geometry::makeBox({30, 30, 6, gp_Pnt(0, 0, 0)}).value();
        box.names = geometry::nameFacesBySide("Box", box.shape);
    }

    static Json revolve(const char* operation = nullptr)
    {
        Json params = {{"sketch", Json::array({"Sketch1"})}, {"axis", "Z"}};
        if (operation != nullptr) {
            params["operation"] = operation;
        }
        return params;
    }

    geometry::NamedShape box;
};

TEST_F(BuildParamFeature, OperationsCombineTheToolWithTheBodySoFar)
{
    const struct {
        const char* operation;
        double volume;
    } cases[] = {
        {nullptr, kRing},                        // no operation: a new body, the box dropped
        {"new_body", kRing},                     //
        {"join", 5400.0 + kRing - kRing / 4.0},  // a quarter of the ring lies in the box
        {"cut", 5400.0 - kRing / 4.0},           //
        {"intersect", kRing / 4.0},              //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation != nullptr ? c.operation : "(none)");
        const Result<geometry::NamedShape> built = build("Revolve", revolve(c.operation), box, "Revolve1");
        ASSERT_TRUE(built.ok()) << built.error();
        EXPECT_NEAR(volumeOf(built->shape), c.volume, 1e-6 * c.volume);
        EXPECT_TRUE(hasFace(*built, "Revolve1.side.Line2"));
    }
}

TEST_F(BuildParamFeature, OperationMessages)
{
    const geometry::NamedShape none;
    geometry::NamedShape inside;
    inside.shape = geometry::makeBox({2, 2, 2, gp_Pnt(11, -1, 1)}).value();
    inside.names = geometry::nameFacesBySide("Small", inside.shape);
    const struct {
        const char* type;
        Json params;
        const geometry::NamedShape& before;
        const char* message;
    } cases[] = {
        {"Twist", revolve(), box, "Unknown feature type 'Twist'."},
        {"revolve", revolve(), box, "Unknown feature type 'revolve'."},
        {"Revolve", revolve("join"), none, "Join needs an existing body to add to."},
        {"Revolve", revolve("cut"), none, "Cut needs an existing body to cut from."},
        {"Revolve", revolve("intersect"), none, "Intersect needs an existing body."},
        {"Revolve", revolve("Join"), box, "Unknown operation 'Join' (new_body, join, cut or intersect)."},
        {"Revolve", revolve("sideways"), none,
         "Unknown operation 'sideways' (new_body, join, cut or intersect)."},
        {"Revolve", revolve("cut"), inside, "The cut removes the entire body."},
    };
    for (const auto& c : cases) {
        const Result<geometry::NamedShape> built = build(c.type, c.params, c.before);
        EXPECT_FALSE(built.ok()) << c.params.dump();
        EXPECT_EQ(built.error(), c.message);
    }
}

// A stored value of the wrong JSON type is a failure with the library's text, not an exception.
TEST_F(BuildParamFeature, WrongTypedStoredValuesFailWithTheJsonText)
{
    Json angle = revolve();
    angle["angle"] = "90";
    Json symmetric = revolve();
    symmetric["symmetric"] = 1;
    Json operation = revolve();
    operation["operation"] = 2;
    const struct {
        Json params;
        const char* message;
    } cases[] = {
        {angle, "a number was expected where there is a string"},
        {symmetric, "true or false was expected where there is a number"},
        {operation, "a string was expected where there is a number"},
        {Json::array({1, 2}), "Pick a profile: a sketch, a closed region of one, or a flat face."},
    };
    for (const auto& c : cases) {
        Result<geometry::NamedShape> built(Error{"not run"});
        EXPECT_NO_THROW(built = build("Revolve", c.params, box));
        EXPECT_FALSE(built.ok());
        EXPECT_EQ(built.error(), c.message);
    }

    // In a body, the message becomes the feature's error.
    document.addObject(std::make_unique<ParamFeature>("Revolve1", "Revolve", angle));
    auto* body = static_cast<GeometryObject*>(document.addObject(std::make_unique<GeometryObject>("Body1")));
    body->setFeatures({"Revolve1"});
    const Result<void> rebuilt = body->rebuild(document);
    EXPECT_EQ(rebuilt.error(), "Revolve1: a number was expected where there is a string");
}

TEST_F(BuildParamFeature, ParamFeatureReadsAndBuildsThroughItsRow)
{
    const ParamFeature revolve1(
        "Revolve1", "Revolve",
        {{"sketch", "Sketch1/Region(Line1+Line2+Line3+Line4); Sketch1"}, {"axis", "Z"}});
    EXPECT_EQ(revolve1.typeName(), "Revolve");
    EXPECT_EQ(revolve1.inputs(), std::vector<std::string>{"Sketch1"});
    const Result<geometry::NamedShape> built = revolve1.build(document, box);
    ASSERT_TRUE(built.ok()) << built.error();
    EXPECT_NEAR(volumeOf(built->shape), kRing, 1e-6 * kRing);

    const ParamFeature unknown("Twist1", "Twist", {{"sketch", "Sketch1"}});
    EXPECT_TRUE(unknown.inputs().empty());
    EXPECT_EQ(unknown.build(document, box).error(), "Unknown feature type 'Twist'.");
}

}  // namespace
}  // namespace cad::testing
