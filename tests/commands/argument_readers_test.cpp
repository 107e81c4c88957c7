// The sketch commands' argument readers: accepted kinds, defaults, and the exact messages.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/commands/argument_readers.h"

namespace cad {
namespace {

CommandRecord recordWith(const char* command, const char* key, CommandValue value)
{
    CommandRecord record(command);
    record.set(key, std::move(value));
    return record;
}

TEST(ArgumentReader, NumberAndBooleanAcceptOnlyTheirKindsAndLeaveTheFieldOtherwise)
{
    const std::string command = "add_text";
    struct Case {
        const char* label;
        CommandValue value;
        bool numberOk;
        bool booleanOk;
    };
    const Case cases[] = {
        {"double", 2.5, true, false},
        {"integer", std::int64_t{3}, true, false},
        {"bool", true, false, true},
        {"text number", std::string("2.5"), false, false},
        {"text true", std::string("true"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CommandRecord record = recordWith("add_text", "v", c.value);
        const ArgumentReader reader(record, command);

        double number = -1.0;
        Result<void> readNumber = reader.number("v", number);
        EXPECT_EQ(readNumber.ok(), c.numberOk);
        if (c.numberOk) {
            EXPECT_NE(number, -1.0);
        } else {
            EXPECT_EQ(readNumber.error(), "add_text: 'v' must be a number.");
            EXPECT_EQ(number, -1.0);
        }

        bool flag = false;
        Result<void> readFlag = reader.boolean("v", flag);
        EXPECT_EQ(readFlag.ok(), c.booleanOk);
        if (!c.booleanOk) {
            EXPECT_EQ(readFlag.error(), "add_text: 'v' must be true or false.");
            EXPECT_FALSE(flag);
        }
    }

    // Absent arguments succeed and leave the fields alone.
    const CommandRecord empty("add_text");
    const ArgumentReader reader(empty, command);
    double number = 7.0;
    bool flag = true;
    std::int32_t index = 2;
    EXPECT_TRUE(reader.number("v", number).ok());
    EXPECT_TRUE(reader.boolean("v", flag).ok());
    EXPECT_TRUE(reader.choice("v", index, {"a", "b"}).ok());
    EXPECT_EQ(number, 7.0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(index, 2);
}

TEST(ArgumentReader, ChoiceIsExactAndListsEveryWord)
{
    const std::string command = "add_text";
    const char* const message = "add_text: 'align' must be one of left, center, right, justify.";
    struct Case {
        const char* label;
        CommandValue value;
        std::int32_t expected;  // -1: refused
    };
    const Case cases[] = {
        {"first word", std::string("left"), 0},     {"last word", std::string("justify"), 3},
        {"capitalised", std::string("Center"), -1}, {"number", std::int64_t{1}, -1},
        {"empty text", std::string(), -1},          {"bool", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CommandRecord record = recordWith("add_text", "align", c.value);
        std::int32_t index = 9;
        Result<void> read =
            ArgumentReader(record, command).choice("align", index, {"left", "center", "right", "justify"});
        if (c.expected >= 0) {
            ASSERT_TRUE(read.ok()) << read.error();
            EXPECT_EQ(index, c.expected);
        } else {
            EXPECT_EQ(read.error(), message);
            EXPECT_EQ(index, 9);
        }
    }
}

TEST(ArgumentReaders, DegreesAndBooleanDefaultsAndKinds)
{
    const CommandRecord empty("add_arc");
    EXPECT_EQ(*readDegrees(empty, "rotation", false, 90.0), 90.0);
    EXPECT_EQ(readDegrees(empty, "sweep_angle", true, 0.0).error(),
              "add_arc: missing numeric argument 'sweep_angle'.");
    EXPECT_FALSE(*readBoolean(empty, "closed", false));

    // Kept as given: no wrapping, no range.
    EXPECT_EQ(*readDegrees(recordWith("add_arc", "sweep_angle", -450.0), "sweep_angle", true, 0.0), -450.0);
    EXPECT_EQ(*readDegrees(recordWith("add_arc", "sweep_angle", std::int64_t{30}), "sweep_angle", true, 0.0),
              30.0);
    EXPECT_EQ(readDegrees(recordWith("add_arc", "sweep_angle", std::string("90")), "sweep_angle", true, 0.0)
                  .error(),
              "add_arc: 'sweep_angle' must be a number of degrees.");
    EXPECT_EQ(readDegrees(recordWith("add_arc", "sweep_angle", true), "sweep_angle", false, 0.0).error(),
              "add_arc: 'sweep_angle' must be a number of degrees.");

    EXPECT_TRUE(*readBoolean(recordWith("add_line", "construction", true), "construction", false));
    for (const CommandValue& refused : {CommandValue(std::int64_t{1}), CommandValue(std::string("true"))}) {
        EXPECT_EQ(readBoolean(recordWith("add_line", "construction", refused), "construction", false).error(),
                  "add_line: 'construction' must be true or false.");
    }
}

TEST(ArgumentReaders, SidesMustBeWholeAndInRange)
{
    const char* const message = "add_polygon: 'sides' must be a whole number from 3 to 1000.";
    struct Case {
        const char* label;
        CommandValue value;
        std::int32_t expected;  // 0: refused
    };
    const Case cases[] = {
        {"integer", std::int64_t{6}, 6},
        {"whole double", 6.0, 6},
        {"lowest", std::int64_t{3}, 3},
        {"highest", 1000.0, 1000},
        {"fraction", 6.5, 0},
        {"too few", std::int64_t{2}, 0},
        {"too many", std::int64_t{1001}, 0},
        {"text", std::string("6"), 0},
        {"bool", true, 0},
        {"nan", std::numeric_limits<double>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Result<std::int32_t> sides = readSides(recordWith("add_polygon", "sides", c.value), true, 0);
        if (c.expected > 0) {
            ASSERT_TRUE(sides.ok()) << sides.error();
            EXPECT_EQ(*sides, c.expected);
        } else {
            EXPECT_EQ(sides.error(), message);
        }
    }
    EXPECT_EQ(readSides(CommandRecord("add_polygon"), true, 6).error(), message);
    EXPECT_EQ(*readSides(CommandRecord("edit_sketch_entity"), false, 5), 5);
}

TEST(ArgumentReaders, RadiusFromExactlyOneSize)
{
    CommandRecord diameter("add_circle");
    diameter.set("diameter", 10.0);
    EXPECT_EQ(*readRadius(diameter, false, 0, true, 0.0), 5.0);

    CommandRecord flats("add_polygon");
    flats.set("across_flats", 10.0);
    EXPECT_NEAR(*readRadius(flats, true, 6, true, 0.0), 10.0 / (2.0 * std::cos(M_PI / 6.0)), 1e-12);
    EXPECT_NEAR(*readRadius(flats, true, 6, true, 0.0), 5.7735, 1e-4);

    CommandRecord withUnits("add_circle");
    withUnits.set("radius", "1 in");
    EXPECT_DOUBLE_EQ(*readRadius(withUnits, false, 0, true, 0.0), 25.4);

    CommandRecord both("add_circle");
    both.set("radius", 5.0).set("diameter", 10.0);
    EXPECT_EQ(readRadius(both, false, 0, true, 0.0).error(),
              "add_circle: give exactly one of 'radius' or 'diameter'.");
    EXPECT_EQ(readRadius(CommandRecord("add_circle"), false, 0, true, 0.0).error(),
              "add_circle: give exactly one of 'radius' or 'diameter'.");
    EXPECT_EQ(*readRadius(CommandRecord("edit_sketch_entity"), false, 0, false, 3.0), 3.0);

    CommandRecord polygonBoth("add_polygon");
    polygonBoth.set("radius", 5.0).set("across_flats", 8.0);
    EXPECT_EQ(readRadius(polygonBoth, true, 6, true, 0.0).error(),
              "add_polygon: give exactly one of 'radius', 'diameter' or 'across_flats'.");
    // Across flats is counted even where it is not allowed.
    CommandRecord circleBoth("add_circle");
    circleBoth.set("radius", 5.0).set("across_flats", 8.0);
    EXPECT_EQ(readRadius(circleBoth, false, 0, true, 0.0).error(),
              "add_circle: give exactly one of 'radius' or 'diameter'.");
    CommandRecord circleFlats("add_circle");
    circleFlats.set("across_flats", 8.0);
    EXPECT_EQ(readRadius(circleFlats, false, 0, true, 0.0).error(),
              "add_circle: 'across_flats' only applies to polygons.");

    CommandRecord badLength("add_circle");
    badLength.set("radius", true);
    EXPECT_EQ(readRadius(badLength, false, 0, true, 0.0).error(), "add_circle: 'radius' must be a length.");
}

TEST(ArgumentReaders, LengthsAndNumbersInOrder)
{
    CommandRecord line("add_line");
    line.set("x1", std::int64_t{1}).set("y1", "2 cm").set("x2", 3.5).set("y2", 4.0);
    Result<std::array<double, 4>> values = readLengths(line, {"x1", "y1", "x2", "y2"});
    ASSERT_TRUE(values.ok()) << values.error();
    EXPECT_EQ(*values, (std::array<double, 4>{1.0, 20.0, 3.5, 4.0}));

    CommandRecord missing("add_line");
    missing.set("y1", 0.0).set("x2", true);
    // The first name in list order decides, absent or refused.
    EXPECT_EQ(readLengths(missing, {"x1", "y1", "x2", "y2"}).error(),
              "add_line: missing length argument 'x1'.");
    EXPECT_EQ(readLengths(missing, {"y1", "x2", "x1"}).error(), "add_line: 'x2' must be a length.");
    CommandRecord badText("add_line");
    badText.set("x1", "12 parsecs");
    EXPECT_EQ(readLengths(badText, {"x1"}).error().rfind("add_line: 'x1': ", 0), 0u);

    EXPECT_EQ(*readLength(CommandRecord("edit_sketch_entity"), "x", 4.0), 4.0);
    EXPECT_EQ(*readLength(recordWith("edit_sketch_entity", "x", "1in"), "x", 4.0), 25.4);

    CommandRecord normal("create_sketch");
    normal.set("normal_x", std::int64_t{0}).set("normal_y", 0.5).set("normal_z", "1");
    EXPECT_EQ(readNumbers(normal, "normal_x", "normal_y", "normal_z").error(),
              "create_sketch: missing numeric argument 'normal_z'.");
    normal.set("normal_z", 1.0);
    EXPECT_EQ(*readNumbers(normal, "normal_x", "normal_y", "normal_z"),
              (std::array<double, 3>{0.0, 0.5, 1.0}));
}

TEST(ArgumentReaders, SketchNameMustBeANonEmptyText)
{
    EXPECT_EQ(*requireSketchName(recordWith("add_line", "sketch", std::string("Sketch1"))), "Sketch1");
    for (const CommandValue& refused :
         {CommandValue(std::string()), CommandValue(std::int64_t{1}), CommandValue(true)}) {
        EXPECT_EQ(requireSketchName(recordWith("add_line", "sketch", refused)).error(),
                  "add_line: missing string argument 'sketch'.");
    }
    EXPECT_EQ(requireSketchName(CommandRecord("add_point")).error(),
              "add_point: missing string argument 'sketch'.");
}

}  // namespace
}  // namespace cad
