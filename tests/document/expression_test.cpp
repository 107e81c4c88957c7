// Stored expressions: evaluation, JSON form and the "expressions" member of parameter JSON.
#include <gtest/gtest.h>

#include "core/document/expression.h"

namespace cad {
namespace {

TEST(Expression, EvaluatesAsLengthOrPlainNumber)
{
    EXPECT_DOUBLE_EQ(*evaluateExpression({"10", units::Length::Inches, true}), 254.0);
    EXPECT_DOUBLE_EQ(*evaluateExpression({"10", units::Length::Inches, false}), 10.0);
    EXPECT_EQ(evaluateExpression({"2mm", units::Length::Millimeters, false}).error(),
              "Enter a plain number here (no units).");
}

TEST(Expression, JsonFormKeepsMemberOrder)
{
    const Expression e{"w/2", units::Length::Inches, true};
    EXPECT_EQ(expressionToJson(e).dump(), R"({"text":"w/2","unit":"in","length":true})");
    EXPECT_EQ(expressionToJson({"n", units::Length::Millimeters, false}, true).dump(),
              R"({"text":"n","unit":"mm","length":false,"integer":true})");
    EXPECT_EQ(expressionFromJson(expressionToJson(e)), e);

    const std::optional<Expression> plain = expressionFromJson(Json::parse(R"({"text": "w"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (Expression{"w", units::Length::Millimeters, true}));
    EXPECT_FALSE(expressionFromJson(Json::parse(R"({"text": 3})")));
    EXPECT_FALSE(expressionFromJson(Json("w")));
    // Members of the wrong type fall back to their defaults instead of throwing.
    const auto odd = expressionFromJson(Json::parse(R"({"text": "w", "unit": 4, "length": "no"})"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->unit, units::Length::Millimeters);
    EXPECT_TRUE(odd->length);
    EXPECT_EQ(expressionFromJson(Json::parse(R"({"text": "w", "unit": "furlong"})"))->unit,
              units::Length::Millimeters);
}

TEST(Expression, SetAndMergeObjectExpressions)
{
    Json params = Json::parse(R"({"distance": 3})");
    setObjectExpression(params, "distance", Expression{"w", units::Length::Millimeters, true});
    setObjectExpression(params, "count", Expression{"n", units::Length::Millimeters, false}, true);
    EXPECT_EQ(params.dump(),
              R"({"distance":3,"expressions":{"distance":{"text":"w","unit":"mm","length":true},)"
              R"("count":{"text":"n","unit":"mm","length":false,"integer":true}}})");
    setObjectExpression(params, "distance", std::nullopt);
    setObjectExpression(params, "count", std::nullopt);
    EXPECT_EQ(params.dump(), R"({"distance":3})");

    Json merged = Json::parse(
        R"({"distance": 3, "expressions": {"distance": {"text": "w", "unit": "mm", "length": true}}})");
    setObjectExpressions(merged, Json::parse(R"({"distance": 5})"));
    EXPECT_EQ(merged.dump(), R"({"distance":5})");

    Json kept = Json::parse(R"({"distance": 3})");
    setObjectExpressions(
        kept,
        Json::parse(
            R"({"distance": 5, "expressions": {"distance": {"text": "v", "unit": "in", "length": true}}})"));
    EXPECT_EQ(kept.dump(),
              R"({"distance":5,"expressions":{"distance":{"text":"v","unit":"in","length":true}}})");
}

TEST(Expression, EvaluateLabelledCollectsWarnings)
{
    std::vector<std::string> warnings;
    EXPECT_EQ(evaluateLabelled(warnings, "distance", {"4", units::Length::Centimeters, true}), 40.0);
    EXPECT_FALSE(evaluateLabelled(warnings, "distance", {"1/0", units::Length::Millimeters, true}));
    EXPECT_EQ(warnings, std::vector<std::string>{"distance: Division by zero."});
}

}  // namespace
}  // namespace cad
