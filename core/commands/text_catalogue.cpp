// The descriptions and parameter lists of add_text and edit_sketch_entity.
#include "core/commands/text_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/sketch_commands/add_text_command.h"
#include "core/sketch_commands/edit_sketch_entity_command.h"

namespace cad {
namespace {

const std::vector<std::string> kAlign = {"left", "center", "right", "justify"};
const std::vector<std::string> kVAlign = {"baseline", "bottom", "middle", "top"};
const std::vector<std::string> kSizeIs = {"cap_height", "font_size"};

}  // namespace

std::vector<ParamSpec> textStyleParams()
{
    return {
        textParam("valign", false,
                  "Which part of the text sits at y: baseline (default), bottom (descenders), middle, top "
                  "(capitals).",
                  kVAlign),
        textParam("size_is", false,
                  "height is the cap_height (default) or the font_size (the em, as in a word processor).",
                  kSizeIs),
        numberParam("line_spacing", false, "Baseline to baseline, percent of the font size (default 120)."),
        numberParam("tracking", false, "Extra space between letters, thousandths of an em (default 0)."),
        boolParam("kerning", false, "The font's pair spacing (default true)."),
        numberParam("width_scale", false, "Letter width, percent (default 100)."),
        numberParam("height_scale", false, "Letter height, percent (default 100)."),
        lengthParam("baseline_shift", false, "Raise the letters (negative: lower)."),
        angleParam("char_rotation", false, "Turn each letter, degrees."),
        boolParam("vertical", false, "Letters stacked top to bottom (columns left to right)."),
        boolParam("all_caps", false, "Capitals throughout."),
        textParam("path", false,
                  "Text on a path: a curve of the same sketch, e.g. \"Arc1\" (empty: off). align places it "
                  "along the path.",
                  {}),
        lengthParam("path_offset", false, "Where along the path the text starts."),
        boolParam("path_flip", false, "Run the other way along the path."),
        textParam("size_unit", false,
                  "The unit the app shows the size in: pt, mm, cm, m, in, ft (height also accepts \"12pt\").",
                  {}),
    };
}

std::vector<ParamSpec> addTextParams()
{
    std::vector<ParamSpec> params = {
        sketchParam(),
        textParam("text", true, "The text (\\n for a new line).", {}),
        lengthParam("x", false, "Baseline start (left aligned), middle (centered) or end (right aligned)."),
        lengthParam("y", false, ""),
        lengthParam("height", false, "Cap height (default 5 mm), or \"12pt\"."),
        textParam("font", false, "An installed font family, e.g. \"Arial\" (default Arial).", {}),
        angleParam("angle", false, "Degrees."),
        textParam("align", false, "Default left.", kAlign),
        boolParam("bold", false, ""),
        boolParam("italic", false, ""),
        constructionParam(),
    };
    for (ParamSpec& spec : textStyleParams()) {
        params.push_back(std::move(spec));
    }
    return params;
}

void registerAddText(CommandRegistry& registry)
{
    registry.add(
        "add_text",
        "Add text to a sketch: lettering whose glyph outlines are real geometry (closed contours, so it "
        "extrudes as raised or engraved lettering). Height is the cap height. Use text_to_outlines to "
        "turn it into editable curves.",
        makeAddTextCommand, addTextParams());
}

void registerEditSketchEntity(CommandRegistry& registry)
{
    registry.add(
        "edit_sketch_entity",
        "Change a sketch entity's values; omitted values stay. line: x1 y1 x2 y2 / length angle; rectangle: "
        "x y "
        "width height; circle: cx cy radius|diameter; point: x y; arc: cx cy radius|diameter start_angle "
        "sweep_angle; polygon: cx cy sides radius|diameter|across_flats rotation; spline: points closed; "
        "slot: "
        "x1 y1 x2 y2 width; text: text x y height font angle align bold italic. Refused if the sketch's "
        "constraints don't allow it.",
        makeEditSketchEntityCommand,
        {
            sketchParam(),
            textParam("entity", true, "e.g. \"Circle1\".", {}),
            lengthParam("x1", false, ""),
            lengthParam("y1", false, ""),
            lengthParam("x2", false, ""),
            lengthParam("y2", false, ""),
            lengthParam("length", false, ""),
            angleParam("angle", false, "Line direction, degrees."),
            lengthParam("x", false, ""),
            lengthParam("y", false, ""),
            lengthParam("width", false, ""),
            lengthParam("height", false, ""),
            lengthParam("cx", false, ""),
            lengthParam("cy", false, ""),
            lengthParam("radius", false, ""),
            lengthParam("diameter", false, ""),
            angleParam("start_angle", false, ""),
            angleParam("sweep_angle", false, ""),
            ParamSpec("sides", ParamKind::Integer, false, ""),
            lengthParam("across_flats", false, ""),
            angleParam("rotation", false, ""),
            ParamSpec("points", ParamKind::Points, false, "\"x,y; x,y; ...\""),
            boolParam("closed", false, ""),
            textParam("text", false, "Text: its words.", {}),
            textParam("font", false, "Text.", {}),
            textParam("align", false, "Text.", kAlign),
            boolParam("bold", false, "Text."),
            boolParam("italic", false, "Text."),
            textParam("valign", false, "Text.", kVAlign),
            textParam("size_is", false, "Text.", kSizeIs),
            numberParam("line_spacing", false, "Text: percent."),
            numberParam("tracking", false, "Text: thousandths of an em."),
            boolParam("kerning", false, "Text."),
            numberParam("width_scale", false, "Text: percent."),
            numberParam("height_scale", false, "Text: percent."),
            lengthParam("baseline_shift", false, "Text."),
            angleParam("char_rotation", false, "Text."),
            boolParam("vertical", false, "Text."),
            boolParam("all_caps", false, "Text."),
            textParam("path", false, "Text on a path: a curve's ID, empty for none.", {}),
            lengthParam("path_offset", false, "Text."),
            boolParam("path_flip", false, "Text."),
            textParam("size_unit", false, "Text.", {}),
        });
}

}  // namespace cad
