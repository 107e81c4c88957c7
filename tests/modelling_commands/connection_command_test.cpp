// add_connection and edit_connection: the definitions they store and the records they write back,
// the refusals (grounded instances, loops, unsolvable ends, bad values) that change nothing, and
// undo and redo, after which the instances settle where they belong.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <gp_Pnt.hxx>

#include "core/document/assembly_objects.h"
#include "tests/modelling_commands/assembly_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

const char* const kTop1 = "Component1:1/Body1/Extrude1.end";
const char* const kBottom2 = "Component1:2/Body1/Extrude1.start";

class Connections : public AssemblyCommandTest {
protected:
    /// Where the plate's corner at the origin shows in the named instance.
    gp_Pnt corner(const std::string& name)
    {
        return gp_Pnt(0, 0, 0).Transformed(instance(name).effectivePlacement);
    }
};

::testing::AssertionResult at(const gp_Pnt& point, double x, double y, double z)
{
    if (point.Distance(gp_Pnt(x, y, z)) < 1e-9) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << point.X() << ", " << point.Y() << ", " << point.Z() << ")";
}

TEST_F(Connections, AddHoldsTheSecondInstanceAndRecordsCanonicalEnds)
{
    const CommandRecord add =
        rec("add_connection", {{"first", " bracket:1/Body1/Extrude1.end"}, {"second", kBottom2}});
    EXPECT_TRUE(runUndoRedo(stack, add));
    EXPECT_EQ(lastRecord(),
              rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"name", "Connection1"}}));
    ASSERT_NE(connection("Connection1"), nullptr);
    EXPECT_EQ(
        connection("Connection1")->params().dump(),
        R"({"type":"fixed","first":"Component1:1/Body1/Extrude1.end","second":"Component1:2/Body1/Extrude1.start"})");
    EXPECT_EQ(instance("Component1:2").placedBy, "Connection1");
    // The plate's bottom lies on the first plate's top, the faces opposed: stacked straight up.
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 5));

    // Undo: the instance goes back to its own placement; redo: the same connection again.
    const ConnectionObject* added = connection("Connection1");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(connection("Connection1"), nullptr);
    EXPECT_EQ(instance("Component1:2").placedBy, "");
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 20));
    EXPECT_EQ(stack.redo().message, "");
    EXPECT_EQ(connection("Connection1"), added);
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 5));

    // A name given is the connection's name; a type with values.
    EXPECT_EQ(run(rec("add_connection", {{"type", "hinge"},
                                         {"first", "Component1:2/Body1/Extrude1.end"},
                                         {"second", "Component1:3/Body1/Extrude1.start"},
                                         {"angle", std::int64_t{30}},
                                         {"offset", "2 mm"},
                                         {"name", "Pivot"}})),
              "Connected Pivot.");
    EXPECT_EQ(
        connection("Pivot")->params().dump(),
        R"({"type":"hinge","first":"Component1:2/Body1/Extrude1.end","second":"Component1:3/Body1/Extrude1.start","offset":2.0,"angle":30.0})");
}

TEST_F(Connections, EditChangesOnlyTheGivenKeys)
{
    run(rec("add_connection", {{"type", "hinge"}, {"first", kTop1}, {"second", kBottom2}, {"angle", 30.0}}));
    const CommandRecord edit = rec("edit_connection", {{"connection", "connection1"}, {"angle", 45.0}});
    EXPECT_TRUE(runUndoRedo(stack, edit));
    EXPECT_EQ(
        connection("Connection1")->params().dump(),
        R"({"type":"hinge","first":"Component1:1/Body1/Extrude1.end","second":"Component1:2/Body1/Extrude1.start","angle":45.0})");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(connection("Connection1")->params()["angle"], 30.0);
    ASSERT_TRUE(stack.redo().ok);

    // Ends given to an edit are stored and recorded with exact names too; the instance follows.
    EXPECT_EQ(run(rec("edit_connection", {{"connection", "Connection1"},
                                          {"type", "fixed"},
                                          {"second", "bracket:2/Body1/Extrude1.start"},
                                          {"angle", 0.0},
                                          {"offset", 3.0}})),
              "Changed Connection1.");
    EXPECT_EQ(connection("Connection1")->params()["second"], kBottom2);
    EXPECT_EQ(lastRecord().string("second"), kBottom2);
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 8));

    // A grounded second instance stays where it is; the edit is no error.
    run(rec("ground_instance", {{"instance", "Component1:2"}}));
    EXPECT_EQ(run(rec("edit_connection", {{"connection", "Connection1"}, {"offset", 4.0}})),
              "Changed Connection1.");
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 20));
}

