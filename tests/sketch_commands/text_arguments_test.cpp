// Text options as command arguments: the name check, the height in points or as a length, the
// option readers and their order of complaints, and the limits on the text itself.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "core/sketch_commands/text_arguments.h"
#include "tests/sketch_commands/sketch_command_fixture.h"

namespace cad {
namespace {

using test::rec;

/// The text after applying the record's options to a new text, or the message.
Result<sketch::Text> applied(const CommandRecord& record, sketch::Text text = {})
{
    Result<void> r = applyTextArguments(record, text);
    if (!r.ok()) {
        return Error{r.error()};
    }
    return text;
}

TEST(TextArguments, UnknownNamesListTheExtrasThenTheOptions)
{
    EXPECT_EQ(textArgumentNames().size(), 22u);
    EXPECT_TRUE(checkTextArgumentNames(rec("add_text", {{"sketch", "S"}, {"x", 1}, {"size_unit", "pt"}}),
                                       {"sketch", "x", "y", "construction"})
                    .ok());
    const Result<void> r = checkTextArgumentNames(rec("add_text", {{"text", "a"}, {"radius", 1}}),
                                                  {"sketch", "x", "y", "construction"});
    EXPECT_EQ(
        r.error(),
        "add_text: unknown argument 'radius'. Expected one of: sketch, x, y, construction, text, font, "
        "height, angle, align, bold, italic, valign, size_is, line_spacing, tracking, kerning, width_scale, "
        "height_scale, baseline_shift, char_rotation, vertical, all_caps, path, path_offset, path_flip, "
        "size_unit.");
}

TEST(TextArguments, HeightInPointsOrAsALength)
{
    const double twelvePoints = 12.0 * 25.4 / 72.0;
    struct Case {
        CommandValue value;
        std::optional<double> height;  // nothing: refused
    };
    const Case cases[] = {
        {std::string("12pt"), twelvePoints},
        {std::string("12PT"), twelvePoints},
        {std::string(" +12.0pt"), twelvePoints},
        {std::string(".5pt"), 0.5 * 25.4 / 72.0},
        {std::string("1.2e1pt"), twelvePoints},
        {std::string("12 pt"), std::nullopt},
        {std::string("0pt"), std::nullopt},
        {std::string("-3pt"), std::nullopt},
        {std::string("abcpt"), std::nullopt},
        {std::string("infpt"), std::nullopt},
        {std::string("nanpt"), std::nullopt},
        {std::string("0x1pt"), std::nullopt},
        {std::string("1e999pt"), std::nullopt},
        {std::string("12Pt"), std::nullopt},
        {5, 5.0},
        {7.5, 7.5},
        {std::string("1 in"), 25.4},
    };
    for (const Case& c : cases) {
        const CommandRecord record = rec("add_text", {{"height", c.value}});
        SCOPED_TRACE(record.toText());
        const Result<sketch::Text> t = applied(record);
        if (c.height) {
            ASSERT_TRUE(t.ok()) << t.error();
            EXPECT_NEAR(t->height, *c.height, 1e-12);
        } else {
            ASSERT_FALSE(t.ok());
        }
    }
    EXPECT_EQ(applied(rec("add_text", {{"height", "12 pt"}})).error(),
              "add_text: 'height' must be a size like 12pt or 5mm.");
    // Two letters alone are no point size: the length reader answers.
    const Result<sketch::Text> bare = applied(rec("add_text", {{"height", "pt"}}));
    ASSERT_FALSE(bare.ok());
    EXPECT_EQ(bare.error().rfind("add_text: 'height'", 0), 0u) << bare.error();
    EXPECT_NE(bare.error(), "add_text: 'height' must be a size like 12pt or 5mm.");

    // A comma-decimal process locale changes nothing.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_NEAR(applied(rec("add_text", {{"height", "1.5pt"}}))->height, 1.5 * 25.4 / 72.0, 1e-12);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextArguments, OptionsAreStoredInTheirUnits)
{
    const Result<sketch::Text> t =
        applied(rec("add_text", {{"text", "Hi"},        {"font", "Liberation Serif"},
                                 {"angle", 30},         {"align", "justify"},
                                 {"bold", true},        {"italic", true},
                                 {"valign", "top"},     {"size_is", "font_size"},
                                 {"line_spacing", 50},  {"tracking", -20},
                                 {"kerning", false},    {"width_scale", 150},
                                 {"height_scale", 80},  {"baseline_shift", "1 cm"},
                                 {"char_rotation", 15}, {"vertical", true},
                                 {"all_caps", true},    {"path", "Arc1"},
                                 {"path_offset", 2.5},  {"path_flip", true},
                                 {"size_unit", "MM"}}));
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->text, "Hi");
    EXPECT_EQ(t->font, "Liberation Serif");
    EXPECT_EQ(t->angle, 30);
    EXPECT_EQ(t->align, sketch::TextAlign::Justify);
    EXPECT_TRUE(t->bold && t->italic && t->sizeIs && t->vertical && t->allCaps && t->pathFlip);
    EXPECT_EQ(t->valign, sketch::TextVAlign::Top);
    EXPECT_DOUBLE_EQ(t->lineSpacing, 0.5);
    EXPECT_EQ(t->tracking, -20);
    EXPECT_FALSE(t->kerning);
    EXPECT_DOUBLE_EQ(t->widthScale, 1.5);
    EXPECT_DOUBLE_EQ(t->heightScale, 0.8);
    EXPECT_DOUBLE_EQ(t->baselineShift, 10);
    EXPECT_EQ(t->charRotation, 15);
    EXPECT_EQ(t->path, "Arc1");
    EXPECT_EQ(t->pathOffset, 2.5);
    EXPECT_EQ(t->sizeUnit, "MM");

    // Options left out keep their values exactly, even fractions that percent cannot carry.
    sketch::Text odd;
    odd.lineSpacing = 0.07;
    odd.widthScale = 0.07;
    odd.font = "DejaVu Sans";
    const Result<sketch::Text> kept = applied(rec("edit_sketch_entity", {{"bold", true}}), odd);
    EXPECT_EQ(kept->lineSpacing, 0.07);
    EXPECT_EQ(kept->widthScale, 0.07);

    // A value of the wrong kind empties a text and a path but leaves the font alone.
    const Result<sketch::Text> wrong =
        applied(rec("add_text", {{"text", 5}, {"font", 5}, {"path", true}}), *t);
    EXPECT_EQ(wrong->text, "");
    EXPECT_EQ(wrong->font, "Liberation Serif");
    EXPECT_EQ(wrong->path, "");
}

TEST(TextArguments, RefusalsInTheirOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CommandRecord record;
        const char* message;
    };
    const Case cases[] = {
        {rec("add_text", {{"bold", 1}, {"angle", "x"}}), "add_text: 'angle' must be a number."},
        {rec("add_text", {{"align", "Center"}}),
         "add_text: 'align' must be one of left, center, right, justify."},
        {rec("add_text", {{"valign", 3}}),
         "add_text: 'valign' must be one of baseline, bottom, middle, top."},
        {rec("add_text", {{"size_is", "em"}}), "add_text: 'size_is' must be one of cap_height, font_size."},
        {rec("add_text", {{"kerning", "yes"}}), "add_text: 'kerning' must be true or false."},
        {rec("add_text", {{"width_scale", 0}, {"line_spacing", 0}}),
         "add_text: scales must be greater than zero (100 is normal)."},
        {rec("add_text", {{"height_scale", nan}}),
         "add_text: scales must be greater than zero (100 is normal)."},
        {rec("add_text", {{"line_spacing", -120}}),
         "add_text: 'line_spacing' must be greater than zero (120 is normal)."},
        {rec("add_text", {{"line_spacing", 0}, {"path_flip", 1}}),
         "add_text: 'path_flip' must be true or false."},
        {rec("add_text", {{"baseline_shift", true}}), "add_text: 'baseline_shift' must be a length."},
        {rec("add_text", {{"size_unit", "PT"}}), "add_text: 'size_unit' must be pt, mm, cm, m, in or ft."},
        {rec("add_text", {{"size_unit", "furlong"}}),
         "add_text: 'size_unit' must be pt, mm, cm, m, in or ft."},
        {rec("add_text", {{"height", "12 pt"}, {"angle", "x"}}),
         "add_text: 'height' must be a size like 12pt or 5mm."},
        {rec("edit_sketch_entity", {{"text", std::string(10001, 'a')}}),
         "edit_sketch_entity: 'text' is too long: at most 10000 characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toText().substr(0, 80));
        EXPECT_EQ(applied(c.record).error(), c.message);
    }

    // The limit counts characters, not bytes.
    std::string accents;
    for (int i = 0; i < 10000; ++i) {
        accents += "\xC3\xA9";
    }
    EXPECT_TRUE(applied(rec("add_text", {{"text", accents}})).ok());
    EXPECT_FALSE(applied(rec("add_text", {{"text", accents + "e"}})).ok());

    // The unit words: empty clears, pt and length units are kept as written.
    for (const char* unit : {"", "pt", "MM", "inches", "ft", "cm"}) {
        sketch::Text t;
        t.sizeUnit = "in";
        const Result<sketch::Text> r = applied(rec("add_text", {{"size_unit", unit}}), t);
        ASSERT_TRUE(r.ok()) << unit << ": " << r.error();
        EXPECT_EQ(r->sizeUnit, unit);
    }
}

}  // namespace
}  // namespace cad
