// The descriptions and parameter lists of the parameter commands.
#include "core/commands/parameter_catalogue.h"

#include "core/sketch_commands/parameter_command.h"

namespace cad {

void registerSetParameter(CommandRegistry& registry)
{
    registry.add(
        "set_parameter",
        "Add a named parameter, or change one: an expression other values can use by name, e.g. panel_width "
        "= "
        "\"6in\", margin = \"0.25in\", hole_x = \"panel_width / 2 - margin\". Use names in any dimension or "
        "feature value (\"panel_width - 2 * margin\"); they follow when the parameter changes. Bare numbers "
        "in "
        "expressions with names are in the document's unit.",
        makeSetParameterCommand,
        {
            textParam("name", true, "Letters, digits and _, starting with a letter (not a unit name).", {}),
            textParam("expression", true,
                      "e.g. \"6in\", \"25\", \"panel_width / 2\"; angles and counts are plain numbers.", {}),
            textParam("comment", false, "", {}),
        });
}

void registerRenameParameter(CommandRegistry& registry)
{
    registry.add("rename_parameter", "Rename a parameter; every expression that uses it follows.",
                 makeRenameParameterCommand,
                 {
                     textParam("name", true, "", {}),
                     textParam("to", true, "The new name.", {}),
                 });
}

void registerDeleteParameter(CommandRegistry& registry)
{
    registry.add("delete_parameter", "Delete a parameter (refused while anything uses it).",
                 makeDeleteParameterCommand, {textParam("name", true, "", {})});
}

}  // namespace cad