TEST_F(Connections, RefusalsChangeNothing)
{
    run(rec("add_connection", {{"first", kTop1}, {"second", kBottom2}}));
    run(rec("add_connection",
            {{"first", "Component1:2/Body1/Extrude1.end"}, {"second", "Component1:3/Body1/Extrude1.start"}}));
    run(rec("ground_instance", {{"instance", "Component1:1"}}));
    const std::string bottom1 = "Component1:1/Body1/Extrude1.start";
    const std::string top3 = "Component1:3/Body1/Extrude1.end";

    const struct {
        CommandRecord record;
        const char* message;
    } refusals[] = {
        {rec("add_connection", {{"first", kTop1}}), "add_connection: missing 'second'."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"type", "Hinge"}}),
         "add_connection: 'type' must be fixed, hinge, slider, cylindrical, planar or ball."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"tilt", "90"}}),
         "add_connection: 'tilt' must be a number of degrees."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"slide", true}}),
         "add_connection: 'slide' must be a length."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"flip", "true"}}),
         "add_connection: 'flip' must be true or false."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"name", "connection1"}}),
         "An object named 'connection1' already exists."},
        {rec("add_connection", {{"first", kTop1}, {"second", kBottom2}, {"name", "XY"}}),
         "add_connection: 'XY' is the name of a datum; pick another name."},
        {rec("add_connection", {{"first", kTop1}, {"second", "Component1:9/Body1/Extrude1.start"}}),
         "Both sides must be on instances."},
        {rec("add_connection", {{"first", kTop1}, {"second", "Component1:2/Body1/Nothing"}}),
         "'Body1/Nothing': Body1 has no element with that name now."},
        {rec("add_connection", {{"first", top3}, {"second", bottom1}}),
         "Component1:1 is grounded: connect it the other way round."},
        // Component1:3 follows Component1:2, which follows Component1:1.
        {rec("add_connection",
             {{"first", "Component1:2/Body1/Extrude1.end"}, {"second", "Component1:1/Body1/Extrude1.end"}}),
         "Component1:1 is grounded: connect it the other way round."},
        {rec("edit_connection", {{"connection", "Connection1"}, {"first", top3}}),
         "Component1:2 already places Component1:3 through connections: they can't go round in a loop."},
        {rec("edit_connection", {{"connection", "Connection1"}, {"second", "Component1:2/Body1"}}),
         "'Component1:2/Body1' doesn't give a place to connect to."},
        {rec("edit_connection", {{"connection", "Nope"}, {"angle", 1.0}}), "No connection named 'Nope'."},
        {rec("edit_connection", {{"connection", "Connection1"}, {"angle", "1"}}),
         "edit_connection: 'angle' must be a number of degrees."},
        {rec("edit_connection", {{"connection", "Connection1"}, {"name", "Other"}}),
         "edit_connection: unknown argument 'name'. Expected one of: connection, type, first, second, "
         "offset, angle, "
         "slide, u, v, tilt, flip."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_TRUE(failsWithoutChange(stack, refusal.record, refusal.message)) << refusal.record.toText();
    }

    // Released, Component1:1 can follow Component1:3 only if that closes no loop.
    run(rec("ground_instance", {{"instance", "Component1:1"}, {"grounded", false}}));
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("add_connection", {{"first", top3}, {"second", bottom1}}),
                           "Component1:1 already places Component1:3 through connections: they can't go "
                           "round in a loop."));
    // The other way round the same ends are accepted.
    EXPECT_EQ(run(rec("add_connection", {{"first", kTop1}, {"second", "Component1:3/Body1/Extrude1.start"}})),
              "Connected Connection3.");
}

TEST_F(Connections, MovingAHeldInstanceChangesOnlyItsOwnPlacement)
{
    run(rec("add_connection", {{"first", kTop1}, {"second", kBottom2}}));
    const gp_Trsf shown = instance("Component1:2").effectivePlacement;
    const CommandRecord move = rec("move_instance", {{"instance", "Component1:2"}, {"x", 100.0}});
    EXPECT_EQ(stack.run(move).message, "Moved Component1:2 (but Connection1 holds it).");
    EXPECT_TRUE(samePlacement(instance("Component1:2").effectivePlacement, shown));
    EXPECT_TRUE(at(gp_Pnt(0, 0, 0).Transformed(instance("Component1:2").placement), 100, 0, 20));
    ASSERT_TRUE(stack.undo());

    // Moving the first instance carries the held one along.
    EXPECT_TRUE(runUndoRedo(stack, rec("move_instance", {{"instance", "Component1:1"}, {"y", 7.0}})));
    EXPECT_TRUE(at(corner("Component1:2"), 0, 7, 5));
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(at(corner("Component1:2"), 0, 0, 5));
}

}  // namespace
}  // namespace cad::test
