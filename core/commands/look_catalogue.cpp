// The descriptions and parameter lists of set_material, set_appearance and the canvas commands.
#include "core/commands/look_catalogue.h"

#include "core/modelling_commands/canvas_commands.h"
#include "core/modelling_commands/look_commands.h"

namespace cad {
namespace {

ParamSpec canvasParam()
{
    return objectParam("canvas", true, "e.g. \"Canvas1\".", "canvas");
}

}  // namespace

void registerSetMaterial(CommandRegistry& registry)
{
    registry.add(
        "set_material",
        "Set what bodies or components are made of: a physical material (list_materials), which gives "
        "them a mass (get_body) and a look unless an appearance is painted over it. A component's "
        "material covers all its bodies.",
        makeSetMaterialCommand,
        {
            textParam("objects", true, "Bodies or components separated by ';', e.g. \"Body1; Component2\".",
                      {}),
            textParam("material", true,
                      "A material id from list_materials, e.g. \"aluminum_6061\"; empty takes it off.", {}),
        });
}

void registerSetAppearance(CommandRegistry& registry)
{
    registry.add(
        "set_appearance",
        "Paint faces, whole bodies or components with an appearance (list_materials), or a custom "
        "color. A body or component gets it on every face (face appearances it had are cleared); faces "
        "keep theirs through later edits.",
        makeSetAppearanceCommand,
        {
            textParam("targets", true,
                      "Separated by ';': faces (\"Body1/Extrude1.end\", as get_body names them), bodies "
                      "(\"Body1\") or components (\"Component1\").",
                      {}),
            textParam("appearance", true,
                      "An appearance id (\"anodized_black\"), or a color \"#rrggbb\" with an optional "
                      "finish (\"#3a7bd5/glossy\": polished, satin, glossy, matte, rubber, glass); empty "
                      "takes appearances off.",
                      {}),
        });
}

void registerInsertCanvas(CommandRegistry& registry)
{
    registry.add(
        "insert_canvas",
        "Place a picture (PNG, JPEG, GIF or BMP) on a plane to trace over: a photo of a part, a scanned "
        "drawing. It goes into the project. It starts at 96 pixels per inch; calibrate_canvas sets its "
        "true scale.",
        makeInsertCanvasCommand,
        {
            textParam("path", true, "The picture's file.", {}),
            textParam("plane", false, "Default XY.", {"XY", "XZ", "YZ"}),
            modelRefParam("on", false, "Instead of plane: a reference plane or flat face."),
            lengthParam("width", false, "Its width (the height keeps the picture's proportions)."),
            lengthParam("x", false, "Its center on the plane (default 0)."),
            lengthParam("y", false, ""),
            angleParam("angle", false, "A turn about the plane's normal, counterclockwise."),
            numberParam("opacity", false, "0 clear to 1 solid (default 0.6)."),
            textParam("name", false, "Default CanvasN.", {}),
        });
}

void registerEditCanvas(CommandRegistry& registry)
{
    registry.add("edit_canvas", "Move, size, turn, fade or flip a canvas.", makeEditCanvasCommand,
                 {
                     canvasParam(),
                     lengthParam("width", false, "Its width (the height follows)."),
                     lengthParam("x", false, "Its center on the plane."),
                     lengthParam("y", false, ""),
                     angleParam("angle", false, ""),
                     numberParam("opacity", false, "0 clear to 1 solid."),
                     boolParam("flip_horizontal", false, "Mirrored left to right."),
                     boolParam("flip_vertical", false, "Mirrored top to bottom."),
                 });
}

void registerCalibrateCanvas(CommandRegistry& registry)
{
    registry.add(
        "calibrate_canvas",
        "Set a canvas's scale from two points on it that are a known distance apart (e.g. the ends of a "
        "dimension in a scanned drawing). It is scaled about the first point.",
        makeCalibrateCanvasCommand,
        {
            canvasParam(),
            lengthParam("x1", true, "First point, in the plane's coordinates as the canvas is now."),
            lengthParam("y1", true, ""),
            lengthParam("x2", true, "Second point."),
            lengthParam("y2", true, ""),
            lengthParam("distance", true, "How far apart they really are."),
        });
}

}  // namespace cad
