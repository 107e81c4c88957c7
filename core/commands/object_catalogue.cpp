// The descriptions and parameter lists of delete_object, roll_back, suppress_feature, move_step,
// import_model, set_visibility, rename_object and set_units.
#include "core/commands/object_catalogue.h"

#include "core/exchange/import_model_command.h"
#include "core/modelling_commands/delete_object_command.h"
#include "core/modelling_commands/history_commands.h"
#include "core/modelling_commands/rename_object_command.h"
#include "core/modelling_commands/set_units_command.h"
#include "core/modelling_commands/set_visibility_command.h"

namespace cad {

void registerDeleteObject(CommandRegistry& registry)
{
    registry.add(
        "delete_object",
        "Delete an object: a body (with its features), a feature (its body is rebuilt without it), a "
        "sketch, plane, component (with its instances), instance, connection, section, setup or "
        "operation. What other objects still use can't be deleted unless with_dependents is true, which "
        "deletes those too.",
        makeDeleteObjectCommand,
        {objectParam("object", true, "The object's ID or name, e.g. \"Body1\" or \"Sketch2\".", "object"),
         boolParam("with_dependents", false, "Also delete everything that uses it.")});
}

void registerRollBack(CommandRegistry& registry)
{
    registry.add(
        "roll_back",
        "Roll the design's history back to just before a step (a sketch, plane or feature): it and "
        "every later step are left out, and new steps go in there. An empty 'to' builds the whole "
        "history again.",
        makeRollBackCommand,
        {textParam("to", false, "The first step to leave out, e.g. \"Extrude3\"; \"\" for none.", {})});
}

void registerSuppressFeature(CommandRegistry& registry)
{
    registry.add("suppress_feature",
                 "Leave a feature out of its body's rebuild (or bring it back), keeping it.",
                 makeSuppressFeatureCommand,
                 {textParam("feature", true, "e.g. \"Fillet2\".", {}),
                  boolParam("suppressed", false, "false brings it back (default true).")});
}

void registerMoveStep(CommandRegistry& registry)
{
    registry.add("move_step",
                 "Move a step of the history (a sketch, plane or feature) to just before another; refused "
                 "when something it uses would come after it, or it after something that uses it.",
                 makeMoveStepCommand,
                 {textParam("step", true, "The step to move.", {}),
                  textParam("before", false, "The step it goes before; omit for the end.", {})});
}

void registerImportModel(CommandRegistry& registry)
{
    registry.add(
        "import_model",
        "Bring in a 3D model as bodies, in place: a STEP file's solids (named after their parts), or "
        "an STL mesh sewn into a solid. Lengths: STEP carries its own units; an STL's numbers are in "
        "`unit` (default mm).",
        makeImportModelCommand,
        {textParam("path", true, "The .step, .stp or .stl file.", {}),
         textParam("unit", false, "STL only: what its numbers are in.", {"mm", "cm", "m", "in", "ft"})});
}

void registerSetVisibility(CommandRegistry& registry)
{
    registry.add("set_visibility", "Show or hide a sketch or body.", makeSetVisibilityCommand,
                 {objectParam("object", true, "e.g. \"Body1\".", "object"), boolParam("visible", true, "")});
}

void registerRenameObject(CommandRegistry& registry)
{
    registry.add("rename_object",
                 "Rename a body, sketch or feature. Only its display name changes: its ID (\"Body1\") stays, "
                 "so features and references keep working. Objects can be addressed by ID or by name "
                 "afterwards.",
                 makeRenameObjectCommand,
                 {objectParam("object", true, "Its ID or current name, e.g. \"Body1\".", "object"),
                  textParam("name", true, "The new name; empty (or the ID) shows the ID again.", {})});
}

void registerSetUnits(CommandRegistry& registry)
{
    registry.add("set_units", "Set the document's display unit (geometry is always stored in mm).",
                 makeSetUnitsCommand, {textParam("length", true, "", {"mm", "cm", "m", "in", "ft"})});
}

}  // namespace cad
