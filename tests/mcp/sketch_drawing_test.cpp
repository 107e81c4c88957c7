// End to end: an MCP client draws a small profile with tools/call lines through the request
// handler and the test host, then undoes and redoes one call and reads the sketch back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/sketch_object.h"
#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

using SketchDrawing = HandlerFixture;

TEST_F(SketchDrawing, ToolCallsDrawAProfileOneUndoStepEach)
{
    struct Step {
        const char* line;
        const char* reply;
        bool isError;
    };
    const Step steps[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_sketch","arguments":{"plane":"XY"}}})",
         "Created Sketch1.", false},
        {R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"add_rectangle","arguments":)"
         R"({"sketch":"sketch1","x1":0,"y1":0,"x2":"60 mm","y2":"4 cm"}}})",
         "Added Rectangle1 to Sketch1.", false},
        {R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"add_circle","arguments":)"
         R"({"sketch":"Sketch1","cx":30,"cy":20,"diameter":12.5}}})",
         "Added Circle1 to Sketch1.", false},
        {R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"add_slot","arguments":)"
         R"({"sketch":"Sketch1","x1":10,"y1":8,"x2":50,"y2":8,"width":4}}})",
         "Added Slot1 to Sketch1.", false},
        {R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"add_line","arguments":)"
         R"({"sketch":"Sketch1","y1":0,"x2":1,"y2":1}}})",
         "add_line: missing length argument 'x1'.", true},
        {R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"add_arc","arguments":)"
         R"({"sketch":"Sketch1","x1":0,"y1":0,"x2":1,"y2":1,"x3":2,"y3":2}}})",
         "add_arc: the three points are in a line; they don't define an arc.", true},
        {R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"add_spline","arguments":)"
         R"({"sketch":"Sketch1","points":"5,35; 30,38.5; 55,35","construction":true}}})",
         "Added Spline1 to Sketch1.", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        const Json reply = send(step.line);
        ASSERT_TRUE(reply.contains("result")) << reply.dump();
        EXPECT_EQ(text(reply["result"]), step.reply);
        EXPECT_EQ(isError(reply["result"]), step.isError);
    }
    // Five successful calls, five undo steps; the failed ones left no trace.
    EXPECT_EQ(host.commandStack().undoSteps().size(), 5u);

    const auto* sketch = host.document().findAs<SketchObject>("Sketch1");
    ASSERT_NE(sketch, nullptr);
    std::vector<std::string> names;
    for (const sketch::Entity& entity : sketch->entities()) {
        names.push_back(entity.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Rectangle1", "Circle1", "Slot1", "Spline1"}));
    const auto& rectangle = std::get<sketch::Rectangle>(sketch->entities()[0].geometry);
    EXPECT_EQ(rectangle.width, 60.0);
    EXPECT_EQ(rectangle.height, 40.0);
    EXPECT_EQ(std::get<sketch::Circle>(sketch->entities()[1].geometry).radius, 6.25);
    EXPECT_TRUE(sketch->entities()[3].construction);

    // Undo takes the spline out; redo brings back the same entity, and the next slot is Slot2.
    const std::string before = text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_EQ(text(call("undo")), "Undid add_spline.");
    EXPECT_EQ(sketch->entities().size(), 3u);
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})), before);
    EXPECT_EQ(
        text(call("add_slot",
                  {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 30}, {"x2", 50}, {"y2", 30}, {"width", 4}})),
        "Added Slot2 to Sketch1.");
}

}  // namespace
}  // namespace cad::test
