// The descriptions and parameter lists of the sketch operation commands; every factory is the
// shared one with the entry's operation.
#include "core/commands/sketch_operation_catalogue.h"

#include "core/commands/core_commands.h"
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

}  // namespace cad
