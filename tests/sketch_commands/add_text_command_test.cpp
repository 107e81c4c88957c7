// add_text run as records through the catalogue and the stack: the text entity it makes, its
// record, its refusals, and the layout along a path when the command runs.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/sketch/fonts.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

class AddText : public SketchCommandTest {
protected:
    AddText() { run(rec("create_sketch", {{"plane", "XY"}})); }

    const sketch::Text& text(std::size_t index)
    {
        return std::get<sketch::Text>(sketch("Sketch1")->entities().at(index).geometry);
    }
    const CommandRecord& lastRecord() const { return stack.undoSteps().back().records.front(); }
};

TEST_F(AddText, AddsATextThatUndoAndRedoTakeBackAndForth)
{
    const CommandRecord plain = rec("add_text", {{"sketch", "Sketch1"}, {"text", "Hi"}});
    EXPECT_TRUE(runUndoRedo(stack, plain));
    EXPECT_EQ(sketch("Sketch1")->entities().back().name, "Text1");
    const sketch::Text& first = text(0);
    EXPECT_EQ(first.text, "Hi");
    EXPECT_EQ(first.position.X(), 0.0);
    EXPECT_EQ(first.position.Y(), 0.0);
    EXPECT_EQ(first.height, 5.0);
    EXPECT_EQ(first.font, geometry::defaultFontFamily());
    EXPECT_EQ(lastRecord().toText(),
              R"(add_text(sketch="Sketch1", x=0, y=0, text="Hi", height=5, font=")" + first.font + R"("))");

    const CommandRecord styled = rec("add_text", {{"sketch", "Sketch1"},
                                                  {"text", "Two\nlines"},
                                                  {"x", "1 cm"},
                                                  {"y", -2},
                                                  {"height", "12pt"},
                                                  {"font", "Liberation Sans"},
                                                  {"align", "center"},
                                                  {"bold", true},
                                                  {"line_spacing", 150},
                                                  {"construction", true},
                                                  {"size_unit", "pt"}});
    EXPECT_EQ(run(styled), "Added Text2 to Sketch1.");
    const sketch::Text& second = text(1);
    EXPECT_EQ(second.position.X(), 10.0);
    EXPECT_NEAR(second.height, 4.2333333, 1e-6);
    EXPECT_TRUE(sketch("Sketch1")->entities().back().construction);
    const CommandRecord recorded = lastRecord();
    EXPECT_EQ(recorded.toText(),
              "add_text(sketch=\"Sketch1\", x=10, y=-2, text=\"Two\nlines\", height=4.2333333333333325, "
              R"(font="Liberation Sans", align="center", bold=true, line_spacing=150, size_unit="pt", )"
              R"(construction=true))");
    // The record replays to the same text.
    EXPECT_EQ(run(recorded), "Added Text3 to Sketch1.");
    EXPECT_EQ(lastRecord(), recorded);
}

TEST_F(AddText, RefusalsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CommandRecord record;
        std::string message;
    };
    const Case cases[] = {
        {rec("add_text", {{"sketch", "Sketch1"}}), "add_text: The text is empty."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", " \n \n"}}), "add_text: The text is empty."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", 5}}), "add_text: The text is empty."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"font", "NoSuchFont"}}),
         "add_text: The font 'NoSuchFont' isn't installed."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"align", "Center"}}),
         "add_text: 'align' must be one of left, center, right, justify."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"radius", 1}}),
         "add_text: unknown argument 'radius'. Expected one of: sketch, x, y, construction, text, font, "
         "height, "
         "angle, align, bold, italic, valign, size_is, line_spacing, tracking, kerning, width_scale, "
         "height_scale, baseline_shift, char_rotation, vertical, all_caps, path, path_offset, path_flip, "
         "size_unit."},
        {rec("add_text", {{"text", "a"}, {"x", "far"}}), "add_text: missing string argument 'sketch'."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"x", true}, {"height", "12 pt"}}),
         "add_text: 'x' must be a length."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"y", nan}}),
         "add_text: Text needs finite values."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"height", -1}}),
         "add_text: The text height must be greater than zero."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"construction", "yes"}}),
         "add_text: 'construction' must be true or false."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", std::string(20000, 'x')}}),
         "add_text: 'text' is too long: at most 10000 characters."},
        {rec("add_text", {{"sketch", "Sketch1/Line1"}, {"text", "a"}}),
         "No sketch named 'Sketch1/Line1' exists."},
        {rec("add_text", {{"sketch", "../Sketch1;"}, {"text", "a"}}),
         "No sketch named '../Sketch1;' exists."},
        // Along a path the text is laid out when the command runs, on the curve the path names.
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", ""}, {"path", "Line1"}}), "The text is empty."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"path", "Line1"}, {"font", "NoSuchFont"}}),
         "The font 'NoSuchFont' isn't installed."},
        {rec("add_text", {{"sketch", "Sketch1"}, {"text", "\U0010FFFD"}, {"path", "Line1"}}),
         "The font '" + geometry::defaultFontFamily() + "' has no shapes for that text."},
    };
    run(rec("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 0}}));
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message)) << c.record.toText().substr(0, 80);
    }
}

TEST_F(AddText, TextsOnAPathFollowTheirCurve)
{
    run(rec("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 40}}));
    EXPECT_TRUE(
        runUndoRedo(stack, rec("add_text", {{"sketch", "Sketch1"}, {"text", "Up"}, {"path", "Line1"}})));
    const sketch::Text& along = text(1);
    ASSERT_EQ(along.pathPoints.size(), 2u);
    EXPECT_EQ(along.pathPoints.back().Y(), 40.0);
    // A path that names nothing yet is accepted: the text stands straight until such a curve exists.
    EXPECT_EQ(run(rec("add_text", {{"sketch", "Sketch1"}, {"text", "Later"}, {"path", "Arc1"}})),
              "Added Text2 to Sketch1.");
    EXPECT_TRUE(text(2).pathPoints.empty());
}

}  // namespace
}  // namespace cad::test
