// The component and instance commands: what make_component takes into a component, editing a
// component, placing, moving and grounding instances; their refusals (which change nothing) and
// undo and redo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/assembly_objects.h"
#include "tests/modelling_commands/assembly_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using MakeComponent = AssemblyTest;

TEST_F(MakeComponent, TakesTheSketchesAndPlanesOnlyItsBodiesUse)
{
    drawRectangle("Sketch1", {{"plane", "XY"}});
    run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));               // Body1
    run(rec("create_sketch", {{"on", "Body1/Extrude1.end"}, {"name", "OnTop"}}));  // drawn on Body1
    run(rec("add_plane", {{"references", "XY"}, {"distance", 20.0}}));             // Plane1
    drawRectangle("Sketch2", {{"on", "Plane1"}});
    run(rec("extrude", {{"sketch", "Sketch2"}, {"distance", 5.0}}));    // Body2
    run(rec("add_plane", {{"references", "XY"}, {"distance", 40.0}}));  // Plane2
    drawRectangle("Sketch3", {{"on", "Plane2"}});
    run(rec("extrude", {{"sketch", "Sketch3"}, {"distance", 5.0}}));  // Body3
    run(rec("extrude", {{"sketch", "Sketch3"}, {"distance", 2.0}}));  // Body4 shares Sketch3

    const auto componentOf = [this](const char* name) { return document.objectNamed(name)->component(); };

    // A plane under a sketch that only the body uses comes along; a name given twice counts once.
    const DocumentSnapshot before = takeSnapshot(document);
    const CommandRecord second = rec("make_component", {{"bodies", "Body2; body2"}, {"name", " Bracket\t"}});
    EXPECT_EQ(stack.run(second).message, "Made Component1 from 4 objects, with instance Component1:1.");
    for (const char* member : {"Body2", "Extrude2", "Sketch2", "Plane1"}) {
        EXPECT_EQ(componentOf(member), "Component1") << member;
    }
    EXPECT_EQ(document.objectNamed("Component1")->label(), "Bracket");
    const auto* first = document.findAs<InstanceObject>("Component1:1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(samePlacement(first->placement, gp_Trsf()));
    EXPECT_EQ(first->componentId, "Component1");
    const DocumentSnapshot after = takeSnapshot(document);

    // Undo takes both objects out and gives every member its old place; redo brings the very
    // same objects back, with no message.
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    const CommandResult redone = stack.redo();
    EXPECT_TRUE(redone.ok);
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(document.findAs<InstanceObject>("Component1:1"), first);
    EXPECT_TRUE(sameState(after, takeSnapshot(document)));

    // A sketch another body also uses stays at the top level, and so does its plane.
    EXPECT_EQ(run(rec("make_component", {{"bodies", "Body3"}})),
              "Made Component2 from 2 objects, with instance Component2:1.");
    EXPECT_EQ(componentOf("Sketch3"), "");
    EXPECT_EQ(componentOf("Plane2"), "");

    // A sketch drawn on the body, used by nothing else, comes along.
    EXPECT_EQ(run(rec("make_component", {{"bodies", "Body1"}})),
              "Made Component3 from 4 objects, with instance Component3:1.");
    EXPECT_EQ(componentOf("OnTop"), "Component3");
    EXPECT_EQ(componentOf("Sketch1"), "Component3");

    EXPECT_TRUE(failsWithoutChange(stack, rec("make_component", {{"bodies", "Body4; Body2"}}),
                                   "Body2 is already part of Component1."));
}

TEST_F(MakeComponent, RefusalsChangeNothing)
{
    drawRectangle("Sketch1", {{"plane", "XY"}});
    run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 5.0}}));
    const struct {
        CommandRecord record;
        const char* message;
    } refusals[] = {
        {rec("make_component", {{"bodies", "Body1; Body9"}}), "No body named 'Body9'."},
        {rec("make_component", {{"bodies", "Sketch1"}}), "No body named 'Sketch1'."},
        {rec("make_component", {{"bodies", ";"}}), "Choose the bodies that make the component."},
        {rec("make_component", {{"bodies", 5.0}}), "Choose the bodies that make the component."},
        {rec("make_component", {{"name", "Bracket"}}), "make_component: missing 'bodies'."},
        {rec("make_component", {{"bodies", "Body1"}, {"name", "Bracket/Left"}}),
         "Names can't contain '/' or line breaks."},
        {rec("make_component", {{"bodies", "Body1"}, {"name", "Two\nlines"}}),
         "Names can't contain '/' or line breaks."},
        {rec("make_component", {{"bodies", "Body1"}, {"size", 1.0}}),
         "make_component: unknown argument 'size'. Expected one of: bodies, name."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message)) << refusal.record.toText();
    }
}

using ComponentEditing = AssemblyCommandTest;

