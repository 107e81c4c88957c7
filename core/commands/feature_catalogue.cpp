// The descriptions and parameter lists of the box, extrude, fillet, chamfer, shell and feature
// edit commands.
#include "core/commands/feature_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/modelling_commands/create_box_command.h"
#include "core/modelling_commands/edit_feature_command.h"
#include "core/modelling_commands/extrude_command.h"
#include "core/modelling_commands/fillet_command.h"

namespace cad {

void registerCreateBox(CommandRegistry& registry)
{
    registry.add("create_box", "Create a solid box body.", makeCreateBoxCommand,
                 {
                     lengthParam("width", true, "Size along X."),
                     lengthParam("depth", true, "Size along Y."),
                     lengthParam("height", true, "Size along Z."),
                     lengthParam("x", false, "Corner position (default 0)."),
                     lengthParam("y", false, ""),
                     lengthParam("z", false, ""),
                     textParam("name", false, "Body name (default BoxN).", {}),
                 });
}

void registerExtrude(CommandRegistry& registry)
{
    registry.add(
        "extrude",
        "Extrude a sketch's closed regions along its normal (negative distance: the other way) into a new "
        "body, or join/cut an existing body. Regions fill even-odd: a shape inside another is a hole.",
        makeExtrudeCommand,
        {
            sketchParam(),
            lengthParam("distance", true, ""),
            textParam("operation", false, "Default new_body.", {"new_body", "join", "cut"}),
            objectParam("target", false, "Body to join or cut (default: the body the sketch sits on).",
                        "body"),
            textParam("name", false, "Feature name (default ExtrudeN).", {}),
            textParam("body", false, "New body's name (default BodyN).", {}),
            lengthParam("thickness", false,
                        "Thin wall: a band this thick along the profile's edges (open curves too) instead of "
                        "solid regions."),
            textParam("thin_side", false,
                      "Thin wall: inside the regions (default), outside, or centered on the curves.",
                      {"inside", "outside", "center"}),
            textParam("extent", false,
                      "One side (default: distance from the profile), two sides (distance one way, distance2 "
                      "the other) or symmetric (distance in all, half each way).",
                      {"one_side", "two_sides", "symmetric"}),
            lengthParam("distance2", false, "Two sides: the distance the other way."),
        });
}

void registerEditFeature(CommandRegistry& registry)
{
    registry.add(
        "edit_feature",
        "Change a feature's values: an extrude's distance (or swap join and cut), a fillet's radius, a "
        "chamfer's distance, a shell's thickness or direction. The body rebuilds.",
        makeEditFeatureCommand,
        {
            objectParam("feature", true, "e.g. \"Extrude1\" or \"Fillet1\".", "feature"),
            lengthParam("distance", false, "Extrudes and chamfers."),
            textParam("operation", false, "Extrudes.", {"join", "cut"}),
            lengthParam("radius", false, "Fillets."),
            lengthParam("thickness", false, "Shells; extrudes' thin wall (0: solid)."),
            textParam("direction", false, "Shells.", {"inside", "outside"}),
            textParam("thin_side", false, "Extrudes' thin wall.", {"inside", "outside", "center"}),
            textParam(
                "extent", false,
                "Extrudes: one side, two sides (distance and distance2) or symmetric (distance in all).",
                {"one_side", "two_sides", "symmetric"}),
            lengthParam("distance2", false, "Extrudes going two sides: the distance the other way."),
            boolParam("tangent_chain", false,
                      "Fillets and chamfers: also the edges continuing them smoothly (false: only the listed "
                      "edges)."),
        });
}

namespace {

ParamSpec bodyParam()
{
    return objectParam("body", true, "The body, e.g. \"Body1\".", "body");
}

ParamSpec edgesParam()
{
    return textParam("edges", true, "Edge names separated by ';' (\"Body1/\" prefixes are fine).", {});
}

}  // namespace

void registerFillet(CommandRegistry& registry)
{
    registry.add(
        "fillet",
        "Round edges of a body (added to the end of its history). Edges are the persistent names get_body "
        "lists, separated by ';', e.g. \"Edge(Extrude1.end, Extrude1.side.Line1); Edge(Extrude1.end, "
        "Extrude1.side.Line2)\". The fillet follows those edges through later edits.",
        [](const CommandRecord& record) { return makeFilletCommand(record, FilletCommand::Kind::Fillet); },
        {
            bodyParam(),
            edgesParam(),
            lengthParam("radius", true, ""),
            textParam("name", false, "Feature name (default FilletN).", {}),
            boolParam(
                "tangent_chain", false,
                "Also round the edges continuing these smoothly (default true); false: only these edges, "
                "the fillet ending square where they end."),
        });
}

void registerChamfer(CommandRegistry& registry)
{
    registry.add(
        "chamfer",
        "Bevel edges of a body by an equal distance on both faces (added to the end of its history). Edges "
        "as for fillet: persistent names from get_body, separated by ';'.",
        [](const CommandRecord& record) { return makeFilletCommand(record, FilletCommand::Kind::Chamfer); },
        {
            bodyParam(),
            edgesParam(),
            lengthParam("distance", true, "Along each face."),
            textParam("name", false, "Feature name (default ChamferN).", {}),
            boolParam("tangent_chain", false, "As for fillet: false bevels only these edges."),
        });
}

void registerShell(CommandRegistry& registry)
{
    registry.add(
        "shell",
        "Hollow a body into walls of one thickness, open where the given faces were (at least one), e.g. a "
        "box open at the top. Faces are persistent names from get_body, separated by ';'.",
        [](const CommandRecord& record) { return makeFilletCommand(record, FilletCommand::Kind::Shell); },
        {
            bodyParam(),
            textParam("faces", true,
                      "Faces to remove (the openings), separated by ';', e.g. \"Extrude1.end\".", {}),
            lengthParam("thickness", true, "Wall thickness."),
            textParam("direction", false, "Walls grow into the body (default) or out of it.",
                      {"inside", "outside"}),
            textParam("name", false, "Feature name (default ShellN).", {}),
        });
}

}  // namespace cad
