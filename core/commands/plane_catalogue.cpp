// The descriptions and parameter lists of the plane and section commands.
#include "core/commands/plane_catalogue.h"

#include "core/modelling_commands/plane_section_commands.h"

namespace cad {

std::vector<ParamSpec> planeParams(bool edit)
{
    std::vector<ParamSpec> params;
    if (edit) {
        params.push_back(objectParam("plane", true, "e.g. \"Plane1\".", "object"));
    }
    params.push_back(textParam(
        "kind", false,
        "offset: from a plane or flat face by distance. angle: about a line (references[0]) by angle degrees "
        "from a plane (references[1], optional). midplane: midway between / bisecting two planes or faces. "
        "three_points. through: a line and a second line or point. tangent: touching a cylinder or sphere "
        "face at angle degrees or at a point (references[1]). normal: perpendicular to a curve at position "
        "0..1 or a point. Default offset.",
        {"offset", "angle", "midplane", "three_points", "through", "tangent", "normal"}));
    params.push_back(textParam("references", !edit, "What it's defined from, separated by ';'.", {}));
    params.push_back(
        lengthParam("distance", false, "offset: along the reference's normal (negative: the other side)."));
    params.push_back(numberParam("angle", false, "Degrees (angle, tangent)."));
    params.push_back(numberParam("position", false, "normal: 0 (start) to 1 (end) along the curve."));
    params.push_back(boolParam("flip", false, "Reverse the normal."));
    params.push_back(
        lengthParam("size", false, "Half-width as drawn (default: fits what it's defined from)."));
    if (!edit) {
        params.push_back(textParam("name", false, "Plane name (default PlaneN).", {}));
    }
    return params;
}

std::vector<ParamSpec> sectionParams(bool edit)
{
    std::vector<ParamSpec> params;
    if (edit) {
        params.push_back(objectParam("section", true, "e.g. \"Section1\".", "object"));
    }
    params.push_back(textParam("references", !edit,
                               "The plane or flat face to cut along, e.g. \"XZ\", \"Plane1\" or "
                               "\"Body1/Extrude1.end\".",
                               {}));
    params.push_back(lengthParam("distance", false,
                                 "Moves the cut along the reference's normal (negative: the other way)."));
    params.push_back(
        numberParam("tilt", false, "Degrees the cut leans about the reference plane's X direction."));
    params.push_back(
        numberParam("turn", false, "Degrees the cut leans about the reference plane's Y direction."));
    params.push_back(boolParam("flip", false, "Cut away the other side."));
    if (!edit) {
        params.push_back(textParam("name", false, "Section name (default SectionN).", {}));
    }
    return params;
}

void registerAddPlane(CommandRegistry& registry)
{
    registry.add(
        "add_plane",
        "Add a reference plane defined from existing geometry; it follows that geometry when it moves, "
        "and sketches on it follow the plane. References: origin planes XY/XZ/YZ, axes X/Y/Z, Origin, "
        "PlaneN, SketchN/Line3, SketchN/Point2, SketchN/Line3.start, BodyN/<face, edge or vertex name "
        "from get_body>.",
        makeAddPlaneCommand, planeParams(false));
}

void registerEditPlane(CommandRegistry& registry)
{
    registry.add("edit_plane", "Change a reference plane's definition (only the arguments given change).",
                 makeEditPlaneCommand, planeParams(true));
}

void registerAddSection(CommandRegistry& registry)
{
    registry.add("add_section",
                 "Add a section analysis: the view cut open along a plane (the side its normal points to cut "
                 "away), the cut faces capped and hatched. It changes nothing in the model; hide it with "
                 "set_visibility to see the whole part.",
                 makeAddSectionCommand, sectionParams(false));
}

void registerEditSection(CommandRegistry& registry)
{
    registry.add("edit_section", "Change a section analysis (only the arguments given change).",
                 makeEditSectionCommand, sectionParams(true));
}

}  // namespace cad
