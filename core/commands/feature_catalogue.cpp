// The descriptions and parameter lists of the box and extrude commands.
#include "core/commands/feature_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/modelling_commands/create_box_command.h"
#include "core/modelling_commands/extrude_command.h"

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

}  // namespace cad