TEST_F(ComponentEditing, NewObjectsJoinTheEditedComponentUntilTheTopLevel)
{
    run(rec("create_box", {{"width", 2.0}, {"depth", 2.0}, {"height", 2.0}}));
    EXPECT_TRUE(runUndoRedo(stack, rec("edit_component", {{"component", "bracket"}})));
    EXPECT_EQ(document.activeComponent(), "Component1");
    EXPECT_EQ(run(rec("create_box", {{"width", 1.0}, {"depth", 1.0}, {"height", 1.0}})), "Created Box2.");
    EXPECT_EQ(document.objectNamed("Box2")->component(), "Component1");
    EXPECT_TRUE(failsWithoutChange(stack, rec("make_component", {{"bodies", "Box2"}}),
                                   "Box2 is already part of Component1."));

    // A component made meanwhile becomes part of the edited one, and so does its first instance.
    EXPECT_EQ(run(rec("make_component", {{"bodies", "Box1"}})),
              "Made Component2 from 1 objects, with instance Component2:1.");
    EXPECT_EQ(document.objectNamed("Component2")->component(), "Component1");
    EXPECT_EQ(document.objectNamed("Component2:1")->component(), "Component1");

    for (const CommandRecord& stop : {rec("edit_component"), rec("edit_component", {{"component", ""}}),
                                      rec("edit_component", {{"component", 3.0}})}) {
        run(rec("edit_component", {{"component", "Component1"}}));
        EXPECT_EQ(run(stop), "Back to the top level.");
        EXPECT_EQ(document.activeComponent(), "");
    }
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(document.activeComponent(), "Component1");
}

TEST_F(ComponentEditing, UnknownAndLinkedComponentsAreRefused)
{
    document.findAs<ComponentObject>("Component1")->setLink(ComponentLink{"/parts/bracket.ksd", "", ""});
    EXPECT_TRUE(failsWithoutChange(stack, rec("edit_component", {{"component", "Component1"}}),
                                   "Bracket is linked to a file: open that file to change it."));
    EXPECT_TRUE(failsWithoutChange(stack, rec("edit_component", {{"component", "Nope"}}),
                                   "No component named 'Nope'."));
    EXPECT_TRUE(failsWithoutChange(stack, rec("edit_component", {{"size", 1.0}}),
                                   "edit_component: unknown argument 'size'. Expected one of: component."));
}

TEST_F(ComponentEditing, AnInstanceNeverGoesInsideItsOwnComponent)
{
    drawRectangle("Sketch9", {{"plane", "XZ"}});
    run(rec("extrude", {{"sketch", "Sketch9"}, {"distance", 3.0}}));
    run(rec("make_component", {{"bodies", "Body2"}, {"name", "Frame"}}));  // Component2
    // Frame holds a Bracket.
    run(rec("edit_component", {{"component", "Frame"}}));
    EXPECT_EQ(run(rec("add_instance", {{"component", "Component1"}})), "Added Component1:4.");
    EXPECT_EQ(document.objectNamed("Component1:4")->component(), "Component2");

    run(rec("edit_component", {{"component", "Bracket"}}));
    EXPECT_TRUE(failsWithoutChange(stack, rec("add_instance", {{"component", "Bracket"}}),
                                   "Bracket is being edited: it can't hold an instance of itself."));
    EXPECT_TRUE(failsWithoutChange(
        stack, rec("add_instance", {{"component", "Frame"}}),
        "Frame contains Bracket, which is being edited: it can't hold an instance of Frame."));
    run(rec("edit_component"));
    EXPECT_EQ(run(rec("add_instance", {{"component", "Frame"}})), "Added Component2:2.");
}

using Instances = AssemblyCommandTest;

TEST_F(Instances, AddPlacesACopyMovedAndTurned)
{
    EXPECT_TRUE(runUndoRedo(stack, rec("add_instance", {{"component", "Component1"}})));
    EXPECT_TRUE(samePlacement(instance("Component1:4").placement, gp_Trsf()));

    const struct {
        std::vector<CommandRecord::Argument> move;
        std::vector<double> placement;
    } cases[] = {
        {{{"x", 50.0}, {"angle", 90.0}}, {0, -1, 0, 50, 1, 0, 0, 0, 0, 0, 1, 0}},
        {{{"x", "1 in"}}, {1, 0, 0, 25.4, 0, 1, 0, 0, 0, 0, 1, 0}},
        {{{"angle", std::int64_t{90}}, {"axis", "X"}, {"z", 5.0}}, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 5}},
        {{{"axis", "Origin"}, {"y", 2.0}}, {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0}},  // no angle: no turn
    };
    for (const auto& c : cases) {
        CommandRecord record = rec("add_instance", {{"component", "Bracket"}});
        record.arguments.insert(record.arguments.end(), c.move.begin(), c.move.end());
        const std::string message = run(record);
        const std::string name = message.substr(6, message.size() - 7);
        EXPECT_TRUE(arrayNear(placementToJson(instance(name).placement), c.placement)) << record.toText();
        EXPECT_TRUE(samePlacement(instance(name).effectivePlacement, instance(name).placement));
    }

    const struct {
        CommandRecord record;
        const char* message;
    } refusals[] = {
        {rec("add_instance", {{"component", "Nope"}}), "No component named 'Nope'."},
        {rec("add_instance", {{"component", "Body1"}}), "No component named 'Body1'."},
        {rec("add_instance", {{"component", "Component1"}, {"x", true}}),
         "add_instance: 'x' must be a length."},
        {rec("add_instance", {{"component", "Component1"}, {"angle", "90"}}),
         "add_instance: 'angle' must be a number of degrees."},
        {rec("add_instance", {{"component", "Component1"}, {"angle", 90.0}, {"axis", "Origin"}}),
         "'Origin' isn't a line to turn about."},
        {rec("add_instance", {{"x", 1.0}}), "add_instance: missing 'component'."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message)) << refusal.record.toText();
    }
}

