// Command records: typed, unit-aware and parameter-aware argument access, set, and the text form.
#include <gtest/gtest.h>

#include <map>

#include "core/commands/command_record.h"

namespace cad {
namespace {

using units::Length;

units::ParameterLookup lookupOf(std::map<std::string, units::Quantity> values)
{
    return [values = std::move(values)](std::string_view name) -> Result<units::Quantity> {
        const auto it = values.find(std::string(name));
        if (it == values.end()) {
            return Error{"Unknown parameter '" + std::string(name) + "'."};
        }
        return it->second;
    };
}

TEST(CommandRecord, TextFormPrintsArgumentsInOrder)
{
    CommandRecord line("add_line");
    line.set("sketch", "Sketch1")
        .set("x1", 0)
        .set("y1", 0)
        .set("x2", 40.0)
        .set("y2", 12.5)
        .set("construction", true);
    EXPECT_EQ(line.toText(), R"(add_line(sketch="Sketch1", x1=0, y1=0, x2=40, y2=12.5, construction=true))");
    // Literals land in the alternative of their own type.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*line.find("x1")));
    EXPECT_TRUE(std::holds_alternative<double>(*line.find("x2")));
    EXPECT_TRUE(std::holds_alternative<std::string>(*line.find("sketch")));

    EXPECT_EQ(CommandRecord("undo_all").toText(), "undo_all()");

    CommandRecord values("v");
    values.set("a", 0.25).set("b", 0.0000001).set("c", std::int64_t{-42}).set("d", false).set("e", 1e300);
    EXPECT_EQ(values.toText(), "v(a=0.25, b=1e-07, c=-42, d=false, e=1e+300)");

    CommandRecord quoted("rename");
    quoted.set("name", "say \"hi\" \\ back\nnext");
    EXPECT_EQ(quoted.toText(), "rename(name=\"say \\\"hi\\\" \\\\ back\nnext\")");
}

TEST(CommandRecord, TypedAccessorsDoNotConvertBetweenKinds)
{
    struct Case {
        const char* label;
        CommandValue value;
        std::optional<bool> boolean;
        std::optional<double> number;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"bool", true, true, std::nullopt, std::nullopt},
        {"integer 1", std::int64_t{1}, std::nullopt, 1.0, std::nullopt},
        {"double", 2.5, std::nullopt, 2.5, std::nullopt},
        {"text true", std::string("true"), std::nullopt, std::nullopt, "true"},
        {"text 5", std::string("5"), std::nullopt, std::nullopt, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CommandRecord record("cmd");
        record.set("k", c.value);
        EXPECT_EQ(record.boolean("k"), c.boolean);
        EXPECT_EQ(record.number("k"), c.number);
        EXPECT_EQ(record.string("k"), c.text);
        ASSERT_NE(record.find("k"), nullptr);
        EXPECT_EQ(*record.find("k"), c.value);
    }
    const CommandRecord empty("cmd");
    EXPECT_EQ(empty.find("k"), nullptr);
    EXPECT_FALSE(empty.boolean("k") || empty.number("k") || empty.string("k") ||
                 empty.length("k", Length::Millimeters) || empty.requireNumber("k") ||
                 empty.expression("k", true));
}

TEST(CommandRecord, LengthsAreMillimetresOrUnitExpressions)
{
    // Whatever unit the document shows, numbers are millimetres and bare numbers in texts
    // without parameters are in the default unit; only texts naming a parameter use the
    // document's unit.
    units::ScopedLookup context(lookupOf({{"w", {10, true}}}), Length::Inches);
    struct Case {
        const char* label;
        CommandValue value;
        double mm;
    };
    const Case cases[] = {
        {"integer", std::int64_t{10}, 10},         {"double", 2.5, 2.5},
        {"bare text", std::string("10"), 10},      {"text with unit", std::string("1 in"), 25.4},
        {"arithmetic", std::string("(1+2)*3"), 9}, {"parameter", std::string("w + 1"), 10 + 25.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CommandRecord record("extrude");
        record.set("distance", c.value);
        const auto length = record.length("distance", Length::Millimeters);
        ASSERT_TRUE(length);
        ASSERT_TRUE(length->ok()) << length->error();
        EXPECT_DOUBLE_EQ(length->value(), c.mm);
    }
    CommandRecord record("extrude");
    record.set("distance", "10")
        .set("in_cm", "10")
        .set("flag", true)
        .set("bad", "3 furlongs")
        .set("q", "q*2");
    EXPECT_DOUBLE_EQ(record.length("in_cm", Length::Centimeters)->value(), 100);
    EXPECT_EQ(record.length("flag", Length::Millimeters)->error(), "extrude: 'flag' must be a length.");
    EXPECT_EQ(record.length("bad", Length::Millimeters)->error(),
              "extrude: 'bad': " + units::parseLength("3 furlongs", Length::Millimeters).error());
    EXPECT_EQ(record.length("q", Length::Millimeters)->error(), "extrude: 'q': Unknown parameter 'q'.");
}

// Beyond 10 km a double no longer carries the kernel's 1e-7 mm, so every length a command reads
// stays within it, however it was written.
TEST(CommandRecord, LengthsBeyondTheModelsRangeAreRefused)
{
    units::ScopedLookup context(lookupOf({{"far", {9e6, true}}}), Length::Millimeters);
    const std::string refusal =
        "create_box: 'x' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 km), "
        "where "
        "the model keeps its precision.";
    struct Case {
        const char* label;
        CommandValue value;
        bool accepted;
    };
    const Case cases[] = {
        {"at the edge", 1e7, true},
        {"at the negative edge", std::int64_t{-10000000}, true},
        {"just beyond", 1.0000001e7, false},
        {"huge", 1e308, false},
        {"huge negative", -1.7e308, false},
        {"a large integer", std::int64_t{9000000000000000000}, false},
        {"beyond through a unit", std::string("10001 m"), false},
        {"beyond through arithmetic", std::string("far * 2"), false},
        {"a parameter within", std::string("far"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CommandRecord record("create_box");
        record.set("x", c.value);
        const auto length = record.length("x", Length::Millimeters);
        ASSERT_TRUE(length);
        if (c.accepted) {
            EXPECT_TRUE(length->ok()) << length->error();
        } else {
            ASSERT_FALSE(length->ok());
            EXPECT_EQ(length->error(), refusal);
        }
    }
}

TEST(CommandRecord, RequireNumberReadsPlainNumbers)
{
    units::ScopedLookup context(lookupOf({{"n", {4, false}}}), Length::Feet);
    CommandRecord record("pattern");
    record.set("a", "5").set("b", "5 mm").set("c", true).set("d", std::int64_t{7}).set("e", "n*2");
    EXPECT_EQ(record.requireNumber("a")->value(), 5);
    EXPECT_EQ(record.requireNumber("b")->error(), "pattern: 'b': " + units::parseNumber("5 mm").error());
    EXPECT_EQ(record.requireNumber("c")->error(), "pattern: 'c' must be a number.");
    EXPECT_EQ(record.requireNumber("d")->value(), 7);
    EXPECT_EQ(record.requireNumber("e")->value(), 8);
    EXPECT_EQ(record.number("a"), std::nullopt);
}

TEST(CommandRecord, ExpressionOnlyForTextsNamingParameters)
{
    units::ScopedLookup context(lookupOf({{"w", {10, true}}}), Length::Inches);
    CommandRecord record("extrude");
    record.set("a", "w/2").set("b", "12 mm").set("c", 12.0).set("d", true);
    EXPECT_EQ(record.expression("a", true), (Expression{"w/2", Length::Inches, true}));
    EXPECT_EQ(record.expression("a", false), (Expression{"w/2", Length::Inches, false}));
    EXPECT_FALSE(record.expression("b", true));
    EXPECT_FALSE(record.expression("c", true));
    EXPECT_FALSE(record.expression("d", true));
}

TEST(CommandRecord, SetReplacesInPlaceAndReadersSeeTheFirstPair)
{
    CommandRecord record("cmd");
    record.set("a", 1.0).set("b", 2.0).set("c", 3.0);
    record.set("b", "two");
    EXPECT_EQ(record.toText(), R"(cmd(a=1, b="two", c=3))");
    record.set("d", std::int64_t{4});
    EXPECT_EQ(record.arguments.back().first, "d");

    CommandRecord twice("cmd");
    twice.arguments = {{"k", 1.0}, {"k", std::string("x")}};
    EXPECT_EQ(twice.number("k"), 1.0);
    EXPECT_EQ(twice.string("k"), std::nullopt);
    EXPECT_EQ(*twice.find("k"), CommandValue(1.0));
    twice.set("k", 5.0);
    EXPECT_EQ(twice.toText(), R"(cmd(k=5, k="x"))");
}

}  // namespace
}  // namespace cad
