// End to end: an MCP client splits a body and makes its other piece a body, cuts a pin from a
// block with a clearance, deletes the face of a hole, mirrors a body and starts one from B-rep
// text; every refusal leaves the document as it was, and undo and redo give the volumes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools.hxx>

#include "core/commands/command_stack.h"
#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

const double kPi = std::numbers::pi;

class BodyOperations : public HandlerFixture {
protected:
    Json inspect() { return Json::parse(text(call("test_inspect_document"))); }

    Json body(const std::string& name)
    {
        const Json report = inspect();
        for (const Json& object : report["objects"]) {
            if (object["name"] == name && object["type"] == "Body") return object;
        }
        return nullptr;
    }

    double volume(const std::string& name)
    {
        const Json report = body(name);
        EXPECT_FALSE(report.is_null()) << name;
        if (report.is_null()) return -1.0;
        EXPECT_TRUE(report["valid"].get<bool>()) << name;
        return report["volume"].get<double>();
    }

    bool hasFace(const std::string& bodyName, const std::string& face)
    {
        const std::vector<std::string> faces = body(bodyName)["faces"].get<std::vector<std::string>>();
        return std::find(faces.begin(), faces.end(), face) != faces.end();
    }

    /// A refusal with this message that changes nothing.
    void expectRefused(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const Json before = inspect();
        const Json reply = call(tool, arguments);
        EXPECT_TRUE(isError(reply));
        EXPECT_EQ(text(reply), message);
        EXPECT_EQ(inspect(), before);
    }

    /// Undo then redo of the last call, with the volume of `name` before and after it.
    void expectUndoRedo(const std::string& name, double before, double after)
    {
        call("undo");
        if (before < 0.0) {
            EXPECT_TRUE(body(name).is_null());
        } else {
            EXPECT_NEAR(volume(name), before, 1e-6 * before);
        }
        call("redo");
        EXPECT_NEAR(volume(name), after, 1e-6 * after);
    }

    void box(double w, double d, double h, double x, double y, double z)
    {
        const Json reply =
            call("create_box", {{"width", w}, {"depth", d}, {"height", h}, {"x", x}, {"y", y}, {"z", z}});
        ASSERT_FALSE(isError(reply)) << text(reply);
    }
};

TEST_F(BodyOperations, SplitKeepsAPieceAndAnotherPieceBecomesABody)
{
    box(10, 10, 20, 0, 0, -5);
    EXPECT_EQ(text(call("split_body", {{"target", "Box1"}, {"tool", "XY"}})), "Added Split1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 1500.0, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Split1.split"));
    expectUndoRedo("Box1", 2000.0, 1500.0);

    EXPECT_EQ(text(call("edit_split_body", {{"feature", "Split1"}, {"keep", "5,5,-3"}})), "Changed Split1.");
    EXPECT_NEAR(volume("Box1"), 500.0, 1e-6);
    expectUndoRedo("Box1", 1500.0, 500.0);

    EXPECT_EQ(text(call("split_piece", {{"source", "Split1"}, {"source_body", "Box1"}, {"at", "5,5,10"}})),
              "Created Body1 with Piece1.");
    EXPECT_NEAR(volume("Body1"), 1500.0, 1e-6);
    EXPECT_TRUE(hasFace("Body1", "Split1.split"));
    expectUndoRedo("Body1", -1.0, 1500.0);

    box(10, 10, 10, 0, 0, 100);
    expectRefused("split_body", {{"target", "Box1"}, {"tool", "Box2/Box2.top"}},
                  "Split2: The tool doesn't cut the body in two.");
    box(10, 10, 10, 5, 0, 100);
    ASSERT_EQ(text(call("combine", {{"target", "Box2"}, {"tools", "Box3"}})), "Added Combine1 to Box2.");
    expectRefused("split_piece", {{"source", "Combine1"}, {"source_body", "Box2"}},
                  "Piece2: There's no split named 'Combine1'.");
}

