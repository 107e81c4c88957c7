// The descriptions and parameter lists of the sketch operation commands (every factory is the
// shared one with the entry's operation) and of the corner commands.
#include "core/commands/sketch_operation_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/sketch_commands/import_drawing_command.h"
#include "core/sketch_commands/place_footprint_command.h"
#include "core/sketch_commands/sketch_corner_command.h"
#include "core/sketch_commands/sketch_operation_command.h"

namespace cad {
namespace {

CommandFactory operationFactory(SketchOperation operation)
{
    return [operation](const CommandRecord& record) { return makeSketchOperationCommand(record, operation); };
}

}  // namespace

void registerTrim(CommandRegistry& registry)
{
    registry.add(
        "trim",
        "Trim a line, circle or arc: removes the piece around (x, y) between its nearest crossings with "
        "other curves (all of it if nothing crosses). A circle becomes an arc; a middle piece splits the "
        "curve. Rectangle, polygon and slot sides can be trimmed (the shape is broken into lines first). "
        "Trimmed ends stay on the curves that cut them.",
        operationFactory(SketchOperation::Trim),
        {
            sketchParam(),
            textParam("entity", true, "The curve, e.g. \"Line2\".", {}),
            lengthParam("x", true, "A point on the piece to remove."),
            lengthParam("y", true, ""),
        });
}

void registerExtend(CommandRegistry& registry)
{
    registry.add("extend", "Extend the end of a line or arc nearest (x, y) to the next curve in its way.",
                 operationFactory(SketchOperation::Extend),
                 {
                     sketchParam(),
                     textParam("entity", true, "The line or arc.", {}),
                     lengthParam("x", true, "Near the end to extend."),
                     lengthParam("y", true, ""),
                 });
}

void registerOffset(CommandRegistry& registry)
{
    registry.add(
        "offset",
        "Offset curves: copies at a distance, toward (x, y) if given, else outward for closed shapes and "
        "left of a line's direction (negative distance: the other way). Lines stay parallel at a "
        "dimensioned distance; circles, arcs, polygons and slots stay centred on the originals.",
        operationFactory(SketchOperation::Offset),
        {
            sketchParam(),
            textParam("entities", true, "Separated by ';', e.g. \"Line1; Circle2\".", {}),
            lengthParam("distance", true, ""),
            lengthParam("x", false, "A point on the side to offset toward."),
            lengthParam("y", false, ""),
        });
}

void registerMirror(CommandRegistry& registry)
{
    registry.add(
        "mirror", "Mirror entities across a line or axis; the copies stay symmetric with the originals.",
        operationFactory(SketchOperation::Mirror),
        {
            sketchParam(),
            textParam("entities", true, "Separated by ';'.", {}),
            sketchRefParam("line", true,
                           "The mirror line: \"Line3\", \"Rectangle1.left\", \"XAxis\" or \"YAxis\"."),
        });
}

void registerTextToOutlines(CommandRegistry& registry)
{
    registry.add(
        "text_to_outlines",
        "Convert sketch text to outlines (as Illustrator does): its glyph contours become lines and splines "
        "to edit, trim, cut or engrave. The text itself goes.",
        operationFactory(SketchOperation::TextToOutlines),
        {
            sketchParam(),
            textParam("entity", true, "The text, e.g. \"Text1\".", {}),
        });
}

void registerMoveEntities(CommandRegistry& registry)
{
    registry.add("move_entities",
                 "Slide sketch entities by (x, y); constrained geometry tied to them follows.",
                 operationFactory(SketchOperation::MoveEntities),
                 {
                     sketchParam(),
                     textParam("entities", true, "Separated by ';'.", {}),
                     lengthParam("x", true, "How far along the sketch's x."),
                     lengthParam("y", true, ""),
                 });
}

void registerGroup(CommandRegistry& registry)
{
    registry.add(
        "group",
        "Group sketch entities: they select and move together (an imported drawing arrives grouped).",
        operationFactory(SketchOperation::Group),
        {
            sketchParam(),
            textParam("entities", true, "Separated by ';'.", {}),
        });
}

void registerUngroup(CommandRegistry& registry)
{
    registry.add("ungroup", "Take apart the groups these sketch entities are in.",
                 operationFactory(SketchOperation::Ungroup),
                 {
                     sketchParam(),
                     textParam("entities", true, "Separated by ';' (one member is enough).", {}),
                 });
}

void registerExplode(CommandRegistry& registry)
{
    registry.add(
        "explode",
        "Break a rectangle, polygon or slot into separate lines and arcs (joined and constrained like "
        "before).",
        operationFactory(SketchOperation::Explode),
        {
            sketchParam(),
            textParam("entity", true, "e.g. \"Rectangle1\".", {}),
        });
}

void registerPlaceFootprint(CommandRegistry& registry)
{
    registry.add(
        "place_footprint",
        "Place a saved footprint (sketch geometry with its dimensions, e.g. a switch's mounting holes) in a "
        "sketch: its reference point goes at (x, y), turned by angle. A construction anchor point marks the "
        "reference point; dimension it to position the copy. See list_footprints / save_footprint.",
        makePlaceFootprintCommand,
        {
            sketchParam(),
            textParam("footprint", true, "Its name in the library.", {}),
            lengthParam("x", false, "Default 0."),
            lengthParam("y", false, "Default 0."),
            numberParam("angle", false, "Degrees counter-clockwise (rectangles: multiples of 90)."),
        });
}

void registerImportDrawing(CommandRegistry& registry)
{
    registry.add(
        "import_drawing",
        "Import 2D artwork into a sketch: an SVG, DXF, Illustrator (.ai) or PDF file's vector paths become "
        "joined lines, arcs, circles and splines (DXF text becomes sketch text). Real units from the file. "
        "One undo step.",
        makeImportDrawingCommand,
        {
            sketchParam(),
            textParam("path", true, "The file: .svg, .dxf, .ai or .pdf.", {}),
            numberParam("scale", false, "Scale factor (default 1)."),
            lengthParam("width", false, "Scale so the drawing is this wide instead."),
            textParam(
                "place", false,
                "corner: lower-left at (x, y) (default for SVG/AI/PDF); center: centered on (x, y); file: "
                "the file's own coordinates, offset by (x, y) (default for DXF).",
                {"corner", "center", "file"}),
            lengthParam("x", false, "Default 0."),
            lengthParam("y", false, "Default 0."),
            constructionParam(),
        });
}

void registerSketchFillet(CommandRegistry& registry)
{
    registry.add(
        "sketch_fillet",
        "Round a sketch corner where exactly two lines meet (trims them, adds a tangent arc and a radius "
        "dimension).",
        [](const CommandRecord& record) { return makeSketchCornerCommand(record, true); },
        {
            sketchParam(),
            sketchRefParam("corner", true, "A line end at the corner, e.g. \"Line1.end\"."),
            lengthParam("radius", true, ""),
        });
}

void registerSketchChamfer(CommandRegistry& registry)
{
    registry.add(
        "sketch_chamfer", "Bevel a sketch corner where exactly two lines meet.",
        [](const CommandRecord& record) { return makeSketchCornerCommand(record, false); },
        {
            sketchParam(),
            sketchRefParam("corner", true, "A line end at the corner, e.g. \"Line1.end\"."),
            lengthParam("distance", true, "Along the first line (and the second, unless distance2)."),
            lengthParam("distance2", false, "Along the second line."),
        });
}

}  // namespace cad
