// The unit-expression parser, its context and the parameter-name scanners.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/base/units.h"

namespace cad::units {
namespace {

struct LengthCase {
    const char* text;
    Length unit;
    double mm;
};

TEST(UnitExpression, LengthsParseToMillimetres)
{
    const LengthCase cases[] = {
        {"10", Length::Millimeters, 10},
        {"10in", Length::Millimeters, 254},
        {"10 inch", Length::Millimeters, 254},
        {"2ft 6in", Length::Millimeters, 762},
        {"2ft6", Length::Millimeters, 762},
        {"2ft 6", Length::Millimeters, 762},
        {"2'6\"", Length::Millimeters, 762},
        {"2' 6", Length::Millimeters, 762},
        {"2'6", Length::Millimeters, 762},
        {"2ft 6 1/2in", Length::Millimeters, 774.7},
        {"1 1/2in", Length::Millimeters, 38.1},
        {"1/8in", Length::Millimeters, 3.175},
        {"(1+2)in", Length::Millimeters, 76.2},
        {"10", Length::Inches, 254},
        {"10 + 5mm", Length::Inches, 259},
        {"10mm + 5", Length::Inches, 137},
        {"2*3", Length::Inches, 152.4},
        {"6in/2in", Length::Inches, 76.2},
        {"6/2mm", Length::Millimeters, 3},
        {".", Length::Millimeters, 0},
        {"--2", Length::Millimeters, 2},
        {"-2 * -3cm", Length::Millimeters, 60},
        {"1.5m - 500mm", Length::Millimeters, 1000},
        {"2 1/2", Length::Millimeters, 2.5},
        {"3 / 8 in", Length::Millimeters, 9.525},
        {"1.", Length::Millimeters, 1},
        {"2ft 1/2in", Length::Millimeters, 622.3},
        {"2ft6in", Length::Millimeters, 762},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.text);
        Result<double> r = parseLength(c.text, c.unit);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_NEAR(*r, c.mm, 1e-9);
    }
}

struct ErrorCase {
    const char* text;
    const char* message;
};

TEST(UnitExpression, ErrorsCarryTheExactMessages)
{
    const ErrorCase cases[] = {
        {"2in*3in", "Multiplying two lengths gives an area, not a length."},
        {"6/(2mm)", "Dividing a number by a length doesn't give a length."},
        {"1/0", "Division by zero."},
        {"1/.", "Division by zero."},
        {"1/(1-1)", "Division by zero."},
        {"(2mm)in", "A value has two units."},
        {"2 mm mm", "Unexpected text after the value."},
        {"", "Enter a value."},
        {"   ", "Enter a value."},
        {"2 +", "The value is incomplete."},
        {"-", "The value is incomplete."},
        {"mm", "Expected a number."},
        {"2 * )", "Expected a number."},
        {"(2", "Missing ')'."},
        {"2 3", "Unexpected text after the value."},
        {"2^3", "Unexpected character '^'."},
        {"1.2.3", "That number isn't valid."},
        {"2ft 3cm", "After feet, give inches (e.g. 2'6\")."},
        {"1e3", "Unexpected text after the value."},
        {"1,5", "Unexpected character ','."},
        {"w", "Unknown unit or parameter 'w' (units: mm, cm, m, in, ft)."},
        // The tokenizer runs over the whole text first: a bad character wins over a missing ')'.
        {"(2 + #", "Unexpected character '#'."},
        {"2 * ft6", "Unknown unit or parameter 'ft6' (units: mm, cm, m, in, ft)."},
        {"2m2x", "Unexpected text after the value."},
        {"1m50", "Unexpected text after the value."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        Result<double> r = parseLength(c.text, Length::Millimeters);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(UnitExpression, PlainNumbers)
{
    EXPECT_EQ(*parseNumber("2*3"), 6);
    EXPECT_EQ(*parseNumber("-0.5"), -0.5);
    EXPECT_EQ(parseNumber("2mm").error(), "Enter a plain number here (no units).");
    const Result<Quantity> q = parseQuantity("6in/2in", Length::Inches);
    ASSERT_TRUE(q.ok());
    EXPECT_FALSE(q->isLength);
    EXPECT_DOUBLE_EQ(q->value, 3);
}

TEST(UnitExpression, HostileInputEndsInErrors)
{
    // Overflowing numbers, sums and products are errors, never infinities.
    for (const std::string& text :
         {std::string(400, '9'), std::string("1") + std::string(400, '0') + "/3",
          std::string("1") + std::string(200, '0') + "*" + "1" + std::string(200, '0'),
          std::string("1") + std::string(308, '0') + "ft",
          std::string("1") + std::string(308, '0') + "+" + "1" + std::string(308, '0') + "m"}) {
        SCOPED_TRACE(text.substr(0, 20));
        Result<double> r = parseLength(text, Length::Inches);
        ASSERT_FALSE(r.ok());
        EXPECT_FALSE(r.error().empty());
    }
    // A plain number read in inches that overflows only when bound to the unit.
    EXPECT_FALSE(parseLength(std::string("1") + std::string(307, '0'), Length::Feet).ok());
    // Deep nesting and long sign runs do not exhaust the stack.
    EXPECT_FALSE(parseLength(std::string(100000, '(') + "1", Length::Millimeters).ok());
    EXPECT_FALSE(
        parseLength(std::string(100000, '(') + "1" + std::string(100000, ')'), Length::Millimeters).ok());
    Result<double> signs = parseLength(std::string(100000, '-') + "2", Length::Millimeters);
    ASSERT_TRUE(signs.ok());
    EXPECT_EQ(*signs, 2);
    // A tiny number underflows to zero instead of failing.
    Result<double> tiny = parseLength("0." + std::string(400, '0') + "1", Length::Millimeters);
    ASSERT_TRUE(tiny.ok());
    EXPECT_EQ(*tiny, 0.0);
}

TEST(UnitExpression, MessagesQuotingOddCharactersStayValidUtf8)
{
    EXPECT_EQ(parseLength("2 \xC3\xA9", Length::Millimeters).error(), "Unexpected character '\xC3\xA9'.");
    EXPECT_EQ(parseLength("2 \xE2\x82\xAC", Length::Millimeters).error(),
              "Unexpected character '\xE2\x82\xAC'.");
    // A lone continuation byte and a truncated sequence become U+FFFD.
    EXPECT_EQ(parseLength("2 \x80", Length::Millimeters).error(), "Unexpected character '\xEF\xBF\xBD'.");
    EXPECT_EQ(parseLength("2 \xE2\x82", Length::Millimeters).error(), "Unexpected character '\xEF\xBF\xBD'.");
}

class ParameterContext : public ::testing::Test {
protected:
    static ParameterLookup lookupOf(std::map<std::string, Quantity> values)
    {
        return [values = std::move(values)](std::string_view name) -> Result<Quantity> {
            const auto it = values.find(std::string(name));
            if (it == values.end()) {
                return Error{"Unknown parameter '" + std::string(name) + "'."};
            }
            return it->second;
        };
    }
    void TearDown() override { setDefaultUnitSource({}, {}); }
};

TEST_F(ParameterContext, ScopedLookupsNestAndRestore)
{
    EXPECT_EQ(currentUnit(), Length::Millimeters);
    {
        ScopedLookup outer(lookupOf({{"w", {10, true}}}), Length::Inches);
        EXPECT_EQ(currentUnit(), Length::Inches);
        EXPECT_EQ(*parseLength("w*2", Length::Millimeters), 20);
        {
            ScopedLookup inner(lookupOf({{"w", {3, false}}}), Length::Feet);
            EXPECT_EQ(currentUnit(), Length::Feet);
            EXPECT_DOUBLE_EQ(*parseLength("w in", Length::Millimeters), 76.2);
            EXPECT_EQ(*parseNumber("w+1"), 4);
        }
        EXPECT_EQ(currentUnit(), Length::Inches);
        EXPECT_EQ(parseNumber("w").error(), "'w' is a length; a plain number is needed here.");
        EXPECT_EQ(parseLength("q", Length::Millimeters).error(), "Unknown parameter 'q'.");
    }
    EXPECT_EQ(currentUnit(), Length::Millimeters);
    EXPECT_FALSE(parseLength("w", Length::Millimeters).ok());
}

TEST_F(ParameterContext, DefaultsApplyOnlyWithoutAScopedLookup)
{
    setDefaultUnitSource(lookupOf({{"w", {5, true}}}), [] { return Length::Centimeters; });
    EXPECT_EQ(currentUnit(), Length::Centimeters);
    EXPECT_EQ(*parseLength("w + 1mm", Length::Millimeters), 6);
    {
        ScopedLookup scoped(lookupOf({{"w", {7, true}}}), Length::Meters);
        EXPECT_EQ(currentUnit(), Length::Meters);
        EXPECT_EQ(*parseLength("w", Length::Millimeters), 7);
    }
    setDefaultUnitSource({}, {});
    EXPECT_EQ(currentUnit(), Length::Millimeters);
}

TEST(ParameterNames, ScanRenameAndValidate)
{
    EXPECT_EQ(parameterNames("a + b*a + 2mm + B"), (std::vector<std::string>{"a", "b", "B"}));
    EXPECT_TRUE(parameterNames("10 in + 2ft 6in").empty());
    EXPECT_FALSE(referencesParameters("10 in + 2ft 6\""));
    EXPECT_TRUE(referencesParameters("panel_width/2 + 3mm"));
    EXPECT_EQ(renameInText("w*2+w_2+2w", "w", "width"), "width*2+w_2+2width");
    EXPECT_EQ(renameInText("W + w", "w", "x"), "W + x");

    EXPECT_TRUE(validateName("panel_width").ok());
    EXPECT_TRUE(validateName("_w2").ok());
    const std::pair<const char*, const char*> bad[] = {
        {"", "A parameter needs a name."},
        {"2w", "A parameter's name starts with a letter or _ (e.g. panel_width)."},
        {"w-2", "A parameter's name has only letters, digits and _ (e.g. panel_width)."},
        {"MM", "'MM' is a unit; pick another name."},
        {"feet", "'feet' is a unit; pick another name."},
        {"In", "'In' is a unit; pick another name."},
    };
    for (const auto& [name, message] : bad) {
        SCOPED_TRACE(name);
        EXPECT_EQ(validateName(name).error(), message);
    }
}

}  // namespace
}  // namespace cad::units
