// End to end: an MCP client rounds, bevels and hollows boxes and edits those features with
// tools/call lines through the request handler and the test host, checking bodies with the
// inspection tool, and sees every refusal leave the document as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>

#include "core/document/document.h"
#include "core/document/param_feature.h"
#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

const double kPi = std::numbers::pi;

class FinishingFeatures : public ModellingFixture {
protected:
    Json inspect() { return Json::parse(text(call("test_inspect_document"))); }

    Json bodyReport(const std::string& name)
    {
        const Json report = inspect();
        for (const Json& object : report["objects"]) {
            if (object["name"] == name && object["type"] == "Body") {
                return object;
            }
        }
        return nullptr;
    }

    double volume(const std::string& body) { return bodyReport(body)["volume"].get<double>(); }

    bool hasFace(const std::string& body, const std::string& face)
    {
        const Json faces = bodyReport(body)["faces"];
        return std::find(faces.begin(), faces.end(), face) != faces.end();
    }

    /// The reply text of a tools/call line; checks whether it was an error.
    std::string reply(const std::string& tool, const Json& arguments, bool isErrorExpected)
    {
        const Json message = {{"jsonrpc", "2.0"},
                              {"id", 7},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", arguments}}}};
        const Json answer = send(message.dump());
        EXPECT_TRUE(answer.contains("result")) << answer.dump();
        EXPECT_EQ(isError(answer["result"]), isErrorExpected) << answer.dump();
        return text(answer["result"]);
    }

    void box()
    {
        EXPECT_EQ(reply("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}, false),
                  "Created Box1.");
    }
};

TEST_F(FinishingFeatures, FilletEditUndoAndRedo)
{
    box();
    EXPECT_EQ(reply("fillet",
                    {{"body", "Box1"}, {"edges", "Box1/Edge(Box1.front, Box1.right)"}, {"radius", 2}}, false),
              "Rounded 1 edge of Box1 (Fillet1).");
    const double rounded = 1000.0 - (4.0 - kPi) * 10.0;  // 991.416
    EXPECT_NEAR(volume("Box1"), rounded, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Fillet1.round(Edge(Box1.front, Box1.right))"));
    const CommandRecord& record = host.commandStack().undoSteps().back().records.front();
    EXPECT_EQ(std::get<std::string>(*record.find("edges")), "Edge(Box1.front, Box1.right)");

    // A radius the faces can't take: the rebuild's text, and the body keeps its round.
    const Json before = inspect();
    const std::string tooLarge = reply("edit_feature", {{"feature", "Fillet1"}, {"radius", 1000}}, true);
    EXPECT_EQ(tooLarge.rfind("Fillet1: ", 0), 0u) << tooLarge;
    EXPECT_EQ(inspect(), before);

    EXPECT_EQ(reply("edit_feature", {{"feature", "Fillet1"}, {"radius", 1}}, false), "Edited Fillet1.");
    EXPECT_NEAR(volume("Box1"), 1000.0 - (1.0 - kPi / 4.0) * 10.0, 1e-6);  // 997.854
    EXPECT_EQ(reply("undo", Json::object(), false), "Undid edit_feature.");
    EXPECT_NEAR(volume("Box1"), rounded, 1e-6);

    // Undo of the fillet takes it out; redo brings back the very same feature.
    const DocumentObject* feature = host.document().findAs<ParamFeature>("Fillet1");
    const ObjectId id = feature->id();
    EXPECT_EQ(reply("undo", Json::object(), false), "Undid fillet.");
    EXPECT_EQ(host.document().objectNamed("Fillet1"), nullptr);
    EXPECT_NEAR(volume("Box1"), 1000.0, 1e-6);
    EXPECT_EQ(reply("redo", Json::object(), false), "Redid fillet.");
    EXPECT_EQ(host.document().findAs<ParamFeature>("Fillet1"), feature);
    EXPECT_EQ(feature->id(), id);
    EXPECT_NEAR(volume("Box1"), rounded, 1e-6);

    // One edge of a tangent chain: only that 8 mm edge is rounded; with the chain, more goes.
    const Json oneEdge = {
        {"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.top)"}, {"radius", 1}, {"tangent_chain", false}};
    EXPECT_EQ(reply("fillet", oneEdge, false), "Rounded 1 edge of Box1 (Fillet2).");
    const double picked = rounded - (1.0 - kPi / 4.0) * 8.0;  // 989.699
    EXPECT_NEAR(volume("Box1"), picked, 1e-6);
    EXPECT_TRUE(bodyReport("Box1")["valid"].get<bool>());
    reply("undo", Json::object(), false);
    EXPECT_EQ(
        reply("fillet", {{"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.top)"}, {"radius", 1}}, false),
        "Rounded 1 edge of Box1 (Fillet3).");
    EXPECT_LT(volume("Box1"), picked - 0.1);
}

TEST_F(FinishingFeatures, Chamfer)
{
    box();
    EXPECT_EQ(reply("chamfer", {{"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.right)"}, {"distance", 2}},
                    false),
              "Beveled 1 edge of Box1 (Chamfer1).");
    EXPECT_NEAR(volume("Box1"), 980.0, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Chamfer1.bevel(Edge(Box1.front, Box1.right))"));
}

TEST_F(FinishingFeatures, ShellWithItsDirectionEdited)
{
    box();
    EXPECT_EQ(reply("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1}}, false),
              "Shelled Box1, open at 1 face (Shell1).");
    EXPECT_NEAR(volume("Box1"), 424.0, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Shell1.rim(Box1.top)"));
    EXPECT_EQ(reply("edit_feature", {{"feature", "Shell1"}, {"direction", "outside"}}, false),
              "Edited Shell1.");
    EXPECT_NEAR(volume("Box1"), 584.0, 1e-6);
    reply("undo", Json::object(), false);
    EXPECT_NEAR(volume("Box1"), 424.0, 1e-6);
    reply("redo", Json::object(), false);
    EXPECT_NEAR(volume("Box1"), 584.0, 1e-6);
}

TEST_F(FinishingFeatures, RefusalsLeaveTheDocumentAsItWas)
{
    box();
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 20}, {"y1", 0}, {"x2", 30}, {"y2", 10}}, false);
    reply("extrude", {{"sketch", "Sketch1"}, {"distance", 5}}, false);
    const std::size_t steps = host.commandStack().undoSteps().size();
    const Json edge = "Edge(Box1.front, Box1.right)";
    const struct {
        const char* tool;
        Json arguments;
        const char* message;
    } cases[] = {
        {"fillet",
         {{"body", "Box1"}, {"edges", edge}, {"radius", 0}},
         "The fillet radius must be greater than zero."},
        {"shell",
         {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1}, {"direction", "Outside"}},
         "shell: 'direction' must be \"inside\" or \"outside\"."},
        {"fillet",
         {{"body", "Box1"}, {"edges", ";; "}, {"radius", 1}},
         "fillet: missing 'edges' (names separated by ';')."},
        {"fillet",
         {{"body", "Box1"}, {"edges", "Edge99"}, {"radius", 1}},
         "Fillet1: Edge99 no longer exists: the geometry it was on has changed."},
        {"fillet",
         {{"body", "Box1"}, {"edges", edge}, {"radius", 1}, {"name", "Round/1"}},
         "fillet: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"edit_feature", {{"feature", "Extrude1"}}, "edit_feature: nothing to change."},
        {"edit_feature",
         {{"feature", "Extrude1"}, {"operation", "join"}},
         "A new-body extrude can't become a join or cut (or the reverse) yet; only join and cut can be "
         "swapped."},
        {"edit_feature",
         {{"feature", "Nope"}, {"radius", 1}},
         "No extrude, fillet or chamfer named 'Nope' exists."},
    };
    const Json before = inspect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + (" " + c.arguments.dump()));
        EXPECT_EQ(reply(c.tool, c.arguments, true), c.message);
        EXPECT_EQ(inspect(), before);
    }
    // A fillet to edit with an extent it can't have.
    reply("fillet", {{"body", "Box1"}, {"edges", edge}, {"radius", 1}}, false);
    const Json withFillet = inspect();
    EXPECT_EQ(reply("edit_feature", {{"feature", "Fillet2"}, {"extent", "symmetric"}}, true),
              "Only an extrude goes one side, two sides or symmetric.");
    EXPECT_EQ(inspect(), withFillet);
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps + 1);
}

