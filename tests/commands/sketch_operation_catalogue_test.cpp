// Catalogue entries of the sketch operation commands: their parameter lists in order, and each
// entry's factory making a command of its own operation.
#include <gtest/gtest.h>

#include <vector>

#include "core/commands/core_commands.h"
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
    EXPECT_EQ(registry.find("explode")->description,
              "Break a rectangle, polygon or slot into separate lines and arcs (joined and constrained like "
              "before).");
}

}  // namespace
}  // namespace cad
