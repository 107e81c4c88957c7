// Parameter changes across the document: renaming through every stored expression, finding a
// parameter's users, re-evaluating every stored expression, and putting saved values back.
#include <gtest/gtest.h>

#include <variant>

#include "core/document/document.h"
#include "core/document/expression_holders.h"
#include "core/document/param_feature.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/features/extrude_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell_feature.h"
#include "core/sketch/sketch_plane.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using units::Length;

Parameter parameterOf(std::string name, std::string text)
{
    return Parameter{std::move(name), Expression{std::move(text), Length::Millimeters, true}, ""};
}

Expression lengthExpression(std::string text)
{
    return Expression{std::move(text), Length::Millimeters, true};
}

Json entry(const std::string& text, bool integer = false)
{
    return expressionToJson(Expression{text, Length::Millimeters, false}, integer);
}

/// Line1 from (0, 0) to (x, 0) held horizontal with its start fixed, and its length dimensioned
/// `value` with `expression`.
std::vector<sketch::Constraint> lineConstraints(const std::vector<sketch::Entity>& entities, double value,
                                                const std::string& expression)
{
    sketch::Constraint fix =
        *sketch::makeConstraint(sketch::ConstraintKind::Fix, {{"Line1", "start"}}, {}, entities);
    fix.id = "Fix1";
    sketch::Constraint horizontal =
        *sketch::makeConstraint(sketch::ConstraintKind::Horizontal, {{"Line1", ""}}, {}, entities);
    horizontal.id = "Horizontal1";
    sketch::Constraint length =
        *sketch::makeConstraint(sketch::ConstraintKind::Length, {{"Line1", ""}}, value, entities);
    length.id = "Length1";
    length.expression = lengthExpression(expression);
    return {fix, horizontal, length};
}

double lineEnd(const SketchObject& sketch)
{
    return std::get<sketch::Line>(sketch.findEntity("Line1")->geometry).end.X();
}

/// A document with one object of each kind that keeps expressions, all driven by w and w_2.
class ParameterChanges : public ::testing::Test {
protected:
    ParameterChanges()
    {
        document.setParameters(
            {parameterOf("w", "10"), parameterOf("w_2", "3"), parameterOf("h", "w*2 + w_2")});
        sketch = add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
        sketch->setEntities({{"Line1", sketch::Line{{0, 0}, {10, 0}}}});
        sketch->setConstraints(lineConstraints(sketch->entities(), 10.0, "w"));
        ExtrudeParams params;
        params.sketch = "Sketch1";
        params.distance = 10.0;
        params.distanceExpression = lengthExpression("w");
        params.thickness = 1.0;
        params.thicknessExpression = lengthExpression("w_2 - w");
        extrude = add<ParamFeature>(document, "Extrude1", "Extrude", extrudeParamsJson(params));
        Json pattern = {{"count", 23}, {"expressions", {{"count", entry("w*2 + w_2", true)}, {"junk", 4}}}};
        feature = add<test::TestParamFeature>(document, "Pattern1", "PatternFeature", pattern);
        plane = add<PlaneObject>(document, "Plane1",
                                 Json{{"offset", 3.0}, {"expressions", {{"offset", entry("w_2")}}}});
        add<test::TestObject>(document, "Other", "Thing");
        document.addObserver(&observer);
    }
    ~ParameterChanges() override { document.removeObserver(&observer); }

    std::string featureText(const Json& params, const char* key)
    {
        return params["expressions"][key]["text"].get<std::string>();
    }

    Document document;
    test::RecordingObserver observer;
    SketchObject* sketch = nullptr;
    ParamFeature* extrude = nullptr;
    test::TestParamFeature* feature = nullptr;
    PlaneObject* plane = nullptr;
};

TEST_F(ParameterChanges, RenameRewritesWholeWordsEverywhereAndTellsNobody)
{
    document.renameParameter("w", "width");

    EXPECT_EQ(document.parameters()[0].name, "width");
    EXPECT_EQ(document.parameters()[1].name, "w_2");
    EXPECT_EQ(document.parameters()[2].expression.text, "width*2 + w_2");
    EXPECT_EQ(sketch->findConstraint("Length1")->expression->text, "width");
    EXPECT_EQ(extrudeParamsOf(extrude->params()).distanceExpression->text, "width");
    EXPECT_EQ(extrudeParamsOf(extrude->params()).thicknessExpression->text, "w_2 - width");
    EXPECT_EQ(featureText(feature->params(), "count"), "width*2 + w_2");
    EXPECT_EQ(feature->params()["expressions"]["junk"], 4);
    EXPECT_EQ(featureText(plane->params(), "offset"), "w_2");
    // Values are not re-evaluated.
    EXPECT_EQ(extrudeParamsOf(extrude->params()).distance, 10.0);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(ParameterChanges, UsersAreParametersThenObjects)
{
    document.setParameters({parameterOf("w", "10"), parameterOf("w_2", "3"), parameterOf("h", "w*2 + w_2"),
                            parameterOf("self", "self + 1"), parameterOf("unused", "1")});
    struct Case {
        const char* name;
        std::vector<std::string> users;
    };
    const Case cases[] = {
        {"w", {"h", "Sketch1", "Extrude1", "Pattern1"}},
        {"w_2", {"h", "Extrude1", "Pattern1", "Plane1"}},
        {"self", {}},
        {"unused", {}},
        {"W", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(document.parameterUsers(c.name), c.users);
    }
}

TEST_F(ParameterChanges, RefreshWritesTheValuesSolvesAndTellsEveryObject)
{
    document.setParameters({parameterOf("w", "20"), parameterOf("w_2", "3")});
    const std::vector<std::string> warnings = document.refreshExpressions();
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    EXPECT_NEAR(lineEnd(*sketch), 20.0, 1e-9);
    EXPECT_EQ(sketch->findConstraint("Length1")->value, 20.0);
    EXPECT_EQ(extrudeParamsOf(extrude->params()).distance, 20.0);
    EXPECT_EQ(extrudeParamsOf(extrude->params()).thickness, 0.0);  // 3 - 20, clamped
    EXPECT_EQ(feature->params()["count"], 43);
    EXPECT_TRUE(feature->params()["count"].is_number_integer());
    EXPECT_EQ(plane->params()["offset"], 3.0);
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"changed Sketch1", "changed Extrude1", "changed Pattern1",
                                        "changed Plane1", "changed Other", "settings"}));
}

