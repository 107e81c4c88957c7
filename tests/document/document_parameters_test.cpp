// Document parameters: evaluation through one another, units of bare numbers, and cycles.
#include <gtest/gtest.h>

#include "core/document/document.h"

namespace cad {
namespace {

using units::Length;

Parameter parameter(std::string name, std::string text, Length unit = Length::Millimeters)
{
    return Parameter{std::move(name), Expression{std::move(text), unit, true}, ""};
}

TEST(DocumentParameters, EvaluateThroughEachOther)
{
    Document document;
    document.setParameters({parameter("a", "b + 1"), parameter("b", "2in"), parameter("n", "3"),
                            parameter("mixed", "10 + 2mm", Length::Inches), parameter("half", "n / 2")});

    struct Case {
        const char* name;
        double value;
        bool isLength;
    };
    const Case cases[] = {
        {"a", 51.8, true},  // the 1 is read in a's own unit, millimetres
        {"b", 50.8, true},      {"n", 3.0, false},
        {"mixed", 256.0, true},  // set while the unit was inches: 10 in + 2 mm
        {"half", 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<units::Quantity> value = document.evaluateParameter(c.name);
        ASSERT_TRUE(value.ok()) << value.error();
        EXPECT_NEAR(value->value, c.value, 1e-9);
        EXPECT_EQ(value->isLength, c.isLength);
    }

    // A plain parameter takes on the unit of the field that uses it.
    {
        const units::ScopedLookup scope(document.parameterLookup(), Length::Inches);
        EXPECT_NEAR(*units::parseLength("n", Length::Inches), 76.2, 1e-9);
    }
    const units::ScopedLookup scope(document.parameterLookup(), Length::Millimeters);
    EXPECT_NEAR(*units::parseLength("n", Length::Millimeters), 3.0, 1e-9);
    EXPECT_NEAR(*evaluateExpression(Expression{"a * 2", Length::Millimeters, true}), 103.6, 1e-9);
}

TEST(DocumentParameters, FailuresReadAsAChain)
{
    Document document;
    struct Case {
        std::vector<Parameter> parameters;
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {{parameter("a", "b + 1"), parameter("b", "a * 2")},
         "a",
         "a: b: 'a' depends on itself (through the parameters it uses)."},
        {{parameter("a", "a + 1")}, "a", "a: 'a' depends on itself (through the parameters it uses)."},
        {{parameter("a", "b"), parameter("b", "c"), parameter("c", "a")},
         "b",
         "b: c: a: 'b' depends on itself (through the parameters it uses)."},
        {{parameter("a", "c")}, "a", "a: There's no parameter 'c'."},
        {{parameter("a", "1 +")}, "a", "a: The value is incomplete."},
        {{parameter("A", "1")}, "a", "There's no parameter 'a'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.setParameters(c.parameters);
        EXPECT_EQ(document.evaluateParameter(c.name).error(), c.error);
        // Nothing is left behind: the same question gets the same answer.
        EXPECT_EQ(document.evaluateParameter(c.name).error(), c.error);
    }
    document.setParameters({parameter("a", "2"), parameter("b", "a + a")});
    EXPECT_NEAR(document.evaluateParameter("b")->value, 4.0, 1e-9);
}

TEST(DocumentParameters, LongChainsEvaluateAndOverlongOnesAreRefused)
{
    const auto chain = [](int length) {
        std::vector<Parameter> parameters;
        for (int i = 0; i + 1 < length; ++i) {
            parameters.push_back(parameter("p" + std::to_string(i), "p" + std::to_string(i + 1) + " + 1"));
        }
        parameters.push_back(parameter("p" + std::to_string(length - 1), "1"));
        return parameters;
    };
    Document document;
    document.setParameters(chain(200));
    ASSERT_TRUE(document.evaluateParameter("p0").ok());
    EXPECT_NEAR(document.evaluateParameter("p0")->value, 200.0, 1e-9);

    // A chain far deeper than any model needs ends in a message, not a stack overflow.
    document.setParameters(chain(20000));
    const Result<units::Quantity> deep = document.evaluateParameter("p0");
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().find("is nested too deeply in other parameters."), std::string::npos);
    EXPECT_EQ(deep.error().rfind("p0: p1: ", 0), 0u);
    EXPECT_TRUE(document.evaluateParameter("p19999").ok());
}

// Each parameter uses the one before twice: evaluated naively that is 2^60 evaluations; every
// parameter is worked out once per outermost evaluation, with the values and messages unchanged.
TEST(DocumentParameters, ParametersUsedManyTimesEvaluateOnce)
{
    constexpr int kLength = 60;
    const auto doubling = [](const std::string& first) {
        std::vector<Parameter> parameters{parameter("a0", first)};
        for (int i = 1; i <= kLength; ++i) {
            const std::string previous = "a" + std::to_string(i - 1);
            parameters.push_back(parameter("a" + std::to_string(i), previous + " + " + previous));
        }
        return parameters;
    };
    std::string chain;
    for (int i = kLength; i >= 1; --i) {
        chain += "a" + std::to_string(i) + ": ";
    }

    Document document;
    document.setParameters(doubling("1"));
    const Result<units::Quantity> value = document.evaluateParameter("a60");
    ASSERT_TRUE(value.ok()) << value.error();
    EXPECT_EQ(value->value, 1152921504606846976.0);  // 2^60, exactly
    EXPECT_FALSE(value->isLength);
    EXPECT_EQ(document.evaluateParameter("a1")->value, 2.0);

    document.setParameters(doubling("zz"));
    EXPECT_EQ(document.evaluateParameter("a60").error(), chain + "a0: There's no parameter 'zz'.");
    document.setParameters(doubling("a60"));
    EXPECT_EQ(document.evaluateParameter("a60").error(),
              chain + "a0: 'a60' depends on itself (through the parameters it uses).");
    EXPECT_EQ(document.evaluateParameter("a59").error(),
              chain.substr(chain.find("a59")) +
                  "a0: a60: 'a59' depends on itself (through the parameters it uses).");
}

TEST(DocumentParameters, ParameterNamedIsExact)
{
    Document document;
    document.setParameters({parameter("width", "10"), parameter("Width", "20")});
    ASSERT_NE(document.parameterNamed("Width"), nullptr);
    EXPECT_EQ(document.parameterNamed("Width")->expression.text, "20");
    EXPECT_EQ(document.parameterNamed("WIDTH"), nullptr);
    EXPECT_EQ(document.parameters().size(), 2u);
}

}  // namespace
}  // namespace cad
