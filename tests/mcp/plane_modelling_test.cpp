// End to end: an MCP client adds construction planes and sections with tools/call lines through the
// request handler and the test host; a tangent plane follows the cylinder it touches when a sketch
// dimension changes, edits and undo restore definitions, and refusals change nothing.
#include <gtest/gtest.h>

#include <string>

#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using PlaneModelling = HandlerFixture;

/// The report of one object from test_inspect_document, or null when there is none of that name.
Json objectReport(const Json& document, const std::string& name)
{
    for (const Json& object : document["objects"]) {
        if (object["name"] == name) {
            return object;
        }
    }
    return nullptr;
}

::testing::AssertionResult near(const Json& triple, double x, double y, double z)
{
    if (triple.is_array() && triple.size() == 3 && std::abs(triple[0].get<double>() - x) < 1e-9 &&
        std::abs(triple[1].get<double>() - y) < 1e-9 && std::abs(triple[2].get<double>() - z) < 1e-9) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << triple.dump();
}

TEST_F(PlaneModelling, ATangentPlaneFollowsTheCylinderItTouches)
{
    const auto inspect = [&](const std::string& name) {
        return objectReport(Json::parse(text(call("test_inspect_document"))), name);
    };
    EXPECT_EQ(text(call("create_sketch", {{"plane", "XY"}})), "Created Sketch1.");
    EXPECT_EQ(text(call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 20}})),
              "Added Circle1 to Sketch1.");
    EXPECT_FALSE(
        isError(call("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Circle1.center"}})));
    EXPECT_EQ(text(call("add_constraint",
                        {{"sketch", "Sketch1"}, {"type", "diameter"}, {"a", "Circle1"}, {"value", 20}})),
              "Added Diameter1 to Sketch1.");
    EXPECT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 10}})),
              "Created Body1 with Extrude1.");

    EXPECT_EQ(text(call("add_plane", {{"kind", "tangent"}, {"references", "body1/Extrude1.side.Circle1"}})),
              "Created Plane1.");
    EXPECT_EQ(host.commandStack().undoSteps().back().records.front().string("references"),
              "Body1/Extrude1.side.Circle1");
    Json plane = inspect("Plane1");
    EXPECT_EQ(plane["type"], "Plane");
    EXPECT_EQ(plane["params"],
              Json::parse(R"({"kind":"tangent","references":["Body1/Extrude1.side.Circle1"]})"));
    EXPECT_TRUE(near(plane["frame"]["origin"], 10, 0, 5));
    EXPECT_TRUE(near(plane["frame"]["normal"], 1, 0, 0));
    EXPECT_EQ(plane["error"], "");

    EXPECT_EQ(
        text(call("edit_constraint", {{"sketch", "Sketch1"}, {"constraint", "Diameter1"}, {"value", 30}})),
        "Changed Diameter1.");
    EXPECT_TRUE(near(inspect("Plane1")["frame"]["origin"], 15, 0, 5));
    EXPECT_EQ(text(call("undo")), "Undid edit_constraint.");
    EXPECT_TRUE(near(inspect("Plane1")["frame"]["origin"], 10, 0, 5));

    // An offset plane: the definition holds exactly the keys given, and an edit adds only its own.
    EXPECT_EQ(text(call("add_plane", {{"references", "XY"}, {"distance", 10}, {"flip", true}})),
              "Created Plane2.");
    const Json before = inspect("Plane2");
    EXPECT_EQ(before["params"].dump(),
              R"({"kind":"offset","references":["XY"],"distance":10.0,"flip":true})");
    EXPECT_TRUE(near(before["frame"]["origin"], 0, 0, 10));
    EXPECT_TRUE(near(before["frame"]["normal"], 0, 0, -1));
    EXPECT_TRUE(near(before["frame"]["x"], 1, 0, 0));
    EXPECT_TRUE(near(before["frame"]["y"], 0, -1, 0));
    EXPECT_EQ(before["size"], 25.0);
    EXPECT_EQ(text(call("edit_plane", {{"plane", "plane2"}, {"size", 20}})), "Changed Plane2.");
    EXPECT_EQ(inspect("Plane2")["params"].dump(),
              R"({"kind":"offset","references":["XY"],"distance":10.0,"flip":true,"size":20.0})");
    EXPECT_EQ(inspect("Plane2")["size"], 20.0);
    EXPECT_EQ(text(call("undo")), "Undid edit_plane.");
    EXPECT_EQ(inspect("Plane2"), before);

    // Undo and redo of the add bring back the very same object.
    const ObjectId id = host.document().findAs<PlaneObject>("Plane2")->id();
    EXPECT_EQ(text(call("undo")), "Undid add_plane.");
    EXPECT_TRUE(inspect("Plane2").is_null());
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(host.document().findAs<PlaneObject>("Plane2")->id(), id);
    EXPECT_EQ(inspect("Plane2"), before);
}

