// End to end: an MCP client constrains and edits a sketch with tools/call lines through the request
// handler and the test host: dimensions re-solve the sketch, refusals are errors that change
// nothing, and each call is one undo step.
#include <gtest/gtest.h>

#include <string>

#include "core/document/sketch_object.h"
#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

using SketchConstraining = HandlerFixture;

TEST_F(SketchConstraining, ToolCallsConstrainDragAndDeleteOneUndoStepEach)
{
    call("create_sketch", {{"plane", "XY"}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 1}});
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 1}, {"x2", 12}, {"y2", 9}});
    const std::size_t drawn = host.commandStack().undoSteps().size();

    struct Step {
        const char* tool;
        Json arguments;
        const char* reply;
        bool isError;
    };
    const Step steps[] = {
        {"add_constraint",
         {{"sketch", "sketch1"}, {"type", "coincident"}, {"a", "Line1.end"}, {"b", "Line2.start"}},
         "Added Coincident1 to Sketch1.",
         false},
        {"add_constraint",
         {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}},
         "Added Horizontal1 to Sketch1.",
         false},
        {"add_constraint",
         {{"sketch", "Sketch1"}, {"type", "perpendicular"}, {"a", "Line1"}, {"b", "Line2"}},
         "Added Perpendicular1 to Sketch1.",
         false},
        {"add_constraint",
         {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", "2 cm"}},
         "Added Length1 to Sketch1.",
         false},
        {"add_constraint",
         {{"sketch", "Sketch1"}, {"type", "vertical"}, {"a", "Line2"}},
         "That vertical is redundant: the sketch's other constraints already determine it.",
         true},
        {"add_constraint",
         {{"sketch", "Sketch1"}, {"type", "Length"}, {"a", "Line2"}},
         "add_constraint: unknown constraint type 'Length'.",
         true},
        {"edit_constraint",
         {{"sketch", "Sketch1"}, {"constraint", "Length1"}, {"value", 25}},
         "Changed Length1.",
         false},
        {"move_dimension",
         {{"sketch", "Sketch1"}, {"constraint", "Length1"}, {"x", 0}, {"y", -5}},
         "Moved Length1.",
         false},
        {"move_sketch_point",
         {{"sketch", "Sketch1"}, {"point", "Line2.end"}, {"x", 30}, {"y", 40}},
         "Moved Line2.end.",
         false},
        {"set_construction",
         {{"sketch", "Sketch1"}, {"entity", "Line2"}, {"construction", true}},
         "Line2 is now construction geometry.",
         false},
        {"delete_constraint",
         {{"sketch", "Sketch1"}, {"constraint", "Perpendicular1"}},
         "Deleted Perpendicular1.",
         false},
        {"delete_sketch_entity",
         {{"sketch", "Sketch1"}, {"entity", "Line1"}},
         "Deleted Line1 from Sketch1 and 3 constraint(s) on it.",
         false},
    };
    std::size_t succeeded = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tool + (" " + step.arguments.dump()));
        const Json result = call(step.tool, step.arguments);
        EXPECT_EQ(text(result), step.reply);
        EXPECT_EQ(isError(result), step.isError);
        succeeded += step.isError ? 0 : 1;
    }
    EXPECT_EQ(host.commandStack().undoSteps().size(), drawn + succeeded);

    const auto* sketch = host.document().findAs<SketchObject>("Sketch1");
    ASSERT_NE(sketch, nullptr);
    ASSERT_EQ(sketch->entities().size(), 1u);
    EXPECT_TRUE(sketch->entities()[0].construction);
    EXPECT_TRUE(sketch->constraints().empty());

    // Undoing the deletion brings back Line1 at 25 mm, horizontal, and the constraints on it.
    EXPECT_EQ(text(call("undo")), "Undid delete_sketch_entity.");
    ASSERT_EQ(sketch->entities().size(), 2u);
    const auto& line1 = std::get<sketch::Line>(sketch->entities()[0].geometry);
    EXPECT_NEAR(line1.start.Distance(line1.end), 25.0, 1e-6);
    EXPECT_NEAR(line1.start.Y(), line1.end.Y(), 1e-9);
    EXPECT_EQ(sketch->constraints().size(), 3u);
    const auto& line2 = std::get<sketch::Line>(sketch->entities()[1].geometry);
    EXPECT_NEAR(line2.end.X(), 30.0, 1e-6);
    EXPECT_NEAR(line2.end.Y(), 40.0, 1e-6);
}

}  // namespace
}  // namespace cad::test
