// Builds the catalogue of built-in commands in its fixed order.
#include "core/commands/core_commands.h"

#include "core/cam/cam_command.h"
#include "core/commands/assembly_catalogue.h"
#include "core/commands/constraint_catalogue.h"
#include "core/commands/feature_catalogue.h"
#include "core/commands/link_catalogue.h"
#include "core/commands/look_catalogue.h"
#include "core/commands/object_catalogue.h"
#include "core/commands/parameter_catalogue.h"
#include "core/commands/pattern_catalogue.h"
#include "core/commands/plane_catalogue.h"
#include "core/commands/scan_catalogue.h"
#include "core/commands/sketch_catalogue.h"
#include "core/commands/sketch_operation_catalogue.h"
#include "core/commands/sketch_pattern_catalogue.h"
#include "core/commands/text_catalogue.h"
#include "core/modelling_commands/feature_tools.h"

namespace cad {

ParamSpec sketchParam()
{
    return objectParam("sketch", true, "The sketch's ID or name, e.g. \"Sketch1\".", "sketch");
}

ParamSpec constructionParam()
{
    return boolParam("construction", false, "Reference geometry: drawn dashed, never part of a profile.");
}

// The entries go in exactly this order, with no condition and no branch, so that every start of
// either program lists the same tools in the same order. Each placeholder comment stands for an
// entry whose command does not exist yet; whoever adds that command replaces its comment with
// the one call that adds the entry (a function of the entry's catalogue group). Keep the blank
// line between entries: it lets entries be filled in independently without touching each
// other's lines.
CommandRegistry registerCoreCommands()
{
    CommandRegistry registry;

    registerCreateBox(registry);

    registerDeleteObject(registry);

    registerCreateSketch(registry);

    registerAddPlane(registry);

    registerProject(registry);

    registerEditPlane(registry);

    registerAddSection(registry);

    registerEditSection(registry);

    registerScanCommands(registry);

    registerPatternCommands(registry);

    registerRollBack(registry);

    registerSuppressFeature(registry);

    registerMoveStep(registry);

    registerImportModel(registry);

    registerAddSetup(registry);

    registerEditSetup(registry);

    registerAddOperation(registry);

    registerEditOperation(registry);

    registerAddLine(registry);

    registerAddRectangle(registry);

    registerAddCircle(registry);

    registerAddPoint(registry);

    registerAddArc(registry);

    registerAddPolygon(registry);

    registerAddSpline(registry);

    registerAddText(registry);

    registerAddSlot(registry);

    registerAddConstraint(registry);

    registerEditConstraint(registry);

    registerDeleteConstraint(registry);

    registerSketchFillet(registry);

    registerSketchChamfer(registry);

    registerMoveDimension(registry);

    registerMoveSketchPoint(registry);

    registerSetConstruction(registry);

    registerDeleteSketchEntity(registry);

    registerEditSketchEntity(registry);

    registerEditFeature(registry);

    registerOwnFeatureTool(registry, "fillet");

    registerOwnFeatureTool(registry, "chamfer");

    registerOwnFeatureTool(registry, "hole");

    registerOwnFeatureTool(registry, "edit_hole");

    registerTrim(registry);

    registerExtend(registry);

    registerOffset(registry);

    registerMirror(registry);

    registerTextToOutlines(registry);

    registerSetParameter(registry);

    registerRenameParameter(registry);

    registerDeleteParameter(registry);

    registerMoveEntities(registry);

    registerGroup(registry);

    registerUngroup(registry);

    registerExplode(registry);

    registerPlaceFootprint(registry);

    registerOwnFeatureTool(registry, "thread");

    registerOwnFeatureTool(registry, "edit_thread");

    registerOwnFeatureTool(registry, "shell");

    registerOwnFeatureTool(registry, "extrude");

    registerSetVisibility(registry);

    registerSetMaterial(registry);

    registerSetAppearance(registry);

    registerInsertCanvas(registry);

    registerEditCanvas(registry);

    registerCalibrateCanvas(registry);

    registerRenameObject(registry);

    registerFeatureCommands(registry);

    registerMakeComponent(registry);

    registerAddInstance(registry);

    registerMoveInstance(registry);

    registerGroundInstance(registry);

    registerEditComponent(registry);

    registerAddConnection(registry);

    registerLinkToFile(registry);

    registerEmbed(registry);

    registerUpdateLinks(registry);

    registerEditConnection(registry);

    registerSketchPatternRectangular(registry);

    registerImportDrawing(registry);

    registerSketchPatternCircular(registry);

    registerEditSketchPattern(registry);

    registerSketchPatternPath(registry);

    registerSetUnits(registry);

    return registry;
}

}  // namespace cad
