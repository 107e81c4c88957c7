// The descriptions and parameter lists of sketch_pattern_rectangular, sketch_pattern_circular,
// sketch_pattern_path and edit_sketch_pattern.
#include "core/commands/sketch_pattern_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/sketch_commands/sketch_pattern_command.h"

namespace cad {

ParamSpec copiedEntitiesParam()
{
    return textParam("entities", true, "What to copy, separated by ';', e.g. \"Circle1; Line2\".", {});
}

void registerSketchPatternRectangular(CommandRegistry& registry)
{
    registry.add(
        "sketch_pattern_rectangular", "Copy sketch entities in a row, or a grid with a second direction.",
        [](const CommandRecord& record) {
            return parseSketchPattern(record, SketchPatternType::Rectangular);
        },
        {
            sketchParam(),
            copiedEntitiesParam(),
            numberParam("count", false,
                        "Copies along the first direction, the original included (default 2)."),
            lengthParam("spacing", false, "Between copies (default 10 mm; negative: the other way)."),
            angleParam("angle", false, "First direction, degrees from the sketch's x axis (default 0)."),
            numberParam("count2", false, "Copies along the second direction (default 1)."),
            lengthParam("spacing2", false, "Default 10 mm."),
            angleParam("angle2", false, "Second direction (default 90)."),
        });
}

void registerSketchPatternCircular(CommandRegistry& registry)
{
    registry.add(
        "sketch_pattern_circular", "Copy sketch entities around a center.",
        [](const CommandRecord& record) { return parseSketchPattern(record, SketchPatternType::Circular); },
        {
            sketchParam(),
            copiedEntitiesParam(),
            numberParam("count", false, "Copies, the original included (default 2)."),
            angleParam("angle", false, "Spread over this many degrees (default 360: evenly all the way)."),
            sketchRefParam("center", false,
                           "The center: \"Origin\" (default) or a point such as \"Circle1.center\"."),
        });
}

void registerEditSketchPattern(CommandRegistry& registry)
{
    registry.add("edit_sketch_pattern",
                 "Change a sketch pattern (get_sketch lists them, e.g. \"Pattern1\"): any of the arguments "
                 "it was made "
                 "with (entities, count, spacing, angle, count2, spacing2, angle2, center, path, follow). "
                 "Its copies are "
                 "made again.",
                 parseEditSketchPattern,
                 {
                     sketchParam(),
                     textParam("pattern", true, "e.g. \"Pattern1\".", {}),
                     textParam("entities", false, "Separated by ';'.", {}),
                     numberParam("count", false, ""),
                     lengthParam("spacing", false, ""),
                     angleParam("angle", false, ""),
                     numberParam("count2", false, ""),
                     lengthParam("spacing2", false, ""),
                     angleParam("angle2", false, ""),
                     textParam("center", false, "", {}),
                     textParam("path", false, "", {}),
                     boolParam("follow", false, ""),
                 });
}

void registerSketchPatternPath(CommandRegistry& registry)
{
    registry.add(
        "sketch_pattern_path", "Copy sketch entities along a path of the sketch's own curves.",
        [](const CommandRecord& record) { return parseSketchPattern(record, SketchPatternType::Path); },
        {
            sketchParam(),
            copiedEntitiesParam(),
            textParam("path", true, "The path's curves, separated by ';'.", {}),
            numberParam("count", false, "Copies, the original included (default 2)."),
            lengthParam("spacing", false,
                        "Between copies along the path (default: spread over the whole path)."),
            boolParam("follow", false, "Copies turn with the path (default true)."),
        });
}

}  // namespace cad
