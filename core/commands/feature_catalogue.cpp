// The descriptions and parameter lists of the box and feature edit commands (the tools of the
// kinds with tools of their own are declared with their rows of the feature table).
#include "core/commands/feature_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/modelling_commands/create_box_command.h"
#include "core/modelling_commands/edit_feature_command.h"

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

void registerEditFeature(CommandRegistry& registry)
{
    registry.add(
        "edit_feature",
        "Change a feature's values: an extrude's distance (or swap join and cut), a fillet's radius, a "
        "chamfer's distance, a shell's thickness or direction. The body rebuilds.",
        // The record's own factory, not the feature rows' overload (feature_tools.h).
        static_cast<Result<std::unique_ptr<Command>> (*)(const CommandRecord&)>(makeEditFeatureCommand),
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

}  // namespace cad
