// End to end: an MCP client draws a plate with a hole and extrudes it with tools/call lines through
// the request handler and the test host, then checks the body with the inspection tool, undoes
// and redoes the extrusion, and cuts a box-shaped pocket.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

using SolidModelling = HandlerFixture;

/// The report of one body from test_inspect_document, or null when there is none of that name.
Json bodyReport(const Json& document, const std::string& name)
{
    for (const Json& object : document["objects"]) {
        if (object["name"] == name && object["type"] == "Body") {
            return object;
        }
    }
    return nullptr;
}

TEST_F(SolidModelling, ExtrudesARegionWithAHole)
{
    const struct {
        const char* line;
        const char* reply;
        bool isError;
    } steps[] = {
        {R"j({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_sketch","arguments":{"plane":"XY"}}})j",
         "Created Sketch1.", false},
        {R"j({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"add_rectangle","arguments":)j"
         R"j({"sketch":"Sketch1","x1":0,"y1":0,"x2":40,"y2":"2 cm"}}})j",
         "Added Rectangle1 to Sketch1.", false},
        {R"j({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"add_circle","arguments":)j"
         R"j({"sketch":"Sketch1","cx":20,"cy":10,"diameter":10}}})j",
         "Added Circle1 to Sketch1.", false},
        {R"j({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"extrude","arguments":)j"
         R"j({"sketch":"Sketch1/Region(Rectangle1.bottom+Rectangle1.left+Rectangle1.right+Rectangle1.top)",)j"
         R"j("distance":"5 mm","operation":"sideways"}}})j",
         "extrude: 'operation' must be \"new_body\", \"join\" or \"cut\".", true},
        {R"j({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"extrude","arguments":)j"
         R"j({"sketch":"Sketch1/Region(Rectangle1.bottom+Rectangle1.left+Rectangle1.right+Rectangle1.top)",)j"
         R"j("distance":"5 mm"}}})j",
         "Created Body1 with Extrude1.", false},
        {R"j({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"extrude","arguments":)j"
         R"j({"sketch":"Sketch1","distance":1e300}}})j",
         nullptr, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        const Json reply = send(step.line);
        ASSERT_TRUE(reply.contains("result")) << reply.dump();
        if (step.reply != nullptr) {
            EXPECT_EQ(text(reply["result"]), step.reply);
        }
        EXPECT_EQ(isError(reply["result"]), step.isError);
    }
    EXPECT_EQ(host.commandStack().undoSteps().size(), 4u);

    const double plate = 4000.0 - 125.0 * std::numbers::pi;
    const auto inspect = [&] { return Json::parse(text(call("test_inspect_document"))); };
    Json body = bodyReport(inspect(), "Body1");
    ASSERT_FALSE(body.is_null());
    EXPECT_NEAR(body["volume"].get<double>(), plate, 1e-6 * plate);
    EXPECT_TRUE(body["valid"].get<bool>());
    EXPECT_NE(std::find(body["faces"].begin(), body["faces"].end(), "Extrude1.end"), body["faces"].end());

    EXPECT_EQ(text(call("undo")), "Undid extrude.");
    EXPECT_TRUE(bodyReport(inspect(), "Body1").is_null());
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(bodyReport(inspect(), "Body1"), body);

    // A 6 x 12 pocket drawn on XY and cut up through the plate from below.
    call("create_sketch", {{"plane", "XY"}});
    call("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 2}, {"y1", 4}, {"x2", 8}, {"y2", 16}});
    EXPECT_EQ(text(call("extrude",
                        {{"sketch", "Sketch2"}, {"distance", 7}, {"operation", "cut"}, {"target", "body1"}})),
              "Added Extrude2 to Body1.");
    body = bodyReport(inspect(), "Body1");
    EXPECT_NEAR(body["volume"].get<double>(), plate - 360.0, 1e-6 * plate);
    EXPECT_TRUE(body["valid"].get<bool>());
}

}  // namespace
}  // namespace cad::test