TEST_F(FinishingFeatures, BlendsThatLeaveAnInvalidSolidAreRefused)
{
    // A 40 x 20 x 10 plate with a round pocket 1.5 mm from its front edge: a round or bevel of
    // 2.5 along that edge runs into the pocket, and the kernel calls it done all the same.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
    ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
    ok("create_sketch", {{"on", "Body1/Extrude1.end"}});
    ok("add_circle", {{"sketch", "Sketch2"}, {"cx", -15}, {"cy", -3.5}, {"radius", 5}});
    ok("extrude", {{"sketch", "Sketch2"}, {"distance", -4}, {"operation", "cut"}});
    const Json edge = "Edge(Extrude1.end, Extrude1.side.Rectangle1.bottom)";
    const std::string tooLarge =
        "The fillet couldn't be built: the radius may be too large for the faces "
        "around these edges.";
    EXPECT_EQ(refused("fillet", {{"body", "Body1"}, {"edges", edge}, {"radius", 2.5}, {"name", "Round"}}),
              "Round: " + tooLarge);
    EXPECT_EQ(
        refused("chamfer", {{"body", "Body1"}, {"edges", edge}, {"distance", 2.5}, {"name", "Bevel"}}),
        "Bevel: The chamfer couldn't be built: the distance may be too large for the faces around these "
        "edges.");
    // A round that fits, then grown past what fits.
    EXPECT_EQ(ok("fillet", {{"body", "Body1"}, {"edges", edge}, {"radius", 1}, {"name", "Round"}}),
              "Rounded 1 edge of Body1 (Round).");
    EXPECT_TRUE(bodyReport("Body1")["valid"].get<bool>());
    EXPECT_EQ(refused("edit_feature", {{"feature", "Round"}, {"radius", 2.5}}), "Round: " + tooLarge);
    EXPECT_TRUE(bodyReport("Body1")["valid"].get<bool>());
}

}  // namespace
}  // namespace cad::test
