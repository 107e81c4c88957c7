// Catalogue entries of add_text and edit_sketch_entity: their parameter lists, kinds, allowed
// values and descriptions, which the clients' tool schemas are built from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/commands/core_commands.h"
#include "core/commands/text_catalogue.h"

namespace cad {
namespace {

const CommandRegistry::Entry& entry(const char* command)
{
    static const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* found = registry.find(command);
    EXPECT_NE(found, nullptr) << command;
    return *found;
}

std::vector<std::string> names(const std::vector<ParamSpec>& params, bool requiredOnly = false)
{
    std::vector<std::string> out;
    for (const ParamSpec& spec : params) {
        if (spec.required || !requiredOnly) {
            out.push_back(spec.name);
        }
    }
    return out;
}

const ParamSpec& paramSpec(const char* command, const char* name)
{
    const auto& params = entry(command).params;
    const auto it =
        std::find_if(params.begin(), params.end(), [&](const ParamSpec& p) { return p.name == name; });
    EXPECT_NE(it, params.end()) << command << " " << name;
    return *it;
}

using Names = std::vector<std::string>;

TEST(TextCatalogue, AddTextIsItsElevenParametersThenTheStyleSet)
{
    const Names style = {"valign",      "size_is",      "line_spacing",   "tracking",      "kerning",
                         "width_scale", "height_scale", "baseline_shift", "char_rotation", "vertical",
                         "all_caps",    "path",         "path_offset",    "path_flip",     "size_unit"};
    EXPECT_EQ(names(textStyleParams()), style);
    Names all = {"sketch", "text",  "x",    "y",      "height",      "font",
                 "angle",  "align", "bold", "italic", "construction"};
    all.insert(all.end(), style.begin(), style.end());
    EXPECT_EQ(names(addTextParams()), all);
    EXPECT_EQ(entry("add_text").params, addTextParams());
    EXPECT_EQ(names(addTextParams(), true), (Names{"sketch", "text"}));
    EXPECT_EQ(addTextParams().front(), sketchParam());
    EXPECT_EQ(addTextParams()[10], constructionParam());

    EXPECT_EQ(paramSpec("add_text", "text").description, "The text (\\n for a new line).");
    EXPECT_EQ(paramSpec("add_text", "height").kind, ParamKind::Length);
    EXPECT_EQ(paramSpec("add_text", "height").description, "Cap height (default 5 mm), or \"12pt\".");
    EXPECT_EQ(paramSpec("add_text", "align").allowed, (Names{"left", "center", "right", "justify"}));
    EXPECT_EQ(paramSpec("add_text", "valign").allowed, (Names{"baseline", "bottom", "middle", "top"}));
    EXPECT_EQ(paramSpec("add_text", "size_is").allowed, (Names{"cap_height", "font_size"}));
    EXPECT_TRUE(paramSpec("add_text", "size_unit").allowed.empty());
    EXPECT_EQ(paramSpec("add_text", "char_rotation").kind, ParamKind::Angle);
    EXPECT_EQ(paramSpec("add_text", "line_spacing").kind, ParamKind::Number);
    EXPECT_EQ(
        entry("add_text").description,
        "Add text to a sketch: lettering whose glyph outlines are real geometry (closed contours, so it "
        "extrudes as raised or engraved lettering). Height is the cap height. Use text_to_outlines to turn "
        "it into editable curves.");
}

TEST(TextCatalogue, EditSketchEntityTakesEveryKindsValues)
{
    const CommandRegistry::Entry& edit = entry("edit_sketch_entity");
    EXPECT_EQ(names(edit.params), (Names{"sketch",
                                         "entity",
                                         "x1",
                                         "y1",
                                         "x2",
                                         "y2",
                                         "length",
                                         "angle",
                                         "x",
                                         "y",
                                         "width",
                                         "height",
                                         "cx",
                                         "cy",
                                         "radius",
                                         "diameter",
                                         "start_angle",
                                         "sweep_angle",
                                         "sides",
                                         "across_flats",
                                         "rotation",
                                         "points",
                                         "closed",
                                         "text",
                                         "font",
                                         "align",
                                         "bold",
                                         "italic",
                                         "valign",
                                         "size_is",
                                         "line_spacing",
                                         "tracking",
                                         "kerning",
                                         "width_scale",
                                         "height_scale",
                                         "baseline_shift",
                                         "char_rotation",
                                         "vertical",
                                         "all_caps",
                                         "path",
                                         "path_offset",
                                         "path_flip",
                                         "size_unit"}));
    EXPECT_EQ(names(edit.params, true), (Names{"sketch", "entity"}));
    EXPECT_EQ(edit.params.front(), sketchParam());
    EXPECT_EQ(paramSpec("edit_sketch_entity", "points"),
              ParamSpec("points", ParamKind::Points, false, "\"x,y; x,y; ...\""));
    EXPECT_EQ(paramSpec("edit_sketch_entity", "sides"), ParamSpec("sides", ParamKind::Integer, false, ""));
    EXPECT_EQ(paramSpec("edit_sketch_entity", "angle").description, "Line direction, degrees.");
    EXPECT_EQ(paramSpec("edit_sketch_entity", "line_spacing").description, "Text: percent.");
    EXPECT_EQ(paramSpec("edit_sketch_entity", "align").allowed, paramSpec("add_text", "align").allowed);
    EXPECT_EQ(paramSpec("edit_sketch_entity", "path").description,
              "Text on a path: a curve's ID, empty for none.");
    EXPECT_EQ(paramSpec("edit_sketch_entity", "entity").description, "e.g. \"Circle1\".");
}

}  // namespace
}  // namespace cad
