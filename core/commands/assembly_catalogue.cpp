// The descriptions and parameter lists of the assembly commands.
#include "core/commands/assembly_catalogue.h"

#include "core/modelling_commands/assembly_command.h"

namespace cad {
namespace {

const std::vector<std::string> kConnectionTypes = {"fixed",       "hinge",  "slider",
                                                   "cylindrical", "planar", "ball"};

}  // namespace

void appendPlacementParams(std::vector<ParamSpec>& params)
{
    params.push_back(lengthParam("x", false, "Move along X (default 0)."));
    params.push_back(lengthParam("y", false, ""));
    params.push_back(lengthParam("z", false, ""));
    params.push_back(modelRefParam(
        "axis", false,
        "Turn about: X, Y, Z (through the instance's origin) or a line (\"Body1/Edge(...)\")."));
    params.push_back(angleParam("angle", false, "Degrees to turn about the axis."));
}

std::vector<ParamSpec> connectionValueParams()
{
    return {
        lengthParam("offset", false, "Gap between the two frames along the axis."),
        angleParam("angle", false, "Turn (fixed, hinge, cylindrical, planar, ball)."),
        lengthParam("slide", false, "Slide along the axis (slider, cylindrical)."),
        lengthParam("u", false, "Across the plane (planar)."),
        lengthParam("v", false, "(planar)"),
        angleParam("tilt", false, "Tilt (ball)."),
        boolParam("flip", false, "Turn the moved part over (flat faces meet face to face by default)."),
    };
}

std::vector<ParamSpec> addConnectionParams(const std::vector<ParamSpec>& values)
{
    std::vector<ParamSpec> params{
        textParam("type", false, "Default fixed.", kConnectionTypes),
        modelRefParam("first", true, "On the instance it holds to."),
        modelRefParam("second", true, "On the instance it moves."),
    };
    params.insert(params.end(), values.begin(), values.end());
    params.push_back(textParam("name", false, "Default ConnectionN.", {}));
    return params;
}

std::vector<ParamSpec> editConnectionParams(const std::vector<ParamSpec>& values)
{
    std::vector<ParamSpec> params{
        objectParam("connection", true, "e.g. \"Connection1\".", "object"),
        textParam("type", false, "", kConnectionTypes),
        modelRefParam("first", false, ""),
        modelRefParam("second", false, ""),
    };
    params.insert(params.end(), values.begin(), values.end());
    return params;
}

void registerMakeComponent(CommandRegistry& registry)
{
    registry.add(
        "make_component",
        "Make a component (a part) from bodies: they, their features, and the sketches and planes only "
        "they use become its definition, and its first instance is placed where they are. Copies are "
        "more instances of it.",
        makeMakeComponentCommand,
        {textParam("bodies", true, "Bodies, separated by ';', e.g. \"Body1; Body2\".", {}),
         textParam("name", false, "The component's name.", {})});
}

void registerAddInstance(CommandRegistry& registry)
{
    std::vector<ParamSpec> params{objectParam("component", true, "e.g. \"Component1\".", "object")};
    appendPlacementParams(params);
    registry.add("add_instance",
                 "Place another copy (instance) of a component, moved and turned from where it was modeled.",
                 makeAddInstanceCommand, std::move(params));
}

void registerMoveInstance(CommandRegistry& registry)
{
    std::vector<ParamSpec> params{objectParam("instance", true, "e.g. \"Component1:2\".", "object")};
    appendPlacementParams(params);
    registry.add(
        "move_instance",
        "Move an instance by x, y, z, then turn it about an axis. (A connection that holds it wins.)",
        makeMoveInstanceCommand, std::move(params));
}

void registerGroundInstance(CommandRegistry& registry)
{
    registry.add("ground_instance", "Fix an instance where it is: connections never move it.",
                 makeGroundInstanceCommand,
                 {objectParam("instance", true, "e.g. \"Component1:1\".", "object"),
                  boolParam("grounded", false, "Default true; false releases it.")});
}

void registerEditComponent(CommandRegistry& registry)
{
    registry.add(
        "edit_component",
        "Edit a component: sketches, features and bodies made meanwhile become part of it. Empty: back "
        "to the top level.",
        makeEditComponentCommand,
        {textParam("component", false, "e.g. \"Component1\" (empty to stop).", {})});
}

void registerAddConnection(CommandRegistry& registry)
{
    registry.add(
        "add_connection",
        "Hold one instance to another (our name for a joint or mate). first and second are references on two "
        "instances, e.g. \"Component1:1/Body1/Extrude1.end\" and \"Component2:1/Body2/Extrude2.start\": a "
        "flat "
        "face gives its center and normal, a round face or edge its axis, a straight edge its line, a point "
        "its "
        "position. The second instance moves so its frame meets the first's; the type says what may still "
        "move.",
        makeAddConnectionCommand, addConnectionParams(connectionValueParams()));
}

void registerEditConnection(CommandRegistry& registry)
{
    registry.add(
        "edit_connection",
        "Change a connection: its type, references or values (e.g. a hinge's angle to swing the part).",
        makeEditConnectionCommand, editConnectionParams(connectionValueParams()));
}

}  // namespace cad