TEST_F(PlaneModelling, APlaneFollowsItsParameterAndRefusesALoopThroughASketchOnIt)
{
    const auto origin = [&](const std::string& name) {
        return objectReport(Json::parse(text(call("test_inspect_document"))), name)["frame"]["origin"];
    };
    EXPECT_FALSE(isError(call("set_parameter", {{"name", "lift"}, {"expression", "8"}})));
    EXPECT_EQ(text(call("add_plane", {{"references", "XY"}, {"distance", "lift"}})), "Created Plane1.");
    EXPECT_TRUE(near(origin("Plane1"), 0, 0, 8));
    EXPECT_FALSE(isError(call("set_parameter", {{"name", "lift"}, {"expression", "12"}})));
    EXPECT_TRUE(near(origin("Plane1"), 0, 0, 12));
    EXPECT_FALSE(isError(call("undo")));
    EXPECT_TRUE(near(origin("Plane1"), 0, 0, 8));

    // A body extruded from a sketch on the plane depends on the plane.
    EXPECT_EQ(text(call("create_sketch", {{"on", "Plane1"}})), "Created Sketch1.");
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 5}});
    EXPECT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 3}})),
              "Created Body1 with Extrude1.");
    const DocumentSnapshot snapshot = takeSnapshot(host.document());
    const Json refused = call("edit_plane", {{"plane", "Plane1"}, {"references", "Body1/Extrude1.end"}});
    EXPECT_TRUE(isError(refused));
    EXPECT_EQ(text(refused),
              "Plane1 can't be defined from 'Body1/Extrude1.end': that would make it depend on itself.");
    EXPECT_TRUE(untouched(snapshot, takeSnapshot(host.document())));

    // Moving the plane carries the sketch and the body with it.
    EXPECT_EQ(text(call("edit_plane", {{"plane", "Plane1"}, {"distance", 20}})), "Changed Plane1.");
    const Json document = Json::parse(text(call("test_inspect_document")));
    EXPECT_TRUE(near(objectReport(document, "Plane1")["frame"]["origin"], 0, 0, 20));
    const Result<ResolvedReference> top = resolveReference(host.document(), "Body1/Extrude1.end");
    ASSERT_TRUE(top.ok()) << top.error();
    EXPECT_NEAR(top->plane->Location().Z(), 23.0, 1e-9);
}

TEST_F(PlaneModelling, SectionsShiftTiltTurnAndFlip)
{
    const auto frame = [&](const std::string& name) {
        return objectReport(Json::parse(text(call("test_inspect_document"))), name)["frame"];
    };
    EXPECT_EQ(text(call("add_section", {{"references", "XY"}, {"distance", 5}})), "Created Section1.");
    EXPECT_TRUE(near(frame("Section1")["origin"], 0, 0, 5));
    EXPECT_EQ(text(call("edit_section", {{"section", "section1"}, {"tilt", 90}, {"turn", 90}})),
              "Changed Section1.");
    EXPECT_TRUE(near(frame("Section1")["normal"], 0, -1, 0));

    EXPECT_EQ(text(call("add_section", {{"references", "XY"}, {"flip", true}})), "Created Section2.");
    const Json flipped = frame("Section2");
    EXPECT_TRUE(near(flipped["normal"], 0, 0, -1));
    EXPECT_TRUE(near(flipped["x"], 1, 0, 0));
    EXPECT_TRUE(near(flipped["y"], 0, 1, 0));

    const Json axis = call("add_section", {{"references", "X"}});
    EXPECT_TRUE(isError(axis));
    EXPECT_EQ(text(axis), "A section is cut along a plane or a flat face.");
    call("add_plane", {{"references", "XY"}});
    const Json notSection = call("edit_section", {{"section", "Plane1"}});
    EXPECT_TRUE(isError(notSection));
    EXPECT_EQ(text(notSection), "No section named 'Plane1'.");
}

TEST_F(PlaneModelling, BadInputIsRefusedAndChangesNothing)
{
    call("add_plane", {{"references", "XY"}, {"distance", 5}});
    call("add_plane", {{"references", "Plane1"}, {"distance", 5}});
    call("add_section", {{"references", "Plane2"}});
    const struct {
        const char* tool;
        Json arguments;
        const char* reply;
    } refusals[] = {
        {"add_plane",
         {{"references", "XY"}, {"kind", "Offset"}},
         "add_plane: 'kind' must be one of offset, angle, midplane, three_points, through, tangent, normal."},
        {"add_plane", {{"references", "XY"}, {"flip", 1}}, "add_plane: 'flip' must be true or false."},
        {"add_plane", {{"references", "XY"}, {"size", 0}}, "add_plane: 'size' must be greater than zero."},
        {"add_plane",
         {{"distance", 3}},
         "add_plane: give the references it's defined from, e.g. \"XY\" or \"Body1/Extrude1.end\"."},
        {"add_section",
         {{"references", "XY"}, {"tilt", "abc"}},
         "add_section: 'tilt' must be a number: There's no parameter 'abc'."},
        {"add_plane", {{"references", "XY"}, {"name", "PLANE1"}}, "An object named 'PLANE1' already exists."},
        {"add_plane",
         {{"references", "XY"}, {"name", "a/b"}},
         "add_plane: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"add_section",
         {{"references", "XY"}, {"name", "a;b"}},
         "add_section: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {"edit_plane",
         {{"plane", "Plane1"}, {"references", "Plane2"}},
         "Plane1 can't be defined from 'Plane2': that would make it depend on itself."},
        {"edit_plane",
         {{"plane", "Plane2"}, {"references", "plane2"}},
         "Plane2 can't be defined from 'Plane2': that would make it depend on itself."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments.dump());
        const DocumentSnapshot snapshot = takeSnapshot(host.document());
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call(refusal.tool, refusal.arguments);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), refusal.reply);
        EXPECT_TRUE(untouched(snapshot, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }
}

}  // namespace
}  // namespace cad::test