TEST_F(ParameterChanges, ValuesWithinATrillionthStayAsTheyAre)
{
    const std::vector<sketch::Entity> entities = sketch->entities();
    document.setParameters({parameterOf("w", "10.0000000000001"), parameterOf("w_2", "3")});
    EXPECT_TRUE(document.refreshExpressions().empty());
    EXPECT_EQ(sketch->findConstraint("Length1")->value, 10.0);
    EXPECT_EQ(std::get<sketch::Line>(sketch->entities()[0].geometry).end.X(),
              std::get<sketch::Line>(entities[0].geometry).end.X());
    EXPECT_EQ(observer.changed().size(), 5u);
}

TEST_F(ParameterChanges, FailuresWarnAndKeepTheirValues)
{
    Json params = feature->params();
    params["expressions"]["count"] = entry("w * 1e", true);
    feature->setParams(params);
    document.setParameters({parameterOf("w", "0"), parameterOf("w_2", "3")});

    const std::vector<std::string> warnings = document.refreshExpressions();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Sketch1: The constraints would make Line1 invalid", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Pattern1.count: ", 0), 0u) << warnings[1];
    EXPECT_NEAR(lineEnd(*sketch), 10.0, 1e-12);
    EXPECT_EQ(sketch->findConstraint("Length1")->value, 10.0);
    EXPECT_EQ(feature->params()["count"], 23);

    document.setParameters({parameterOf("w_2", "3")});
    EXPECT_EQ(
        document.refreshExpressions(),
        (std::vector<std::string>{
            "Sketch1: Length1: There's no parameter 'w'.", "Extrude1.distance: There's no parameter 'w'.",
            "Extrude1.thickness: There's no parameter 'w'.", "Pattern1.count: There's no parameter 'w'."}));
}