TEST_F(Instances, MoveTurnsAboutTheInstancesOwnOriginOrALineInSpace)
{
    run(rec("move_instance", {{"instance", "Component1:2"}, {"x", 100.0}}));
    // Component1:2 now sits at (100, 0, 20).
    const struct {
        std::vector<CommandRecord::Argument> move;
        std::vector<double> placement;
    } cases[] = {
        // About the vertical through its own origin: the origin stays.
        {{{"angle", 90.0}}, {0, -1, 0, 100, 1, 0, 0, 0, 0, 0, 1, 20}},
        {{{"angle", 90.0}, {"axis", "Z"}, {"x", 1.0}}, {0, -1, 0, 101, 1, 0, 0, 0, 0, 0, 1, 20}},
        // About the world X axis as it lies: the origin swings with it.
        {{{"angle", 90.0}, {"axis", "x"}}, {1, 0, 0, 100, 0, 0, -1, -20, 0, 1, 0, 0}},
        {{{"angle", 90.0}, {"axis", "XAxis"}, {"y", 3.0}}, {1, 0, 0, 100, 0, 0, -1, -17, 0, 1, 0, 0}},
        // About an edge of the plate in Component1:1, which runs along X at y = 0, z = 5.
        {{{"angle", 180.0},
          {"axis", "Component1:1/Body1/Edge(Extrude1.end, Extrude1.side.Rectangle1.bottom)"}},
         {1, 0, 0, 100, 0, -1, 0, 0, 0, 0, -1, -10}},
        // Without an angle the axis is not read.
        {{{"axis", "Origin"}, {"z", -20.0}}, {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        CommandRecord record = rec("move_instance", {{"instance", "Component1:2"}});
        record.arguments.insert(record.arguments.end(), c.move.begin(), c.move.end());
        const gp_Trsf before = instance("Component1:2").placement;
        EXPECT_TRUE(runUndoRedo(stack, record)) << record.toText();
        EXPECT_TRUE(arrayNear(placementToJson(instance("Component1:2").placement), c.placement))
            << record.toText();
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(samePlacement(instance("Component1:2").placement, before));
    }

    const struct {
        CommandRecord record;
        const char* message;
    } refusals[] = {
        {rec("move_instance", {{"instance", "Component1:9"}}), "No instance named 'Component1:9'."},
        {rec("move_instance", {{"instance", "Component1:2"}, {"angle", "90"}}),
         "move_instance: 'angle' must be a number of degrees."},
        {rec("move_instance", {{"instance", "Component1:2"}, {"angle", 90.0}, {"axis", "Origin"}}),
         "'Origin' isn't a line to turn about."},
        {rec("move_instance", {{"instance", "Component1:2"}, {"angle", 9.0}, {"axis", "Nothing/Edge1"}}),
         "'Nothing/Edge1': No object named 'Nothing' exists."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message)) << refusal.record.toText();
    }
}

TEST_F(Instances, GroundingFixesAnInstanceUntilReleased)
{
    const CommandRecord move = rec("move_instance", {{"instance", "Component1:2"}, {"x", 1.0}});
    EXPECT_EQ(stack.run(rec("ground_instance", {{"instance", "bracket:2"}})).message,
              "Grounded Component1:2.");
    EXPECT_TRUE(instance("Component1:2").grounded);
    EXPECT_TRUE(failsWithoutChange(stack, move, "Component1:2 is grounded; unground it to move it."));
    EXPECT_TRUE(
        runUndoRedo(stack, rec("ground_instance", {{"instance", "Component1:2"}, {"grounded", false}})));
    EXPECT_FALSE(instance("Component1:2").grounded);
    EXPECT_EQ(run(move), "Moved Component1:2.");

    for (const CommandValue& wrong : {CommandValue(std::string("false")), CommandValue(std::int64_t{0})}) {
        EXPECT_TRUE(failsWithoutChange(
            stack, rec("ground_instance", {{"instance", "Component1:2"}, {"grounded", wrong}}),
            "ground_instance: 'grounded' must be true or false."));
    }
    EXPECT_TRUE(failsWithoutChange(stack, rec("ground_instance", {{"instance", "Nope"}}),
                                   "No instance named 'Nope'."));
}

}  // namespace
}  // namespace cad::test
