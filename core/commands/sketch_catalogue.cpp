// The descriptions and parameter lists of the sketch-creating and entity-drawing commands.
#include "core/commands/sketch_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/sketch_commands/create_sketch_command.h"
#include "core/sketch_commands/entity_factories.h"
#include "core/sketch_commands/project_command.h"

namespace cad {

void registerCreateSketch(CommandRegistry& registry)
{
    registry.add(
        "create_sketch",
        "Create a sketch: on an origin plane (plane), or on any plane given by origin, normal and an "
        "optional x "
        "direction (e.g. a body's face, with support naming the body). Sketch coordinates are mm in that "
        "plane.",
        makeCreateSketchCommand,
        {
            textParam("plane", false, "An origin plane.", {"XY", "XZ", "YZ"}),
            lengthParam("origin_x", false, ""),
            lengthParam("origin_y", false, ""),
            lengthParam("origin_z", false, ""),
            numberParam("normal_x", false, "Plane normal."),
            numberParam("normal_y", false, ""),
            numberParam("normal_z", false, ""),
            numberParam("x_dir_x", false, "Sketch x axis (optional)."),
            numberParam("x_dir_y", false, ""),
            numberParam("x_dir_z", false, ""),
            objectParam("support", false, "The body a face sketch sits on.", "body"),
            textParam("name", false, "Sketch name (default SketchN).", {}),
            textParam("on", false,
                      "Instead of plane/origin/normal: a reference plane (\"Plane1\", which the sketch then "
                      "follows), a flat face (\"Body1/Extrude1.end\") or an origin plane.",
                      {}),
        });
}

void registerProject(CommandRegistry& registry)
{
    registry.add(
        "project",
        "Project existing geometry straight onto a sketch's plane as linked geometry: body edges, faces "
        "(their "
        "edges), vertices, other sketches' curves and points. It follows its source when that changes; "
        "constrain "
        "to it to line up with the part. Projected geometry isn't moved by the solver (delete it to unlink).",
        makeProjectCommand,
        {
            sketchParam(),
            textParam("references", true,
                      "What to project, separated by ';', e.g. \"Body1/Extrude1.end; Sketch2/Circle1\".", {}),
            constructionParam(),
        });
}

void registerAddLine(CommandRegistry& registry)
{
    registry.add("add_line", "Add a line to a sketch.", makeAddLineCommand,
                 {sketchParam(), lengthParam("x1", true, ""), lengthParam("y1", true, ""),
                  lengthParam("x2", true, ""), lengthParam("y2", true, ""), constructionParam()});
}

void registerAddRectangle(CommandRegistry& registry)
{
    registry.add(
        "add_rectangle",
        "Add an axis-aligned rectangle (one entity) by two opposite corners. (The app's rectangle tool "
        "draws four constrained lines instead.)",
        makeAddRectangleCommand,
        {sketchParam(), lengthParam("x1", true, ""), lengthParam("y1", true, ""), lengthParam("x2", true, ""),
         lengthParam("y2", true, ""), constructionParam()});
}

void registerAddCircle(CommandRegistry& registry)
{
    registry.add("add_circle", "Add a circle: center plus radius or diameter.", makeAddCircleCommand,
                 {sketchParam(), lengthParam("cx", true, ""), lengthParam("cy", true, ""),
                  lengthParam("radius", false, "Give radius or diameter."),
                  lengthParam("diameter", false, ""), constructionParam()});
}

void registerAddPoint(CommandRegistry& registry)
{
    registry.add(
        "add_point", "Add a point to a sketch (for holes, snapping and constraints).", makeAddPointCommand,
        {sketchParam(), lengthParam("x", true, ""), lengthParam("y", true, ""), constructionParam()});
}

void registerAddArc(CommandRegistry& registry)
{
    registry.add(
        "add_arc",
        "Add an arc: center form (cx, cy, radius|diameter, start_angle, sweep_angle; counter-clockwise "
        "positive) or three points (x1,y1 start, x2,y2 a point on the arc, x3,y3 end).",
        makeAddArcCommand,
        {
            sketchParam(),
            lengthParam("cx", false, ""),
            lengthParam("cy", false, ""),
            lengthParam("radius", false, ""),
            lengthParam("diameter", false, ""),
            angleParam("start_angle", false, "Degrees from the sketch x axis."),
            angleParam("sweep_angle", false, "Degrees; negative is clockwise."),
            lengthParam("x1", false, ""),
            lengthParam("y1", false, ""),
            lengthParam("x2", false, ""),
            lengthParam("y2", false, ""),
            lengthParam("x3", false, ""),
            lengthParam("y3", false, ""),
            constructionParam(),
        });
}

void registerAddPolygon(CommandRegistry& registry)
{
    registry.add(
        "add_polygon", "Add a regular polygon (one entity; its sides stay editable).", makeAddPolygonCommand,
        {
            sketchParam(),
            lengthParam("cx", true, ""),
            lengthParam("cy", true, ""),
            ParamSpec("sides", ParamKind::Integer, true, "3 to 1000."),
            lengthParam("radius", false, "To the corners. Give one of radius, diameter, across_flats."),
            lengthParam("diameter", false, "Across corners."),
            lengthParam("across_flats", false, "Across flats (e.g. a nut)."),
            angleParam("rotation", false, "Direction of the first corner (default 90)."),
            constructionParam(),
        });
}

void registerAddSpline(CommandRegistry& registry)
{
    registry.add("add_spline", "Add a fit-point spline through every point.", makeAddSplineCommand,
                 {
                     sketchParam(),
                     ParamSpec("points", ParamKind::Points, true,
                               "\"x,y; x,y; ...\" \u2014 at least 2 (3 when closed)."),
                     boolParam("closed", false, "A closed, periodic spline."),
                     constructionParam(),
                 });
}

void registerAddSlot(CommandRegistry& registry)
{
    registry.add(
        "add_slot", "Add a straight slot by its two end centers and its full width.", makeAddSlotCommand,
        {sketchParam(), lengthParam("x1", true, ""), lengthParam("y1", true, ""), lengthParam("x2", true, ""),
         lengthParam("y2", true, ""), lengthParam("width", true, ""), constructionParam()});
}

}  // namespace cad
