// End to end: an MCP client turns an extruded plate into a component, places a second copy,
// moves, grounds and releases it, holds it to the first with a connection whose values it edits,
// edits the component, and undoes back to the start; refusals change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/document/assembly_objects.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class AssemblyModelling : public ModellingFixture {
protected:
    /// Sketch1 with a 20 x 10 rectangle from the origin, extruded 5 into Body1.
    void modelPlate()
    {
        ASSERT_EQ(text(call("create_sketch", {{"plane", "XY"}})), "Created Sketch1.");
        ASSERT_FALSE(isError(
            call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 10}})));
        ASSERT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 5}})),
                  "Created Body1 with Extrude1.");
    }

    /// The instance's placement in use, from the inspection report.
    gp_Trsf shownPlacement(const std::string& instance)
    {
        Result<gp_Trsf> placement =
            placementFromArray(reportOf(instance)["effectivePlacement"].get<std::vector<double>>());
        EXPECT_TRUE(placement.ok()) << placement.error();
        return placement.ok() ? *placement : gp_Trsf();
    }
};

::testing::AssertionResult numbersNear(const Json& actual, const std::vector<double>& expected)
{
    if (!actual.is_array() || actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.dump();
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::abs(actual[i].get<double>() - expected[i]) > 1e-9) {
            return ::testing::AssertionFailure() << actual.dump();
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pointNear(const gp_Pnt& actual, double x, double y, double z)
{
    if (actual.Distance(gp_Pnt(x, y, z)) < 1e-9) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ")";
}

TEST_F(AssemblyModelling, PlacesHoldsAndMovesCopiesOfAPlate)
{
    modelPlate();
    const DocumentSnapshot start = takeSnapshot(host.document());

    EXPECT_EQ(text(call("make_component", {{"bodies", "Body1"}, {"name", "Bracket"}})),
              "Made Component1 from 3 objects, with instance Component1:1.");
    for (const char* member : {"Body1", "Extrude1", "Sketch1"}) {
        EXPECT_EQ(reportOf(member)["component"], "Component1") << member;
    }
    EXPECT_EQ(reportOf("Component1")["label"], "Bracket");
    EXPECT_EQ(reportOf("Component1:1")["displayName"], "Bracket:1");
    const DocumentSnapshot made = takeSnapshot(host.document());

    EXPECT_EQ(text(call("add_instance", {{"component", "Bracket"}, {"x", 50}, {"angle", 90}})),
              "Added Component1:2.");
    EXPECT_TRUE(numbersNear(reportOf("Component1:2")["placement"], {0, -1, 0, 50, 1, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(text(call("move_instance", {{"instance", "Component1:2"}, {"angle", 90}})),
              "Moved Component1:2.");
    EXPECT_TRUE(numbersNear(reportOf("Component1:2")["placement"], {-1, 0, 0, 50, 0, -1, 0, 0, 0, 0, 1, 0}));

    // Grounded, it neither moves nor follows a connection.
    EXPECT_EQ(text(call("ground_instance", {{"instance", "bracket:2"}})), "Grounded Component1:2.");
    refused("move_instance", {{"instance", "Component1:2"}, {"x", 1}},
            "Component1:2 is grounded; unground it to move it.");
    const Json plateOnPlate = {{"first", "component1:1/Body1/Extrude1.end"},
                               {"second", "Component1:2/Body1/Extrude1.start"}};
    refused("add_connection", plateOnPlate, "Component1:2 is grounded: connect it the other way round.");
    EXPECT_EQ(text(call("ground_instance", {{"instance", "Component1:2"}, {"grounded", false}})),
              "Released Component1:2.");
    const DocumentSnapshot released = takeSnapshot(host.document());

    // Bottom face on top face, normals opposed.
    EXPECT_EQ(text(call("add_connection", plateOnPlate)), "Connected Connection1.");
    const CommandRecord recorded = host.commandStack().undoSteps().back().records.front();
    EXPECT_EQ(recorded.string("first"), "Component1:1/Body1/Extrude1.end");
    EXPECT_EQ(recorded.string("name"), "Connection1");
    EXPECT_EQ(
        reportOf("Connection1")["params"].dump(),
        R"({"type":"fixed","first":"Component1:1/Body1/Extrude1.end","second":"Component1:2/Body1/Extrude1.start"})");
    EXPECT_EQ(reportOf("Component1:2")["placedBy"], "Connection1");
    EXPECT_TRUE(pointNear(gp_Pnt(10, 5, 0).Transformed(shownPlacement("Component1:2")), 10, 5, 5));
    EXPECT_TRUE(gp_Dir(0, 0, -1).Transformed(shownPlacement("Component1:2")).IsEqual(gp_Dir(0, 0, -1), 1e-9));

    EXPECT_EQ(text(call("edit_connection", {{"connection", "Connection1"}, {"offset", 2}})),
              "Changed Connection1.");
    EXPECT_TRUE(pointNear(gp_Pnt(10, 5, 0).Transformed(shownPlacement("Component1:2")), 10, 5, 7));
    EXPECT_EQ(text(call("edit_connection", {{"connection", "Connection1"}, {"flip", true}})),
              "Changed Connection1.");
    EXPECT_TRUE(gp_Dir(0, 0, -1).Transformed(shownPlacement("Component1:2")).IsEqual(gp_Dir(0, 0, 1), 1e-9));

    // The connection wins over a move; undoing back past it gives the instance its own place.
    const gp_Trsf held = shownPlacement("Component1:2");
    EXPECT_EQ(text(call("move_instance", {{"instance", "Component1:2"}, {"x", 100}})),
              "Moved Component1:2 (but Connection1 holds it).");
    EXPECT_TRUE(samePlacement(shownPlacement("Component1:2"), held));
    for (const char* tool : {"move_instance", "edit_connection", "edit_connection", "add_connection"}) {
        EXPECT_EQ(text(call("undo")), std::string("Undid ") + tool + ".");
    }
    EXPECT_TRUE(sameState(released, takeSnapshot(host.document())));
    EXPECT_TRUE(
        numbersNear(reportOf("Component1:2")["effectivePlacement"], {-1, 0, 0, 50, 0, -1, 0, 0, 0, 0, 1, 0}));

    // While Component1 is edited, new objects join it.
    EXPECT_EQ(text(call("edit_component", {{"component", "Component1"}})),
              "Editing Component1: new objects become part of it.");
    EXPECT_EQ(text(call("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}})), "Created Box1.");
    EXPECT_EQ(reportOf("Box1")["component"], "Component1");
    EXPECT_EQ(text(call("edit_component")), "Back to the top level.");
    EXPECT_EQ(text(call("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}})), "Created Box2.");
    EXPECT_FALSE(reportOf("Box2").contains("component"));

    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(isError(call("undo")));
    }
    EXPECT_TRUE(sameState(made, takeSnapshot(host.document())));
    EXPECT_EQ(text(call("undo")), "Undid make_component.");
    EXPECT_TRUE(sameState(start, takeSnapshot(host.document())));
    const Json redone = call("redo");
    EXPECT_FALSE(isError(redone));
    EXPECT_EQ(text(redone), "Redid make_component.");
    EXPECT_TRUE(sameState(made, takeSnapshot(host.document())));
}

TEST_F(AssemblyModelling, BadInputIsRefusedWithoutChange)
{
    modelPlate();
    ASSERT_FALSE(isError(call("make_component", {{"bodies", "Body1"}})));
    ASSERT_FALSE(isError(call("add_instance", {{"component", "Component1"}, {"z", 20}})));
    const Json ends = {{"first", "Component1:1/Body1/Extrude1.end"},
                       {"second", "Component1:2/Body1/Extrude1.start"}};
    const auto with = [&ends](const char* key, Json value) {
        Json arguments = ends;
        arguments[key] = std::move(value);
        return arguments;
    };
    refused("add_connection", with("type", "Hinge"),
            "add_connection: 'type' must be fixed, hinge, slider, cylindrical, planar or ball.");
    refused("add_connection", with("angle", "90"), "add_connection: 'angle' must be a number of degrees.");
    refused("add_connection", with("flip", "true"), "add_connection: 'flip' must be true or false.");
    refused(
        "add_connection", with("name", "a/b"),
        "add_connection: 'name' can't contain '/', '@', ';' or control characters: references use the name.");
    refused("edit_component", {{"size", 1}},
            "edit_component: unknown argument 'size'. Expected one of: component.");
    refused("ground_instance", {{"instance", "Component1:2"}, {"grounded", "false"}},
            "ground_instance: 'grounded' must be true or false.");
    refused("make_component", {{"bodies", "Body1"}, {"name", "a/b"}},
            "Names can't contain '/' or line breaks.");
    refused("add_connection",
            {{"first", "Component1:1/Body1"}, {"second", "Component1:2/Body1/Extrude1.start"}},
            "'Component1:1/Body1' doesn't give a place to connect to.");

    ASSERT_EQ(text(call("add_connection", ends)), "Connected Connection1.");
    refused("add_connection",
            {{"first", "Component1:2/Body1/Extrude1.end"}, {"second", "Component1:1/Body1/Extrude1.start"}},
            "Component1:1 already places Component1:2 through connections: they can't go round in a loop.");
    refused("edit_connection", {{"connection", "Connection1"}, {"first", "Component1:1/Body1/Nothing"}},
            "'Body1/Nothing': Body1 has no element with that name now.");
}

}  // namespace
}  // namespace cad::test
