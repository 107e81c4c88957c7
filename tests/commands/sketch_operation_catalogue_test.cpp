// Catalogue entries of the sketch operation commands: their parameter lists in order, and each
// entry's factory making a command of its own operation.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"
#include "core/sketch_commands/place_footprint_command.h"
#include "core/sketch_commands/sketch_operation_command.h"

namespace cad {
namespace {

TEST(SketchOperationCatalogue, EntriesAndTheirParameters)
{
    const CommandRegistry registry = registerCoreCommands();
    struct Case {
        const char* command;
        std::vector<ParamSpec> params;
        SketchOperation operation;
        CommandRecord valid;
    };
    const auto record = [](const char* name, std::vector<CommandRecord::Argument> arguments) {
        CommandRecord r(name);
        r.arguments = std::move(arguments);
        return r;
    };
    const Case cases[] = {
        {"trim",
         {sketchParam(), textParam("entity", true, "The curve, e.g. \"Line2\".", {}),
          lengthParam("x", true, "A point on the piece to remove."), lengthParam("y", true, "")},
         SketchOperation::Trim,
         record("trim", {{"sketch", "S"}, {"entity", "L"}, {"x", 1.0}, {"y", 2.0}})},
        {"extend",
         {sketchParam(), textParam("entity", true, "The line or arc.", {}),
          lengthParam("x", true, "Near the end to extend."), lengthParam("y", true, "")},
         SketchOperation::Extend,
         record("extend", {{"sketch", "S"}, {"entity", "L"}, {"x", 1.0}, {"y", 2.0}})},
        {"offset",
         {sketchParam(), textParam("entities", true, "Separated by ';', e.g. \"Line1; Circle2\".", {}),
          lengthParam("distance", true, ""), lengthParam("x", false, "A point on the side to offset toward."),
          lengthParam("y", false, "")},
         SketchOperation::Offset,
         record("offset", {{"sketch", "S"}, {"entities", "L"}, {"distance", 1.0}})},
        {"mirror",
         {sketchParam(), textParam("entities", true, "Separated by ';'.", {}),
          sketchRefParam("line", true,
                         "The mirror line: \"Line3\", \"Rectangle1.left\", \"XAxis\" or \"YAxis\".")},
         SketchOperation::Mirror,
         record("mirror", {{"sketch", "S"}, {"entities", "L"}, {"line", "YAxis"}})},
        {"text_to_outlines",
         {sketchParam(), textParam("entity", true, "The text, e.g. \"Text1\".", {})},
         SketchOperation::TextToOutlines,
         record("text_to_outlines", {{"sketch", "S"}, {"entity", "T"}})},
        {"group",
         {sketchParam(), textParam("entities", true, "Separated by ';'.", {})},
         SketchOperation::Group,
         record("group", {{"sketch", "S"}, {"entities", "L"}})},
        {"ungroup",
         {sketchParam(), textParam("entities", true, "Separated by ';' (one member is enough).", {})},
         SketchOperation::Ungroup,
         record("ungroup", {{"sketch", "S"}, {"entities", "L"}})},
        {"move_entities",
         {sketchParam(), textParam("entities", true, "Separated by ';'.", {}),
          lengthParam("x", true, "How far along the sketch's x."), lengthParam("y", true, "")},
         SketchOperation::MoveEntities,
         record("move_entities", {{"sketch", "S"}, {"entities", "L"}, {"x", 1.0}, {"y", 2.0}})},
        {"explode",
         {sketchParam(), textParam("entity", true, "e.g. \"Rectangle1\".", {})},
         SketchOperation::Explode,
         record("explode", {{"sketch", "S"}, {"entity", "L"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const CommandRegistry::Entry* entry = registry.find(c.command);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->params, c.params);
        Result<std::unique_ptr<Command>> made = entry->factory(c.valid);
        ASSERT_TRUE(made.ok()) << made.error();
        const auto* command = dynamic_cast<const SketchOperationCommand*>(made->get());
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->operation(), c.operation);
        EXPECT_EQ(command->record(), c.valid);
    }
    EXPECT_EQ(
        registry.find("trim")->description,
        "Trim a line, circle or arc: removes the piece around (x, y) between its nearest crossings with "
        "other "
        "curves (all of it if nothing crosses). A circle becomes an arc; a middle piece splits the curve. "
        "Rectangle, polygon and slot sides can be trimmed (the shape is broken into lines first). Trimmed "
        "ends "
        "stay on the curves that cut them.");
    EXPECT_EQ(
        registry.find("offset")->description,
        "Offset curves: copies at a distance, toward (x, y) if given, else outward for closed shapes and "
        "left of a line's direction (negative distance: the other way). Lines stay parallel at a "
        "dimensioned distance; circles, arcs, polygons and slots stay centred on the originals.");
    EXPECT_EQ(registry.find("mirror")->description,
              "Mirror entities across a line or axis; the copies stay symmetric with the originals.");
    EXPECT_EQ(registry.find("text_to_outlines")->description,
              "Convert sketch text to outlines (as Illustrator does): its glyph contours become lines and "
              "splines to edit, trim, cut or engrave. The text itself goes.");
    EXPECT_EQ(registry.find("group")->description,
              "Group sketch entities: they select and move together (an imported drawing arrives grouped).");
    EXPECT_EQ(registry.find("ungroup")->description, "Take apart the groups these sketch entities are in.");
    EXPECT_EQ(registry.find("explode")->description,
              "Break a rectangle, polygon or slot into separate lines and arcs (joined and constrained like "
              "before).");
}

TEST(SketchOperationCatalogue, PlaceFootprintEntry)
{
    const CommandRegistry registry = registerCoreCommands();
    const CommandRegistry::Entry* entry = registry.find("place_footprint");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(
        entry->description,
        "Place a saved footprint (sketch geometry with its dimensions, e.g. a switch's mounting holes) in a "
        "sketch: its reference point goes at (x, y), turned by angle. A construction anchor point marks the "
        "reference point; dimension it to position the copy. See list_footprints / save_footprint.");
    EXPECT_EQ(entry->params,
              (std::vector<ParamSpec>{
                  sketchParam(), textParam("footprint", true, "Its name in the library.", {}),
                  lengthParam("x", false, "Default 0."), lengthParam("y", false, "Default 0."),
                  numberParam("angle", false, "Degrees counter-clockwise (rectangles: multiples of 90).")}));
    CommandRecord record("place_footprint");
    record.set("sketch", "S").set("footprint", "F");
    Result<std::unique_ptr<Command>> made = entry->factory(record);
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_NE(dynamic_cast<const PlaceFootprintCommand*>(made->get()), nullptr);
}

}  // namespace
}  // namespace cad