TEST_F(BodyOperations, CombineCutsAPinWithAClearance)
{
    box(20, 20, 10, -10, -10, 0);
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 4}});
    ASSERT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 10}})),
              "Created Body1 with Extrude1.");

    EXPECT_EQ(text(call("combine",
                        {{"target", "Box1"}, {"tools", "Body1"}, {"operation", "cut"}, {"clearance", 0.1}})),
              "Added Combine1 to Box1.");
    const double cut = 4000.0 - 44.1 * kPi;
    EXPECT_NEAR(volume("Box1"), cut, 1e-3);
    EXPECT_NEAR(cut, 3861.456, 1e-3);
    expectUndoRedo("Box1", 4000.0, cut);

    expectRefused("combine", {{"target", "Box1"}, {"tools", "Body9"}, {"operation", "cut"}},
                  "Combine2: There's no body named 'Body9'.");
    expectRefused("combine", {{"target", "Box1"}, {"tools", ";;"}},
                  "Combine2: Pick the bodies to combine with this one.");
    expectRefused("combine", {{"target", "Box1"}, {"tools", "Box1"}},
                  "Combine2: A body can't be combined with itself.");
}

// A tool made from the combine's own body (a mirror of it, a mirror of that mirror, a body that
// took it in as a tool of its own) would change with every combination it takes part in, so the
// document never settled and undo gave back another state. Such a tool is refused, on create and
// on edit; a tool that only sits on a sketch drawn on the body's face is not made from it.
TEST_F(BodyOperations, CombineRefusesAToolMadeFromItsOwnBody)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, Json>> setup;  // after Box1 and Box2, far apart
        Json combine;
        const char* refusal;  // empty: the combine goes through
    };
    const Json mirror = {{"source", "Box1"}, {"plane", "YZ"}};
    const std::vector<Case> cases = {
        {"a mirror of it",
         {{"mirror_body", mirror}},
         {{"target", "Box1"}, {"tools", "Body1"}},
         "Combine1: 'Body1' is made from this body, so it can't be combined with it."},
        {"a shelled mirror of it",
         {{"mirror_body", mirror},
          {"shell", {{"body", "Body1"}, {"faces", "Mirror1.Box1.left"}, {"thickness", 0.25}}}},
         {{"target", "Box1"}, {"tools", "Body1"}},
         "Combine1: 'Body1' is made from this body, so it can't be combined with it."},
        {"a mirror of its mirror",
         {{"mirror_body", mirror}, {"mirror_body", {{"source", "Body1"}, {"plane", "XZ"}}}},
         {{"target", "Box1"}, {"tools", "Body2"}},
         "Combine1: 'Body2' is made from this body, so it can't be combined with it."},
        {"a body that took it in, second of two tools",
         {{"combine", {{"target", "Box2"}, {"tools", "Box1"}, {"keep", true}}}},
         {{"target", "Box1"}, {"tools", "Body9x; Box2"}},
         "Combine2: There's no body named 'Body9x'."},
        {"a body that took it in",
         {{"combine", {{"target", "Box2"}, {"tools", "Box1"}, {"keep", true}}}},
         {{"target", "Box1"}, {"tools", "Box2"}},
         "Combine2: 'Box2' is made from this body, so it can't be combined with it."},
        {"a body on a sketch on its face",
         {{"create_sketch", {{"on", "Box1/Box1.top"}}},
          {"add_rectangle", {{"sketch", "Sketch1"}, {"x1", 1}, {"y1", 1}, {"x2", 4}, {"y2", 3}}},
          {"extrude", {{"sketch", "Sketch1"}, {"distance", 2}}}},
         {{"target", "Box1"}, {"tools", "Body1"}},
         ""},
        {"a body that does not read it", {}, {{"target", "Box1"}, {"tools", "Box2"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestMcpHost caseHost;
        mcp::RequestHandler caseHandler{caseHost, "1.2.3"};
        addTestTools(caseHandler, caseHost);
        const auto run = [&](const char* tool, const Json& arguments) {
            const Json message = {{"jsonrpc", "2.0"},
                                  {"id", 1},
                                  {"method", "tools/call"},
                                  {"params", {{"name", tool}, {"arguments", arguments}}}};
            return parseReplyLine(caseHandler.handleLine(mcp::Line{message.dump()}))["result"];
        };
        const auto ok = [&](const char* tool, const Json& arguments) {
            const Json reply = run(tool, arguments);
            ASSERT_FALSE(isError(reply)) << tool << ": " << text(reply);
        };
        ok("create_box", {{"width", 10}, {"depth", 8}, {"height", 4}, {"x", 5}, {"y", 0}, {"z", 0}});
        ok("create_box", {{"width", 6}, {"depth", 6}, {"height", 6}, {"x", 8}, {"y", 2}, {"z", 2}});
        for (const auto& [tool, arguments] : c.setup) ok(tool, arguments);
        const Document& document = caseHost.document();
        CommandStack& stack = caseHost.commandStack();
        const DocumentSnapshot before = takeSnapshot(document);
        const std::size_t steps = stack.undoSteps().size();

        const Json reply = run("combine", c.combine);
        if (*c.refusal != '\0') {
            EXPECT_TRUE(isError(reply));
            EXPECT_EQ(text(reply), c.refusal);
            EXPECT_EQ(stack.undoSteps().size(), steps);
            EXPECT_TRUE(sameState(before, takeSnapshot(document)));
            continue;
        }
        ASSERT_FALSE(isError(reply)) << text(reply);
        const DocumentSnapshot after = takeSnapshot(document);
        EXPECT_FALSE(sameState(before, after));
        // A later step undone gives back the combined state, and the combine undoes and redoes.
        ok("set_parameter", {{"name", "w"}, {"expression", "3"}});
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(sameState(after, takeSnapshot(document)));
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(sameState(before, takeSnapshot(document)));
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(sameState(after, takeSnapshot(document)));

        // Changing its tools to a mirror of its own body is refused too.
        Json named = mirror;
        named["body"] = "Mirrored";
        ok("mirror_body", named);
        const DocumentSnapshot mirrored = takeSnapshot(document);
        const Json edit = run("edit_combine", {{"feature", "Combine1"}, {"tools", "Mirrored"}});
        EXPECT_TRUE(isError(edit));
        EXPECT_EQ(text(edit),
                  "Combine1: 'Mirrored' is made from this body, so it can't be combined with it.");
        EXPECT_TRUE(sameState(mirrored, takeSnapshot(document)));
    }
}

// The same loop from the other side: a mirror joined to, cut from or intersected with a body that
// its source is made from. A mirror of the body itself joined to it reads the body as built so far
// and goes through.
TEST_F(BodyOperations, AMirrorOfABodyMadeFromItsTargetIsRefused)
{
    box(10, 8, 4, 5, 0, 0);
    box(6, 6, 6, 8, 2, 2);
    ASSERT_EQ(text(call("combine", {{"target", "Box1"}, {"tools", "Box2"}, {"keep", true}})),
              "Added Combine1 to Box1.");
    const Document& document = host.document();
    CommandStack& stack = host.commandStack();
    const DocumentSnapshot before = takeSnapshot(document);
    for (const char* operation : {"join", "cut", "intersect"}) {
        SCOPED_TRACE(operation);
        const Json reply =
            call("mirror_body",
                 {{"source", "Box1"}, {"plane", "YZ"}, {"operation", operation}, {"target", "Box2"}});
        EXPECT_TRUE(isError(reply));
        EXPECT_EQ(text(reply),
                  "Mirror1: 'Box1' is made from this body, so this body can't be built from it.");
        EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    }

    ASSERT_EQ(text(call("mirror_body",
                        {{"source", "Box1"}, {"plane", "YZ"}, {"operation", "join"}, {"target", "Box1"}})),
              "Added Mirror1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 2.0 * (320.0 + 216.0 - 72.0), 1e-6);  // the union and its mirror image
    const DocumentSnapshot after = takeSnapshot(document);
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_TRUE(sameState(after, takeSnapshot(document)));
}

// Joining a two-region tool to a shelled box made the kernel raise the tolerances of the tool's
// own edges and vertices in place: the tool body grew by 1e-3 mm all round, and undo did not give
// it back.
TEST_F(BodyOperations, CombineLeavesItsToolBodyAsItWas)
{
    box(13, 7.5, 4, -3, -5, 2);
    ASSERT_FALSE(isError(call("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 0.25}})));
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 6}, {"cy", 1}, {"radius", 6.5}});
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 7}, {"y1", -9}, {"x2", 15}, {"y2", -5}});
    ASSERT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 6}})),
              "Created Body1 with Extrude1.");
    const Document& document = host.document();
    const auto toolIn = [](const DocumentSnapshot& snapshot) {
        for (const Json& object : snapshot.state["objects"]) {
            if (object.value("name", "") == "Body1") return object;
        }
        return Json();
    };
    const DocumentSnapshot before = takeSnapshot(document);
    ASSERT_FALSE(toolIn(before).is_null());

    ASSERT_EQ(text(call("combine", {{"target", "Box1"}, {"tools", "Body1"}})), "Added Combine1 to Box1.");
    const DocumentSnapshot after = takeSnapshot(document);
    EXPECT_TRUE(toolIn(after) == toolIn(before)) << "the tool body is now " << toolIn(after)["shape"]["box"];
    ASSERT_TRUE(host.commandStack().undo());
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    ASSERT_TRUE(host.commandStack().redo().ok);
    EXPECT_TRUE(sameState(after, takeSnapshot(document)));
}

