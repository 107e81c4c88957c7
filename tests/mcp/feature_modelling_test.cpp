// End to end: an MCP client finds the revolve, sweep and loft tools in the tool list, revolves a
// rectangle into a ring, edits and undoes it, is refused clearly without any change, and sweeps
// and lofts solids, checking each body with the inspection tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

const double kPi = std::numbers::pi;

class FeatureModelling : public HandlerFixture {
protected:
    Json inspect() { return Json::parse(text(call("test_inspect_document"))); }

    Json body(const std::string& name)
    {
        const Json report = inspect();
        for (const Json& object : report["objects"]) {
            if (object["name"] == name && object["type"] == "Body") {
                return object;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> sortedFaces(const Json& body)
    {
        std::vector<std::string> faces = body["faces"].get<std::vector<std::string>>();
        std::sort(faces.begin(), faces.end());
        return faces;
    }

    static void expectVolume(const Json& body, double volume)
    {
        ASSERT_FALSE(body.is_null());
        EXPECT_NEAR(body["volume"].get<double>(), volume, 1e-6 * volume);
        EXPECT_TRUE(body["valid"].get<bool>());
    }
};

TEST_F(FeatureModelling, ToolListHoldsTheFeatureTools)
{
    const Json tools = request("tools/list")["result"]["tools"];
    std::vector<std::string> names;
    for (const Json& tool : tools) {
        names.push_back(tool["name"]);
    }
    const auto first = std::find(names.begin(), names.end(), "revolve");
    ASSERT_NE(first, names.end());
    EXPECT_EQ(
        std::vector<std::string>(first, std::min(first + 6, names.end())),
        (std::vector<std::string>{"revolve", "edit_revolve", "sweep", "edit_sweep", "loft", "edit_loft"}));
    EXPECT_LT(std::find(names.begin(), names.end(), "edit_loft"),
              std::find(names.begin(), names.end(), "split_body"));

    const auto schema = [&](const std::string& name) {
        return std::find_if(tools.begin(), tools.end(),
                            [&](const Json& tool) { return tool["name"] == name; })
            ->at("inputSchema");
    };
    const Json revolve = schema("revolve");
    std::vector<std::string> properties;
    for (const auto& [key, value] : revolve["properties"].items()) {
        properties.push_back(key);
    }
    EXPECT_EQ(properties, (std::vector<std::string>{"sketch", "axis", "angle", "symmetric", "operation",
                                                    "target", "name", "body"}));
    EXPECT_EQ(revolve["required"], (Json{"sketch", "axis"}));
    EXPECT_EQ(revolve["properties"]["operation"]["enum"], (Json{"new_body", "join", "cut", "intersect"}));
    EXPECT_EQ(revolve["properties"]["symmetric"]["type"], "boolean");

    const Json edit = schema("edit_revolve");
    properties.clear();
    for (const auto& [key, value] : edit["properties"].items()) {
        properties.push_back(key);
    }
    EXPECT_EQ(properties,
              (std::vector<std::string>{"feature", "sketch", "axis", "angle", "symmetric", "operation"}));
    EXPECT_EQ(edit["required"], (Json{"feature"}));
}

TEST_F(FeatureModelling, RevolveEditUndoAndRefusals)
{
    call("create_sketch", {{"plane", "XZ"}});
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 14}, {"y2", 6}});
    EXPECT_EQ(text(call("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}})), "Created Body1 with Revolve1.");
    Json ring = body("Body1");
    expectVolume(ring, 576 * kPi);
    const std::vector<std::string> faces = sortedFaces(ring);
    EXPECT_EQ(std::find(faces.begin(), faces.end(), "Revolve1.start"), faces.end());

    EXPECT_EQ(text(call("edit_revolve", {{"feature", "Revolve1"}, {"angle", 90}})), "Changed Revolve1.");
    expectVolume(body("Body1"), 144 * kPi);

    // Each refusal is an error result that leaves the document as it was and uses up no name.
    const Json before = inspect();
    const struct {
        const char* tool;
        Json arguments;
        const char* message;
    } refusals[] = {
        {"edit_revolve", {{"feature", "Revolve1"}, {"angle", 0}}, "Revolve1: The angle must not be zero."},
        {"revolve",
         {{"sketch", "Sketch1"}, {"axis", "Z"}, {"operation", "cut"}},
         "Give the target body (it isn't clear which body this changes)."},
        {"revolve",
         {{"sketch", "Sketch1"}, {"axis", "Z"}, {"symmetric", 1}},
         "revolve: 'symmetric' must be true or false."},
        {"revolve", {{"sketch", "Sketch1"}}, "revolve: missing 'axis'."},
        {"revolve",
         {{"sketch", "Sketch1"}, {"axis", "Z"}, {"name", "revolve1"}},
         "An object named 'revolve1' already exists."},
        {"edit_sweep", {{"feature", "Revolve1"}}, "No Sweep feature named 'Revolve1'."},
        {"revolve",
         {{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", 0}},
         "Revolve2: The angle must not be zero."},
    };
    for (const auto& refusal : refusals) {
        const Json result = call(refusal.tool, refusal.arguments);
        EXPECT_TRUE(isError(result)) << refusal.tool;
        EXPECT_EQ(text(result), refusal.message);
        EXPECT_EQ(inspect(), before) << refusal.tool;
    }

    // Undo of the edit, then of the create; redo brings back the same objects with their ids.
    Document& document = host.document();
    const ObjectId bodyId = document.findAs<GeometryObject>("Body1")->id();
    const ObjectId featureId = document.findAs<ParamFeature>("Revolve1")->id();
    EXPECT_EQ(text(call("undo")), "Undid edit_revolve.");
    expectVolume(body("Body1"), 576 * kPi);
    EXPECT_EQ(text(call("undo")), "Undid revolve.");
    EXPECT_TRUE(body("Body1").is_null());
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(body("Body1"), ring);
    EXPECT_EQ(document.findAs<GeometryObject>("Body1")->id(), bodyId);
    EXPECT_EQ(document.findAs<ParamFeature>("Revolve1")->id(), featureId);

    EXPECT_EQ(text(call("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}, {"angle", -45}})),
              "Created Body2 with Revolve2.");
}

TEST_F(FeatureModelling, SweepAndLoft)
{
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 4}});
    call("create_sketch", {{"plane", "XZ"}});
    call("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 50}});
    EXPECT_EQ(text(call("sweep", {{"sketch", "Sketch1"}, {"path", "Sketch2/Line1"}})),
              "Created Body1 with Sweep1.");
    const Json swept = body("Body1");
    expectVolume(swept, 200 * kPi);
    EXPECT_EQ(sortedFaces(swept),
              (std::vector<std::string>{"Sweep1.end", "Sweep1.side.Circle1", "Sweep1.start"}));

    call("create_sketch", {{"plane", "XY"}});
    call("add_rectangle", {{"sketch", "Sketch3"}, {"x1", -5}, {"y1", -5}, {"x2", 5}, {"y2", 5}});
    call("create_sketch", {{"origin_x", 0},
                           {"origin_y", 0},
                           {"origin_z", 10},
                           {"normal_x", 0},
                           {"normal_y", 0},
                           {"normal_z", 1}});
    call("add_rectangle", {{"sketch", "Sketch4"}, {"x1", -2.5}, {"y1", -2.5}, {"x2", 2.5}, {"y2", 2.5}});
    EXPECT_EQ(text(call("loft", {{"sections", "Sketch3; Sketch4"}, {"ruled", true}})),
              "Created Body2 with Loft1.");
    expectVolume(body("Body2"), 1750.0 / 3.0);
    EXPECT_NEAR(body("Body2")["volume"].get<double>(), 583.333, 1e-3);
}

}  // namespace
}  // namespace cad::test
