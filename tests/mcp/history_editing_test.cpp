// End to end: an MCP client deletes objects with and without what uses them, rolls the history
// back, suppresses and moves steps, renames objects, sets the unit and hides a body, undoing as it
// goes; every refusal leaves the document exactly as it was.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "tests/mcp/modelling_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class HistoryEditing : public ModellingFixture {
protected:
    /// Sketch1 (20 x 10 on XY) extruded 5 into Body1; Sketch2 on Body1's top face (6 x 4 around
    /// its origin) joined 3 to Body1 by Extrude2; Box1 and Box2 (5 mm cubes).
    void model()
    {
        const std::vector<std::pair<std::pair<std::string, Json>, std::string>> steps = {
            {{"create_sketch", {{"plane", "XY"}}}, "Created Sketch1."},
            {{"add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 10}}},
             "Added Rectangle1 to Sketch1."},
            {{"extrude", {{"sketch", "Sketch1"}, {"distance", 5}}}, "Created Body1 with Extrude1."},
            {{"create_sketch", {{"on", "Body1/Extrude1.end"}}}, "Created Sketch2."},
            {{"add_rectangle", {{"sketch", "Sketch2"}, {"x1", -3}, {"y1", -2}, {"x2", 3}, {"y2", 2}}},
             "Added Rectangle1 to Sketch2."},
            {{"extrude",
              {{"sketch", "Sketch2"}, {"distance", 3}, {"operation", "join"}, {"target", "Body1"}}},
             "Added Extrude2 to Body1."},
            {{"create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 40}}}, "Created Box1."},
            {{"create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 60}}}, "Created Box2."},
        };
        for (const auto& [call, reply] : steps) {
            ASSERT_EQ(text(this->call(call.first, call.second)), reply) << call.first;
        }
    }

    Json inspect() { return Json::parse(text(call("test_inspect_document"))); }

    static Json objectIn(const Json& report, const std::string& name)
    {
        for (const Json& object : report["objects"]) {
            if (object["name"] == name) {
                return object;
            }
        }
        return nullptr;
    }

    static std::vector<std::string> namesIn(const Json& report)
    {
        std::vector<std::string> names;
        for (const Json& object : report["objects"]) {
            names.push_back(object["name"]);
        }
        return names;
    }

    double volume(const std::string& body) { return objectIn(inspect(), body)["volume"].get<double>(); }

    /// Calls the tool, which must succeed with `message`.
    void succeeds(const std::string& tool, const Json& arguments, const std::string& message)
    {
        const Json result = call(tool, arguments);
        EXPECT_FALSE(isError(result)) << tool << " " << arguments.dump();
        EXPECT_EQ(text(result), message) << tool << " " << arguments.dump();
    }

    /// Undoes the last call; the document must then report exactly `report`.
    void undoesTo(const Json& report)
    {
        EXPECT_FALSE(isError(call("undo")));
        EXPECT_EQ(inspect(), report);
    }
};

constexpr double kPlate = 1000.0;
constexpr double kWithBoss = 1000.0 + 72.0;

TEST_F(HistoryEditing, DeletesWithOrWithoutWhatUsesIt)
{
    model();
    const Json start = inspect();
    EXPECT_NEAR(objectIn(start, "Body1")["volume"].get<double>(), kWithBoss, 1e-6);

    refused("delete_object", {{"object", "Sketch2"}},
            "Sketch2 is used by Extrude2; delete that first, or delete with its dependents.");
    refused("delete_object", {{"object", "Nope"}}, "No object named 'Nope' exists.");
    refused("delete_object", {{"object", "Sketch2"}, {"with_dependents", "yes"}},
            "delete_object: 'with_dependents' must be true or false.");

    succeeds("delete_object", {{"object", "sketch2"}, {"with_dependents", true}},
             "Deleted Sketch2 and what used it.");
    Json report = inspect();
    EXPECT_EQ(namesIn(report), (std::vector<std::string>{"Sketch1", "Extrude1", "Body1", "Box1", "Box2"}));
    EXPECT_EQ(objectIn(report, "Body1")["features"], Json::array({"Extrude1"}));
    EXPECT_NEAR(objectIn(report, "Body1")["volume"].get<double>(), kPlate, 1e-6);
    undoesTo(start);

    // A feature from under another: the deletion stands and the body reports what fails now.
    succeeds("delete_object", {{"object", "Extrude1"}},
             "Deleted Extrude1. Now failing: Extrude2: Join needs an existing body to add to.");
    report = inspect();
    EXPECT_EQ(objectIn(report, "Body1")["features"], Json::array({"Extrude2"}));
    EXPECT_EQ(objectIn(report, "Extrude2")["error"], "Join needs an existing body to add to.");
    undoesTo(start);
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(inspect(), report);
    undoesTo(start);
}

TEST_F(HistoryEditing, RollsBackAndKeepsTheMarkerThroughADeletion)
{
    model();
    const Json start = inspect();
    EXPECT_EQ(start["rollback"], "");

    succeeds("roll_back", {{"to", "extrude2"}}, "Rolled back to before Extrude2.");
    const Json rolledBack = inspect();
    EXPECT_EQ(rolledBack["rollback"], "Extrude2");
    EXPECT_NEAR(objectIn(rolledBack, "Body1")["volume"].get<double>(), kPlate, 1e-6);
    refused("roll_back", {{"to", "Body1"}}, "Body1 isn't a step of the history.");
    refused("roll_back", {{"to", "Nope"}}, "No object named 'Nope' exists.");

    // Deleting the marked step moves the marker on; undo puts it back on the step.
    succeeds("delete_object", {{"object", "Extrude2"}}, "Deleted Extrude2.");
    EXPECT_EQ(inspect()["rollback"], "Box1");
    undoesTo(rolledBack);

    succeeds("roll_back", Json::object(), "The whole history is built.");
    EXPECT_EQ(inspect(), start);
    undoesTo(rolledBack);
    undoesTo(start);
}

TEST_F(HistoryEditing, SuppressesAndBringsBackAFeature)
{
    model();
    const Json start = inspect();
    succeeds("suppress_feature", {{"feature", "Extrude1"}},
             "Suppressed Extrude1. Now failing: Extrude2: Join needs an existing body to add to.");
    const Json suppressed = inspect();
    EXPECT_EQ(objectIn(suppressed, "Extrude1")["suppressed"], true);
    EXPECT_EQ(objectIn(suppressed, "Body1")["volume"], 0.0);
    refused("suppress_feature", {{"feature", "Extrude1"}, {"suppressed", "no"}},
            "suppress_feature: 'suppressed' must be true or false.");
    refused("suppress_feature", {{"feature", "Sketch1"}}, "No feature named 'Sketch1'.");
    succeeds("suppress_feature", {{"feature", "extrude1"}, {"suppressed", false}}, "Brought back Extrude1.");
    EXPECT_EQ(inspect(), start);
    undoesTo(suppressed);
    undoesTo(start);
}

TEST_F(HistoryEditing, SuppressingTellsTheFailuresOfBodiesBuiltFromTheBody)
{
    model();
    ok("suppress_feature", {{"feature", "Extrude2"}});
    // Body2 mirrors Body1; Box2 is joined with it.
    ok("mirror_body", {{"source", "Body1"}, {"plane", "YZ"}});
    ok("combine", {{"target", "Box2"}, {"tools", "Body1"}, {"operation", "join"}, {"keep", true}});
    const Json start = inspect();
    succeeds("suppress_feature", {{"feature", "Extrude1"}},
             "Suppressed Extrude1. Now failing: Combine1: There's no body named 'Body1'. Mirror1: Body1 is "
             "empty.");
    const Json suppressed = inspect();
    EXPECT_EQ(objectIn(suppressed, "Mirror1")["error"], "Body1 is empty.");
    succeeds("suppress_feature", {{"feature", "Extrude1"}, {"suppressed", false}}, "Brought back Extrude1.");
    EXPECT_EQ(inspect(), start);
    // A failure that was there before is not news: only the ones the change makes are told.
    ok("suppress_feature", {{"feature", "Extrude1"}});
    succeeds("suppress_feature", {{"feature", "Extrude2"}, {"suppressed", false}},
             "Brought back Extrude2. Now failing: Extrude2: Join needs an existing body to add to.");
}

TEST_F(HistoryEditing, MovesStepsOnlyAfterWhatTheyUse)
{
    model();
    const Json start = inspect();
    refused("move_step", {{"step", "Sketch1"}}, "Extrude1 uses Sketch1, which would come after it.");
    refused("move_step", {{"step", "Extrude1"}, {"before", "Sketch1"}},
            "Extrude1 uses Sketch1, which would come after it.");
    refused("move_step", {{"step", "Body1"}}, "Body1 isn't a step of the history.");

    // Before itself: nothing moves, and undoing that moves nothing either.
    succeeds("move_step", {{"step", "Extrude1"}, {"before", "Extrude1"}}, "Done.");
    EXPECT_EQ(inspect(), start);
    undoesTo(start);

    succeeds("move_step", {{"step", "Box1"}}, "Moved Box1 to the end.");
    EXPECT_EQ(namesIn(inspect()), (std::vector<std::string>{"Sketch1", "Extrude1", "Body1", "Sketch2",
                                                            "Extrude2", "Box2", "Box1"}));
    undoesTo(start);
}

TEST_F(HistoryEditing, MovingAFeatureWithinItsBodyReordersAndRebuildsIt)
{
    // Three sketches on XY: a 20 x 10 plate, a 20 x 10 plate beside it overlapping by half, and a
    // 20 x 6 pocket across both; the first extruded, the second joined, the third cut, all 5 high.
    const std::vector<std::vector<double>> rectangles = {{0, 0, 20, 10}, {10, 0, 30, 10}, {5, 2, 25, 8}};
    for (std::size_t i = 0; i < rectangles.size(); ++i) {
        const std::string sketch = "Sketch" + std::to_string(i + 1);
        call("create_sketch", {{"plane", "XY"}});
        const std::vector<double>& r = rectangles[i];
        call("add_rectangle", {{"sketch", sketch}, {"x1", r[0]}, {"y1", r[1]}, {"x2", r[2]}, {"y2", r[3]}});
    }
    succeeds("extrude", {{"sketch", "Sketch1"}, {"distance", 5}}, "Created Body1 with Extrude1.");
    succeeds("extrude", {{"sketch", "Sketch2"}, {"distance", 5}, {"operation", "join"}, {"target", "Body1"}},
             "Added Extrude2 to Body1.");
    succeeds("extrude", {{"sketch", "Sketch3"}, {"distance", 5}, {"operation", "cut"}, {"target", "Body1"}},
             "Added Extrude3 to Body1.");
    const Json start = inspect();
    EXPECT_NEAR(objectIn(start, "Body1")["volume"].get<double>(), 1500.0 - 600.0, 1e-6);

    succeeds("move_step", {{"step", "Extrude3"}, {"before", "Extrude2"}}, "Moved Extrude3 before Extrude2.");
    const Json moved = inspect();
    EXPECT_EQ(objectIn(moved, "Body1")["features"], Json::array({"Extrude1", "Extrude3", "Extrude2"}));
    // The pocket now only cuts the first plate (450), and the second plate fills part of it back.
    EXPECT_NEAR(objectIn(moved, "Body1")["volume"].get<double>(), 1000.0 - 450.0 + 1000.0 - 200.0, 1e-6);
    undoesTo(start);
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(inspect(), moved);
}

TEST_F(HistoryEditing, FilletsAndChamfersAreStepsLikeAnyOther)
{
    // A 10 mm box with one vertical edge rounded (radius 2) and the opposite one bevelled (1).
    succeeds("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}, "Created Box1.");
    succeeds("fillet", {{"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.right)"}, {"radius", 2}},
             "Rounded 1 edge of Box1 (Fillet1).");
    succeeds("chamfer", {{"body", "Box1"}, {"edges", "Edge(Box1.back, Box1.left)"}, {"distance", 1}},
             "Beveled 1 edge of Box1 (Chamfer1).");
    const double round = (4.0 - std::numbers::pi) * 10.0;
    const double bevel = 0.5 * 10.0;
    const Json start = inspect();
    EXPECT_NEAR(volume("Box1"), 1000.0 - round - bevel, 1e-6);

    succeeds("suppress_feature", {{"feature", "Fillet1"}}, "Suppressed Fillet1.");
    EXPECT_NEAR(volume("Box1"), 1000.0 - bevel, 1e-6);
    undoesTo(start);

    succeeds("move_step", {{"step", "Chamfer1"}, {"before", "Fillet1"}}, "Moved Chamfer1 before Fillet1.");
    EXPECT_EQ(objectIn(inspect(), "Box1")["features"], Json::array({"Chamfer1", "Fillet1"}));
    EXPECT_NEAR(volume("Box1"), 1000.0 - round - bevel, 1e-6);
    undoesTo(start);

    succeeds("roll_back", {{"to", "Chamfer1"}}, "Rolled back to before Chamfer1.");
    EXPECT_NEAR(volume("Box1"), 1000.0 - round, 1e-6);
    undoesTo(start);

    succeeds("delete_object", {{"object", "Fillet1"}}, "Deleted Fillet1.");
    EXPECT_EQ(objectIn(inspect(), "Box1")["features"], Json::array({"Chamfer1"}));
    EXPECT_NEAR(volume("Box1"), 1000.0 - bevel, 1e-6);
    undoesTo(start);

    succeeds("delete_object", {{"object", "Box1"}}, "Deleted Box1.");
    EXPECT_EQ(inspect()["objects"], Json::array());
    undoesTo(start);
}

TEST_F(HistoryEditing, RevolvesSweepsAndLoftsAreStepsLikeAnyOther)
{
    // Revolve1 turns a 4 x 6 profile of Sketch1 around Z; Sweep1 runs Sketch2's circle along
    // Sketch3's line; Loft1 joins Sketch4's square to Sketch5's smaller one 10 above.
    call("create_sketch", {{"plane", "XZ"}});
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 14}, {"y2", 6}});
    succeeds("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}}, "Created Body1 with Revolve1.");
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch2"}, {"cx", 0}, {"cy", 0}, {"diameter", 4}});
    call("create_sketch", {{"plane", "XZ"}});
    call("add_line", {{"sketch", "Sketch3"}, {"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 50}});
    succeeds("sweep", {{"sketch", "Sketch2"}, {"path", "Sketch3/Line1"}}, "Created Body2 with Sweep1.");
    call("create_sketch", {{"plane", "XY"}});
    call("add_rectangle", {{"sketch", "Sketch4"}, {"x1", -5}, {"y1", -5}, {"x2", 5}, {"y2", 5}});
    call("create_sketch", {{"origin_x", 0},
                           {"origin_y", 0},
                           {"origin_z", 10},
                           {"normal_x", 0},
                           {"normal_y", 0},
                           {"normal_z", 1}});
    call("add_rectangle", {{"sketch", "Sketch5"}, {"x1", -2.5}, {"y1", -2.5}, {"x2", 2.5}, {"y2", 2.5}});
    succeeds("loft", {{"sections", "Sketch4; Sketch5"}, {"ruled", true}}, "Created Body3 with Loft1.");
    const Json start = inspect();
    EXPECT_NEAR(volume("Body1"), 576 * std::numbers::pi, 1e-6);

    // A sweep's path and a loft's later sections are used like its profile.
    refused("delete_object", {{"object", "Sketch1"}},
            "Sketch1 is used by Revolve1; delete that first, or delete with its dependents.");
    refused("delete_object", {{"object", "Sketch3"}},
            "Sketch3 is used by Sweep1; delete that first, or delete with its dependents.");
    refused("delete_object", {{"object", "Sketch5"}},
            "Sketch5 is used by Loft1; delete that first, or delete with its dependents.");
    refused("move_step", {{"step", "Sweep1"}, {"before", "Sketch3"}},
            "Sweep1 uses Sketch3, which would come after it.");
    refused("move_step", {{"step", "Sketch4"}}, "Loft1 uses Sketch4, which would come after it.");

    succeeds("delete_object", {{"object", "Sketch5"}, {"with_dependents", true}},
             "Deleted Sketch5 and what used it.");
    EXPECT_EQ(objectIn(inspect(), "Body3"), nullptr);
    EXPECT_EQ(objectIn(inspect(), "Loft1"), nullptr);
    undoesTo(start);

    succeeds("suppress_feature", {{"feature", "Revolve1"}}, "Suppressed Revolve1.");
    EXPECT_EQ(volume("Body1"), 0.0);
    undoesTo(start);

    succeeds("roll_back", {{"to", "Sweep1"}}, "Rolled back to before Sweep1.");
    EXPECT_EQ(volume("Body2"), 0.0);
    undoesTo(start);

    succeeds("move_step", {{"step", "Revolve1"}}, "Moved Revolve1 to the end.");
    EXPECT_NEAR(volume("Body1"), 576 * std::numbers::pi, 1e-6);
    undoesTo(start);
}

TEST_F(HistoryEditing, RenamesSetsTheUnitAndHides)
{
    model();
    const Json start = inspect();
    succeeds("rename_object", {{"object", "Box1"}, {"name", "Bracket"}}, "Renamed Box1 to Bracket.");
    succeeds("rename_object", {{"object", "Box2"}, {"name", "Bracket"}},
             "Renamed Box2 to Bracket 2 ('Bracket' was taken).");
    refused("rename_object", {{"object", "Box2"}, {"name", "a/b"}},
            "Names can't contain '/' or line breaks.");
    // The label now finds the object.
    succeeds("rename_object", {{"object", "bracket 2"}, {"name", "box2"}}, "Box2 shows its ID again.");
    EXPECT_EQ(objectIn(inspect(), "Box1")["label"], "Bracket");
    EXPECT_EQ(host.commandStack().undoSteps().back().records.front().string("object"), "Box2");

    succeeds("set_units", {{"length", "inch"}}, "Units: Inches.");
    EXPECT_EQ(inspect()["lengthUnit"], "in");
    EXPECT_EQ(host.commandStack().undoSteps().back().records.front().string("length"), "in");
    refused("set_units", {{"length", " mm"}}, "set_units: 'length' must be one of mm, cm, m, in, ft.");

    succeeds("set_visibility", {{"object", "body1"}, {"visible", false}}, "Hid Body1.");
    EXPECT_EQ(objectIn(inspect(), "Body1")["visible"], false);
    refused("set_visibility", {{"object", "Body1"}, {"visible", "false"}},
            "set_visibility: 'visible' must be true or false.");

    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(isError(call("undo")));
    }
    EXPECT_EQ(inspect(), start);
}

}  // namespace
}  // namespace cad::test
