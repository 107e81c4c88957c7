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

#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"
#include "tests/mcp/handler_fixture.h"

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