TEST(ParamExpressions, RefreshRoundsWholeNumbersAndRefusesOnesBeyondTheRange)
{
    struct Case {
        const char* text;
        bool integer;
        Json old;
        Json expected;
        bool changed;
        std::string warning;
    };
    const Case cases[] = {
        {"3.6", true, 0, 4, true, ""},
        {"-2.5", true, 0, -3, true, ""},
        {"0.5", false, 0, 0.5, true, ""},
        {"7", true, 7u, 7u, false, ""},
        {"2 + 0.0000000000001", false, 2.0, 2.0, false, ""},
        {"10000000000000000000", true, 5, 5, false,
         "Pattern1.count: The value is too large for a whole number."},
        {"0 - 9223372036854775808", true, 5, -9223372036854775807LL - 1, true, ""},
        {"2", false, "text", 2.0, true, ""},
        {"q", false, 5, 5, false,
         "Pattern1.count: Unknown unit or parameter 'q' (units: mm, cm, m, in, ft)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json params = {{"count", c.old}, {"expressions", {{"count", entry(c.text, c.integer)}}}};
        bool changed = false;
        std::vector<std::string> warnings;
        refreshParamExpressions(params, "Pattern1", changed, warnings);
        EXPECT_EQ(params["count"], c.expected);
        EXPECT_EQ(params["count"].is_number_integer(), c.expected.is_number_integer());
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(warnings,
                  c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    }

    // Entries that are no expressions, and JSON without expressions, are left alone.
    Json params = {{"n", 1}, {"expressions", {{"n", {{"text", 3}}}, {"m", "x"}}}};
    const Json before = params;
    bool changed = false;
    std::vector<std::string> warnings;
    refreshParamExpressions(params, "P", changed, warnings);
    Json plain = Json::array({1, 2});
    refreshParamExpressions(plain, "P", changed, warnings);
    renameInParams(plain, "a", "b");
    EXPECT_EQ(params, before);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(paramsUseParameter(params, "x"));
}

// Saved values come back exactly as they were, not as re-solving gives them: this sketch's line
// is 12 long although its dimension says 10.
TEST_F(ParameterChanges, RestorePutsBackExactlyWhatWasThere)
{
    sketch->setEntities({{"Line1", sketch::Line{{0, 0}, {12, 0}}}});
    const std::vector<sketch::Entity> entities = sketch->entities();
    const std::vector<sketch::Constraint> constraints = sketch->constraints();
    const ExtrudeParams extrudeParams = extrudeParamsOf(extrude->params());
    const Json featureParams = feature->params();
    const Json planeParams = plane->params();
    const std::vector<Parameter> parameters = document.parameters();
    const SavedExpressionValues saved = document.saveExpressionValues();

    document.renameParameter("w", "v");
    document.setParameters({parameterOf("v", "11"), parameterOf("w_2", "4")});
    ASSERT_TRUE(document.refreshExpressions().empty());
    ASSERT_NEAR(lineEnd(*sketch), 11.0, 1e-6);
    observer.events.clear();

    document.restoreExpressionValues(saved);
    EXPECT_EQ(document.parameters(), parameters);
    EXPECT_EQ(lineEnd(*sketch), 12.0);
    EXPECT_EQ(sketch->constraints(), constraints);
    EXPECT_EQ(extrudeParamsOf(extrude->params()), extrudeParams);
    EXPECT_EQ(feature->params(), featureParams);
    EXPECT_EQ(plane->params(), planeParams);
    EXPECT_EQ(observer.events.back(), "settings");
    EXPECT_EQ(observer.changed().size(), 5u);
}

// Fillets, chamfers and shells keep one expression each, under their own labels.
TEST(FinishingFeatureExpressions, RenameUsersRefreshAndRestore)
{
    Document document;
    document.setParameters({parameterOf("r", "2"), parameterOf("t", "1.5")});
    auto* fillet = add<ParamFeature>(
        document, "Fillet1", "Fillet",
        edgeFeatureParamsJson(EdgeFeatureParams{{"Edge1"}, 2.0, lengthExpression("r"), true}, "Fillet"));
    auto* chamfer = add<ParamFeature>(
        document, "Chamfer1", "Chamfer",
        edgeFeatureParamsJson(EdgeFeatureParams{{"Edge2"}, 4.0, lengthExpression("r * 2"), false},
                              "Chamfer"));
    auto* shell =
        add<ParamFeature>(document, "Shell1", "Shell",
                          shellParamsJson(ShellParams{{"Face1"}, 1.5, true, lengthExpression("t")}));
    add<ParamFeature>(document, "Fillet2", "Fillet",
                      edgeFeatureParamsJson(EdgeFeatureParams{{"Edge3"}, 1.0, std::nullopt, true}, "Fillet"));

    EXPECT_EQ(document.parameterUsers("r"), (std::vector<std::string>{"Fillet1", "Chamfer1"}));
    EXPECT_EQ(document.parameterUsers("t"), std::vector<std::string>{"Shell1"});

    const SavedExpressionValues saved = document.saveExpressionValues();
    const EdgeFeatureParams filletBefore = edgeFeatureParamsOf(fillet->params(), "Fillet");
    const EdgeFeatureParams chamferBefore = edgeFeatureParamsOf(chamfer->params(), "Chamfer");
    const ShellParams shellBefore = shellParamsOf(shell->params());

    document.renameParameter("r", "radius");
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet").sizeExpression->text, "radius");
    EXPECT_EQ(edgeFeatureParamsOf(chamfer->params(), "Chamfer").sizeExpression->text, "radius * 2");
    document.setParameters({parameterOf("radius", "3"), parameterOf("t", "0.5")});
    EXPECT_TRUE(document.refreshExpressions().empty());
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet").size, 3.0);
    EXPECT_EQ(edgeFeatureParamsOf(chamfer->params(), "Chamfer").size, 6.0);
    EXPECT_FALSE(edgeFeatureParamsOf(chamfer->params(), "Chamfer").tangentChain);
    EXPECT_EQ(shellParamsOf(shell->params()).thickness, 0.5);
    EXPECT_TRUE(shellParamsOf(shell->params()).outward);
    EXPECT_EQ(shellParamsOf(shell->params()).faces, std::vector<std::string>{"Face1"});

    // Each kind names its value by its own word; failed values stay.
    document.setParameters({});
    EXPECT_EQ(document.refreshExpressions(),
              (std::vector<std::string>{"Fillet1.radius: There's no parameter 'radius'.",
                                        "Chamfer1.distance: There's no parameter 'radius'.",
                                        "Shell1.thickness: There's no parameter 't'."}));
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet").size, 3.0);
    EXPECT_EQ(shellParamsOf(shell->params()).thickness, 0.5);

    document.restoreExpressionValues(saved);
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet"), filletBefore);
    EXPECT_EQ(edgeFeatureParamsOf(chamfer->params(), "Chamfer"), chamferBefore);
    EXPECT_EQ(shellParamsOf(shell->params()), shellBefore);
}

}  // namespace
}  // namespace cad
