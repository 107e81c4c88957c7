// The descriptions and parameter lists of the box and extrude commands.
#include "core/commands/feature_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/modelling_commands/create_box_command.h"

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

}  // namespace cad