TEST_F(BodyOperations, DeleteFacesClosesAHole)
{
    box(40, 40, 10, -20, -20, 0);
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 10}});
    ASSERT_EQ(text(call("extrude",
                        {{"sketch", "Sketch1"}, {"distance", 10}, {"operation", "cut"}, {"target", "Box1"}})),
              "Added Extrude1 to Box1.");
    const double holed = 16000.0 - 250.0 * kPi;
    ASSERT_NEAR(volume("Box1"), holed, 1e-6 * holed);
    ASSERT_TRUE(hasFace("Box1", "Extrude1.side.Circle1"));

    EXPECT_EQ(text(call("delete_faces", {{"target", "Box1"}, {"faces", "Box1/Extrude1.side.Circle1"}})),
              "Added DeleteFace1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 16000.0, 1e-6 * 16000.0);
    EXPECT_FALSE(hasFace("Box1", "Extrude1.side.Circle1"));
    EXPECT_TRUE(hasFace("Box1", "Box1.top"));
    expectUndoRedo("Box1", holed, 16000.0);

    expectRefused("delete_faces", {{"target", "Box1"}, {"faces", "Face999"}},
                  "DeleteFace2: The body has no face 'Face999' now.");
    expectRefused("delete_faces", {{"target", "Box1"}, {"faces", ";;"}},
                  "DeleteFace2: Pick the faces to delete.");
}

