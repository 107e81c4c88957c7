// Catalogue entries of the corner and sketch pattern commands: descriptions, parameter lists in
// order with their kinds, and each entry's factory making its own command from a valid record.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"
#include "core/commands/sketch_pattern_catalogue.h"
#include "core/sketch_commands/sketch_corner_command.h"
#include "core/sketch_commands/sketch_pattern_command.h"

namespace cad {
namespace {

CommandRecord record(const char* name, std::vector<CommandRecord::Argument> arguments)
{
    CommandRecord r(name);
    r.arguments = std::move(arguments);
    return r;
}

TEST(SketchCornerAndPatternCatalogue, EntriesAndTheirParameters)
{
    const CommandRegistry registry = registerCoreCommands();
    EXPECT_EQ(copiedEntitiesParam(), ParamSpec("entities", ParamKind::Text, true,
                                               "What to copy, separated by ';', e.g. \"Circle1; Line2\"."));
    const ParamSpec corner = sketchRefParam("corner", true, "A line end at the corner, e.g. \"Line1.end\".");
    struct Case {
        const char* command;
        const char* description;
        std::vector<ParamSpec> params;
        CommandRecord valid;
        int pattern;  ///< the pattern type the factory must give; -1 corner, -2 edit
    };
    const Case cases[] = {
        {"sketch_fillet",
         "Round a sketch corner where exactly two lines meet (trims them, adds a tangent arc and a radius "
         "dimension).",
         {sketchParam(), corner, lengthParam("radius", true, "")},
         record("sketch_fillet", {{"sketch", "S"}, {"corner", "Line1.end"}, {"radius", 2.0}}),
         -1},
        {"sketch_chamfer",
         "Bevel a sketch corner where exactly two lines meet.",
         {sketchParam(), corner,
          lengthParam("distance", true, "Along the first line (and the second, unless distance2)."),
          lengthParam("distance2", false, "Along the second line.")},
         record("sketch_chamfer", {{"sketch", "S"}, {"corner", "Line1.end"}, {"distance", 2.0}}),
         -1},
        {"sketch_pattern_rectangular",
         "Copy sketch entities in a row, or a grid with a second direction.",
         {sketchParam(), copiedEntitiesParam(),
          numberParam("count", false, "Copies along the first direction, the original included (default 2)."),
          lengthParam("spacing", false, "Between copies (default 10 mm; negative: the other way)."),
          angleParam("angle", false, "First direction, degrees from the sketch's x axis (default 0)."),
          numberParam("count2", false, "Copies along the second direction (default 1)."),
          lengthParam("spacing2", false, "Default 10 mm."),
          angleParam("angle2", false, "Second direction (default 90).")},
         record("sketch_pattern_rectangular", {{"sketch", "S"}, {"entities", "Circle1"}}),
         0},
        {"sketch_pattern_circular",
         "Copy sketch entities around a center.",
         {sketchParam(), copiedEntitiesParam(),
          numberParam("count", false, "Copies, the original included (default 2)."),
          angleParam("angle", false, "Spread over this many degrees (default 360: evenly all the way)."),
          sketchRefParam("center", false,
                         "The center: \"Origin\" (default) or a point such as \"Circle1.center\".")},
         record("sketch_pattern_circular", {{"sketch", "S"}, {"entities", "Circle1"}}),
         1},
        {"sketch_pattern_path",
         "Copy sketch entities along a path of the sketch's own curves.",
         {sketchParam(), copiedEntitiesParam(),
          textParam("path", true, "The path's curves, separated by ';'.", {}),
          numberParam("count", false, "Copies, the original included (default 2)."),
          lengthParam("spacing", false,
                      "Between copies along the path (default: spread over the whole path)."),
          boolParam("follow", false, "Copies turn with the path (default true).")},
         record("sketch_pattern_path", {{"sketch", "S"}, {"entities", "Circle1"}, {"path", "Line1"}}),
         2},
        {"edit_sketch_pattern",
         "Change a sketch pattern (get_sketch lists them, e.g. \"Pattern1\"): any of the arguments it was "
         "made "
         "with (entities, count, spacing, angle, count2, spacing2, angle2, center, path, follow). Its copies "
         "are "
         "made again.",
         {sketchParam(), textParam("pattern", true, "e.g. \"Pattern1\".", {}),
          textParam("entities", false, "Separated by ';'.", {}), numberParam("count", false, ""),
          lengthParam("spacing", false, ""), angleParam("angle", false, ""), numberParam("count2", false, ""),
          lengthParam("spacing2", false, ""), angleParam("angle2", false, ""),
          textParam("center", false, "", {}), textParam("path", false, "", {}),
          boolParam("follow", false, "")},
         record("edit_sketch_pattern", {{"sketch", "S"}, {"pattern", "Pattern1"}}),
         -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandRegistry::Entry* entry = registry.find(c.command);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->description, c.description);
        EXPECT_EQ(entry->params, c.params);
        Result<std::unique_ptr<Command>> made = entry->factory(c.valid);
        ASSERT_TRUE(made.ok()) << made.error();
        if (c.pattern == -1) {
            EXPECT_NE(dynamic_cast<const SketchCornerCommand*>(made->get()), nullptr);
        } else if (c.pattern == -2) {
            EXPECT_NE(dynamic_cast<const EditSketchPatternCommand*>(made->get()), nullptr);
        } else {
            const auto* pattern = dynamic_cast<const SketchPatternCommand*>(made->get());
            ASSERT_NE(pattern, nullptr);
            EXPECT_EQ(static_cast<int>(pattern->settings().type), c.pattern);
        }
        EXPECT_EQ((*made)->record(), c.valid);
    }
}

}  // namespace
}  // namespace cad
