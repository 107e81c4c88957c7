// The descriptions and parameter lists of the constraint, dimension, drag, construction-flag and
// entity-deleting commands.
#include "core/commands/constraint_catalogue.h"

#include "core/commands/core_commands.h"
#include "core/sketch_commands/add_constraint_command.h"
#include "core/sketch_commands/constraint_commands.h"
#include "core/sketch_commands/delete_sketch_entity_command.h"
#include "core/sketch_commands/move_sketch_point_command.h"
#include "core/sketch_commands/set_construction_command.h"

namespace cad {

std::vector<std::string> constraintTypeNames()
{
    return {"coincident",        "horizontal", "vertical",       "parallel", "perpendicular",
            "collinear",         "equal",      "concentric",     "midpoint", "tangent",
            "symmetric",         "fix",        "equal_distance", "distance", "horizontal_distance",
            "vertical_distance", "length",     "radius",         "diameter", "angle"};
}

void registerAddConstraint(CommandRegistry& registry)
{
    registry.add(
        "add_constraint",
        "Constrain or dimension sketch geometry. Refused when it conflicts with the sketch's constraints or "
        "is "
        "redundant. References: \"Line1\" (the line), \"Line1.start\"/\"end\", \"Circle1\" / "
        "\"Circle1.center\", "
        "\"Arc1.start\"/\"end\"/\"center\", \"Point1\", \"Rectangle1.top\"/\"bottom_left\"/..., "
        "\"Polygon1.corner0\"/\"edge0\", \"Origin\", \"XAxis\", \"YAxis\". Use get_sketch to see an entity's "
        "named points.",
        makeAddConstraintCommand,
        {
            sketchParam(),
            textParam("type", true, "Dimensions (distance ... angle) take a value.", constraintTypeNames()),
            sketchRefParam("a", true, "First reference."),
            sketchRefParam("b", false, "Second reference."),
            sketchRefParam("c", false, "Third (symmetric: the mirror line)."),
            lengthParam(
                "value", false,
                "Dimensions: a length (mm or with units), or degrees for angle; omitted = the current size."),
            lengthParam("label_x", false, "Where the value is drawn, offset from the dimension's anchor."),
            lengthParam("label_y", false, ""),
        });
}

void registerEditConstraint(CommandRegistry& registry)
{
    registry.add("edit_constraint", "Change a sketch dimension's value; the sketch re-solves.",
                 makeEditConstraintCommand,
                 {
                     sketchParam(),
                     textParam("constraint", true, "The dimension's name, e.g. \"Length1\".", {}),
                     lengthParam("value", true, "A length (mm or with units), or degrees for an angle."),
                 });
}

void registerDeleteConstraint(CommandRegistry& registry)
{
    registry.add("delete_constraint", "Remove a sketch constraint or dimension.", makeDeleteConstraintCommand,
                 {
                     sketchParam(),
                     textParam("constraint", true, "Its name, e.g. \"Coincident3\".", {}),
                 });
}

void registerMoveDimension(CommandRegistry& registry)
{
    registry.add("move_dimension", "Move where a sketch dimension's value is drawn (no geometry changes).",
                 makeMoveDimensionCommand,
                 {
                     sketchParam(),
                     textParam("constraint", true, "The dimension's name.", {}),
                     lengthParam("x", true, "Offset from the dimension's anchor."),
                     lengthParam("y", true, ""),
                 });
}

void registerMoveSketchPoint(CommandRegistry& registry)
{
    registry.add("move_sketch_point", "Drag a sketch point to a position; constrained geometry follows.",
                 makeMoveSketchPointCommand,
                 {
                     sketchParam(),
                     sketchRefParam("point", true, "e.g. \"Line2.start\"."),
                     lengthParam("x", true, ""),
                     lengthParam("y", true, ""),
                 });
}

void registerSetConstruction(CommandRegistry& registry)
{
    registry.add("set_construction", "Mark a sketch entity as construction (reference) geometry, or back.",
                 makeSetConstructionCommand,
                 {
                     sketchParam(),
                     textParam("entity", true, "e.g. \"Circle2\".", {}),
                     boolParam("construction", true, ""),
                 });
}

void registerDeleteSketchEntity(CommandRegistry& registry)
{
    registry.add("delete_sketch_entity", "Delete an entity from a sketch (and the constraints that use it).",
                 makeDeleteSketchEntityCommand,
                 {
                     sketchParam(),
                     textParam("entity", true, "e.g. \"Line3\".", {}),
                 });
}

}  // namespace cad