TEST_F(BodyOperations, MirrorBodyFollowsItsSource)
{
    box(10, 20, 30, 5, 0, 0);
    EXPECT_EQ(text(call("mirror_body", {{"source", "Box1"}, {"plane", "YZ"}})),
              "Created Body1 with Mirror1.");
    EXPECT_NEAR(volume("Body1"), 6000.0, 1e-6);
    const auto* mirrored = host.document().findAs<GeometryObject>("Body1");
    ASSERT_NE(mirrored, nullptr);
    const geometry::BoundingBox bounds = geometry::boundingBox(mirrored->shape().shape);
    EXPECT_NEAR(bounds.xmin, -15.0, 1e-6);
    EXPECT_NEAR(bounds.xmax, -5.0, 1e-6);
    for (const char* side : {"top", "bottom", "front", "back", "left", "right"}) {
        EXPECT_TRUE(hasFace("Body1", std::string("Mirror1.Box1.") + side)) << side;
    }
    expectUndoRedo("Body1", -1.0, 6000.0);
}

TEST_F(BodyOperations, FrozenBodyFromBrepTextAndItsRefusals)
{
    std::ostringstream out;
    BRepTools::Write(BRepPrimAPI_MakeBox(10, 20, 30).Shape(), out);
    const std::string brep = out.str();
    EXPECT_EQ(text(call("frozen_body", {{"brep", brep}})), "Created Body1 with Frozen1.");
    EXPECT_NEAR(volume("Body1"), 6000.0, 1e-6);
    for (const char* side : {"top", "bottom", "front", "back", "left", "right"}) {
        EXPECT_TRUE(hasFace("Body1", std::string("Frozen1.") + side)) << side;
    }
    expectUndoRedo("Body1", -1.0, 6000.0);

    std::string huge = brep;
    const std::size_t curves = huge.find("Curves ");
    huge.replace(curves, huge.find('\n', curves) - curves, "Curves 2000000000");
    expectRefused("frozen_body", {{"brep", "garbage"}}, "Frozen2: The frozen shape couldn't be read.");
    expectRefused("frozen_body", {{"brep", huge}}, "Frozen2: The frozen shape couldn't be read.");
    const Json reply = call("frozen_body", {{"brep", brep.substr(0, brep.size() / 2)}});
    EXPECT_TRUE(isError(reply));
    EXPECT_EQ(text(reply).rfind("Frozen2: The frozen shape couldn't be read", 0), 0u) << text(reply);
}

}  // namespace
}  // namespace cad::test
