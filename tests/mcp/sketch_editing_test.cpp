// End to end: an MCP client trims, extends, explodes and moves sketch geometry with tools/call
// lines through the request handler and the test host, reads the sketch back with
// test_inspect_sketch, and undoes and redoes each edit; refusals change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/mcp/sketch_session.h"

namespace cad::test {
namespace {

using SketchEditing = SketchSession;

TEST_F(SketchEditing, ExplodeBreaksARectangleAndMovesItsConstraints)
{
    draw("Sketch1", {{"add_rectangle", {{"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 10}}},
                     {"add_point", {{"x", 0}, {"y", 15}}},
                     {"add_constraint",
                      {{"type", "distance"}, {"a", "Point1"}, {"b", "Rectangle1.top_left"}, {"value", 5}}}});
    const Json s = edit("Sketch1", "explode", {{"entity", "Rectangle1"}}, "Broke Rectangle1 into 4 pieces.");
    expectPoint(entity(s, "Line1")["geometry"]["start"], 0, 0);  // bottom
    expectPoint(entity(s, "Line1")["geometry"]["end"], 20, 0);
    expectPoint(entity(s, "Line4")["geometry"]["start"], 0, 0);  // left
    expectPoint(entity(s, "Line4")["geometry"]["end"], 0, 10);
    EXPECT_EQ(s["entities"].size(), 5u);
    const std::vector<std::string> all = constraints(s);
    EXPECT_EQ(all[0], "distance Point1 Line3.start");
    EXPECT_EQ(s["constraints"][0]["id"], "Distance1");
    EXPECT_EQ(s["constraints"][0]["value"], 5.0);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& c) { return c.starts_with("coincident"); }),
              4);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& c) { return c.starts_with("horizontal"); }),
              2);
    EXPECT_EQ(
        std::count_if(all.begin(), all.end(), [](const std::string& c) { return c.starts_with("vertical"); }),
        2);
    EXPECT_EQ(all.size(), 9u);

    refuse("Sketch1", "explode", {{"entity", "Line1"}}, "Line1 is already a simple curve.");
    refuse("Sketch1", "trim", {{"entity", ";"}, {"x", 1}, {"y", 1}}, "trim: say which entity.");
    refuse("Sketch1", "move_entities", {{"entities", "Line1"}, {"x", "abc"}, {"y", 5}},
           "move_entities: give both x and y (a point in the sketch).");
    refuse("Sketch1", "explode", {{"entity", "Sketch1/../Line9"}}, "No entity named '../Line9'.");
}

TEST_F(SketchEditing, TrimSplitsDeletesAndTurnsCirclesIntoArcs)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}}},
                     {"add_line", {{"x1", 10}, {"y1", -5}, {"x2", 10}, {"y2", 5}}},
                     {"add_line", {{"x1", 20}, {"y1", -5}, {"x2", 20}, {"y2", 5}}}});
    Json s = edit("Sketch1", "trim", {{"entity", "Line1"}, {"x", 15}, {"y", 0}}, "Trimmed Line1.");
    expectPoint(entity(s, "Line1")["geometry"]["end"], 10, 0);
    expectPoint(entity(s, "Line4")["geometry"]["start"], 20, 0);
    expectPoint(entity(s, "Line4")["geometry"]["end"], 30, 0);
    EXPECT_EQ(constraints(s), (std::vector<std::string>{"collinear Line1 Line4", "coincident Line1.end Line2",
                                                        "coincident Line4.start Line3"}));

    draw("Sketch2", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}}},
                     {"add_constraint", {{"type", "horizontal"}, {"a", "Line1"}}}});
    s = edit("Sketch2", "trim", {{"entity", "Line1"}, {"x", 15}, {"y", 0}},
             "Deleted Line1 (nothing crosses it).");
    EXPECT_TRUE(s["entities"].empty());
    EXPECT_TRUE(s["constraints"].empty());

    draw("Sketch3", {{"add_circle", {{"cx", 0}, {"cy", 0}, {"radius", 5}}},
                     {"add_line", {{"x1", -8}, {"y1", 0}, {"x2", 8}, {"y2", 0}}}});
    s = edit("Sketch3", "trim", {{"entity", "Circle1"}, {"x", 0}, {"y", 5}}, "Trimmed Circle1.");
    EXPECT_EQ(s["entities"][0]["name"], "Arc1");
    EXPECT_NEAR(s["entities"][0]["geometry"]["startAngle"].get<double>(), 180.0, 1e-6);
    EXPECT_NEAR(s["entities"][0]["geometry"]["sweepAngle"].get<double>(), 180.0, 1e-6);

    // A circle a rectangle's corner only touches is crossed once: deleted, not a full-turn arc.
    draw("Sketch4", {{"add_circle", {{"cx", 0}, {"cy", 0}, {"radius", 5}}},
                     {"add_rectangle", {{"x1", 5}, {"y1", 0}, {"x2", 9}, {"y2", 3}}}});
    s = edit("Sketch4", "trim", {{"entity", "Circle1"}, {"x", -5}, {"y", 0}},
             "Deleted Circle1 (nothing crosses it).");
    EXPECT_EQ(s["entities"].size(), 1u);
}

TEST_F(SketchEditing, ExtendReachesTheNextCurve)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
                     {"add_line", {{"x1", 20}, {"y1", -5}, {"x2", 20}, {"y2", 5}}}});
    refuse("Sketch1", "extend", {{"entity", "Line1"}, {"x", 1}, {"y", 0}},
           "There's nothing in the way of Line1's start to extend it to.");
    Json s = edit("Sketch1", "extend", {{"entity", "Line1"}, {"x", 9}, {"y", 0}}, "Extended Line1.");
    expectPoint(entity(s, "Line1")["geometry"]["end"], 20, 0);
    EXPECT_EQ(constraints(s), (std::vector<std::string>{"coincident Line1.end Line2"}));

    // An arc from 0 sweeping 90 and a line crossing its circle at 120 and 300 degrees.
    const double h = 7.5 * std::sqrt(3.0) / 2.0;
    draw("Sketch2",
         {{"add_arc", {{"cx", 0}, {"cy", 0}, {"radius", 5}, {"start_angle", 0}, {"sweep_angle", 90}}},
          {"add_line", {{"x1", -3.75}, {"y1", h}, {"x2", 3.75}, {"y2", -h}}}});
    s = edit("Sketch2", "extend", {{"entity", "Arc1"}, {"x", 0}, {"y", 5}}, "Extended Arc1.");
    EXPECT_NEAR(entity(s, "Arc1")["geometry"]["sweepAngle"].get<double>(), 120.0, 1e-6);
    ASSERT_EQ(text(call("undo")), "Undid extend.");
    s = edit("Sketch2", "extend", {{"entity", "Arc1"}, {"x", 5}, {"y", 0}}, "Extended Arc1.");
    EXPECT_NEAR(entity(s, "Arc1")["geometry"]["startAngle"].get<double>(), 300.0, 1e-6);
    EXPECT_NEAR(entity(s, "Arc1")["geometry"]["sweepAngle"].get<double>(), 150.0, 1e-6);
}

TEST_F(SketchEditing, MoveEntitiesCarriesConstrainedGeometryAlong)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
                     {"add_line", {{"x1", 10}, {"y1", 0}, {"x2", 10}, {"y2", 10}}},
                     {"add_point", {{"x", 30}, {"y", 0}}},
                     {"add_constraint", {{"type", "coincident"}, {"a", "Line1.end"}, {"b", "Line2.start"}}},
                     {"add_constraint", {{"type", "fix"}, {"a", "Point1"}}}});
    Json s = edit("Sketch1", "move_entities", {{"entities", "Line1"}, {"x", 5}, {"y", 0}}, "Moved 1 entity.");
    expectPoint(entity(s, "Line1")["geometry"]["start"], 5, 0);
    expectPoint(entity(s, "Line2")["geometry"]["start"], 15, 0);
    expectPoint(entity(s, "Line2")["geometry"]["end"], 10, 10);

    s = edit("Sketch1", "move_entities", {{"entities", "Point1"}, {"x", 0}, {"y", "2 cm"}},
             "Moved 1 entity.");
    expectPoint(entity(s, "Point1")["geometry"]["position"], 30, 20);
    EXPECT_EQ(s["constraints"][1]["id"], "Fix1");
    expectPoint(s["constraints"][1]["data"], 30, 20);

    call("add_constraint",
         {{"sketch", "Sketch1"}, {"type", "distance"}, {"a", "Point1"}, {"b", "Line2.end"}});
    refuse("Sketch1", "move_entities", {{"entities", "Line2"}, {"x", 5}, {"y", 0}},
           "The sketch's constraints keep Line2 from moving there.");
}

}  // namespace
}  // namespace cad::test
