// End to end: an MCP client fillets and chamfers a sketch corner and patterns sketch entities in a
// row, around a centre and along a path, then edits a pattern, with tools/call lines through the
// request handler and the test host; every edit undoes and redoes exactly and refusals change
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/mcp/sketch_session.h"

namespace cad::test {
namespace {

using SketchCornersAndPatterns = SketchSession;
using Texts = std::vector<std::string>;

/// The constraints as "id kind ref ref" texts.
Texts constraintIds(const Json& sketch)
{
    Texts out;
    for (const Json& c : sketch["constraints"]) {
        std::string line = c["id"].get<std::string>() + " " + c["kind"].get<std::string>();
        for (const Json& r : c["refs"]) {
            line += " " + r.get<std::string>();
        }
        out.push_back(line);
    }
    return out;
}

class CornerSession : public SketchCornersAndPatterns {
protected:
    /// Line1 (0,0)-(10,0) and Line2 (10,0)-(10,10) joined at (10,0), Line1 10 long.
    void drawCorner()
    {
        draw("Sketch1",
             {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
              {"add_line", {{"x1", 10}, {"y1", 0}, {"x2", 10}, {"y2", 10}}},
              {"add_constraint", {{"type", "coincident"}, {"a", "Line1.end"}, {"b", "Line2.start"}}},
              {"add_constraint", {{"type", "length"}, {"a", "Line1"}, {"value", 10}}}});
    }
};

TEST_F(CornerSession, FilletTrimsTheLinesAndKeepsTheCornerAsAPoint)
{
    drawCorner();
    const Json s = edit("Sketch1", "sketch_fillet", {{"corner", "Line1.end"}, {"radius", 5}},
                        "Filleted Line1.end with Arc1.");
    expectPoint(entity(s, "Line1")["geometry"]["start"], 0, 0);
    expectPoint(entity(s, "Line1")["geometry"]["end"], 5, 0);
    expectPoint(entity(s, "Line2")["geometry"]["start"], 10, 5);
    expectPoint(entity(s, "Line2")["geometry"]["end"], 10, 10);
    const Json& arc = entity(s, "Arc1");
    expectPoint(arc["geometry"]["center"], 5, 5);
    EXPECT_EQ(arc["geometry"]["radius"], 5.0);
    EXPECT_EQ(arc["geometry"]["startAngle"], -90.0);
    EXPECT_EQ(arc["geometry"]["sweepAngle"], 90.0);
    EXPECT_FALSE(arc["construction"].get<bool>());
    expectPoint(entity(s, "Point1")["geometry"]["position"], 10, 0);
    EXPECT_TRUE(entity(s, "Point1")["construction"].get<bool>());
    EXPECT_EQ(constraintIds(s),
              (Texts{"Length1 distance Point1 Line1.start", "Coincident1 coincident Point1 Line1",
                     "Coincident2 coincident Point1 Line2", "Coincident3 coincident Arc1.start Line1.end",
                     "Coincident4 coincident Arc1.end Line2.start", "Tangent1 tangent Line1 Arc1",
                     "Tangent2 tangent Line2 Arc1", "Radius1 radius Arc1"}));
    EXPECT_EQ(s["constraints"][0]["value"], 10.0);
    EXPECT_EQ(s["constraints"][7]["value"], 5.0);

    // The dimension still measures from the sharp corner.
    ASSERT_FALSE(
        isError(call("edit_constraint", {{"sketch", "Sketch1"}, {"constraint", "Length1"}, {"value", 12}})));
    const Json moved = inspect("Sketch1");
    const Json& corner = entity(moved, "Point1")["geometry"]["position"];
    const Json& start = entity(moved, "Line1")["geometry"]["start"];
    EXPECT_NEAR(std::hypot(corner[0].get<double>() - start[0].get<double>(),
                           corner[1].get<double>() - start[1].get<double>()),
                12.0, 1e-6);
}

TEST_F(CornerSession, ChamferAndRefusals)
{
    drawCorner();
    Json s = edit("Sketch1", "sketch_chamfer", {{"corner", "Line1.end"}, {"distance", 3}, {"distance2", 5}},
                  "Chamfered Line1.end with Line3.");
    expectPoint(entity(s, "Line3")["geometry"]["start"], 7, 0);
    expectPoint(entity(s, "Line3")["geometry"]["end"], 10, 5);
    EXPECT_EQ(constraintIds(s).back(), "Distance2 distance Point1 Line2.start");
    ASSERT_EQ(text(call("undo")), "Undid sketch_chamfer.");

    // Naming the second line's end makes it the first line: the distance runs along Line2.
    s = edit("Sketch1", "sketch_chamfer", {{"corner", "Line2.start"}, {"distance", "2 mm"}},
             "Chamfered Line2.start with Line3.");
    expectPoint(entity(s, "Line3")["geometry"]["start"], 10, 2);
    expectPoint(entity(s, "Line3")["geometry"]["end"], 8, 0);
    EXPECT_EQ(constraintIds(s).back(), "EqualDistance1 equal_distance Point1 Line2.start Line1.end");
    ASSERT_EQ(text(call("undo")), "Undid sketch_chamfer.");

    const std::pair<Json, const char*> refusals[] = {
        {{{"corner", "Line1.end"}, {"radius", 10}},
         "That radius is too large for these lines (the largest that fits is about 10.000000 mm)."},
        {{{"corner", "Line1"}, {"radius", 1}}, "Line1 is not a corner where exactly two lines meet."},
        {{{"corner", "Line1.start"}, {"radius", 1}},
         "Line1.start is not a corner where exactly two lines meet."},
        {{{"corner", "Line1.end"}, {"radius", 0}}, "The radius must be greater than zero."},
        {{{"corner", "Line1.end"}, {"radius", "-1 mm"}}, "The radius must be greater than zero."},
        {{{"corner", "  "}, {"radius", 1}},
         "sketch_fillet: 'corner' must name a line end such as \"Line1.end\"."},
        {{{"corner", "Line1.end"}}, "sketch_fillet: missing length argument 'radius'."},
        {{{"corner", "Line1.end"}, {"radius", 1}, {"distance", 1}},
         "sketch_fillet: unknown argument 'distance'. Expected one of: sketch, corner, radius."},
    };
    for (const auto& [arguments, reply] : refusals) {
        refuse("Sketch1", "sketch_fillet", arguments, reply);
    }
    refuse("Sketch1", "sketch_chamfer", {{"corner", "Line1.end"}, {"distance", 1}, {"distance2", 10}},
           "That chamfer is longer than the lines it cuts.");
    refuse("Sketch1", "sketch_chamfer", {{"corner", "Line1.end"}, {"distance", 1}, {"distance2", "abc"}},
           "sketch_chamfer: 'distance2': There's no parameter 'abc'.");
    const Json reply = call("sketch_fillet", {{"sketch", "a/b"}, {"corner", "Line1.end"}, {"radius", 1}});
    EXPECT_EQ(text(reply), "No sketch named 'a/b' exists.");
    EXPECT_TRUE(isError(reply));
}

using PatternSession = SketchCornersAndPatterns;

TEST_F(PatternSession, RectangularAndCircularCopies)
{
    draw("Sketch1", {{"add_circle", {{"cx", 0}, {"cy", 0}, {"radius", 1}}},
                     {"add_line", {{"x1", 10}, {"y1", 0}, {"x2", 20}, {"y2", 0}}}});
    Json s = edit("Sketch1", "sketch_pattern_rectangular", {{"entities", "Circle1"}},
                  "Patterned 1 entity into 2 copies. (Pattern1)");
    expectPoint(entity(s, "Circle2")["geometry"]["center"], 10, 0);
    EXPECT_EQ(s["patterns"], Json::parse(R"([{"id":"Pattern1","command":"sketch_pattern_rectangular",
        "arguments":[["entities","Circle1"]],"copies":["Circle2"]}])"));

    s = edit("Sketch1", "sketch_pattern_circular", {{"entities", "Line1"}, {"count", 4}, {"angle", 180}},
             "Patterned 1 entity into 4 copies. (Pattern2)");
    const std::pair<const char*, double> turned[] = {{"Line2", 60}, {"Line3", 120}, {"Line4", 180}};
    for (const auto& [name, degrees] : turned) {
        const double a = degrees * 3.141592653589793 / 180.0;
        expectPoint(entity(s, name)["geometry"]["start"], 10 * std::cos(a), 10 * std::sin(a));
        expectPoint(entity(s, name)["geometry"]["end"], 20 * std::cos(a), 20 * std::sin(a));
    }
    EXPECT_EQ(s["patterns"][1]["copies"], Json::parse(R"(["Line2","Line3","Line4"])"));

    refuse("Sketch1", "sketch_pattern_circular", {{"entities", "Line1"}, {"center", "Line1"}},
           "'Line1' isn't a point in the sketch.");
    refuse("Sketch1", "sketch_pattern_circular", {{"entities", "Line1"}, {"count", 1}},
           "A pattern needs at least two copies.");
}

TEST_F(PatternSession, ShapeConstraintsAmongTheChosenAreCopied)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
                     {"add_line", {{"x1", 10}, {"y1", 0}, {"x2", 10}, {"y2", 10}}},
                     {"add_line", {{"x1", 0}, {"y1", 5}, {"x2", 10}, {"y2", 5}}},
                     {"add_constraint", {{"type", "coincident"}, {"a", "Line1.end"}, {"b", "Line2.start"}}},
                     {"add_constraint", {{"type", "coincident"}, {"a", "Line1.start"}, {"b", "Origin"}}},
                     {"add_constraint", {{"type", "coincident"}, {"a", "Line3.start"}, {"b", "YAxis"}}},
                     {"add_constraint", {{"type", "parallel"}, {"a", "Line1"}, {"b", "Line3"}}}});
    const Json s = edit("Sketch1", "sketch_pattern_rectangular",
                        {{"entities", "Line1; Line2; Line3"}, {"angle", 90}, {"spacing", 20}},
                        "Patterned 3 entities into 2 copies. (Pattern1)");
    const Texts all = constraintIds(s);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4], "Coincident4 coincident Line4.end Line5.start");
    EXPECT_EQ(all[5], "Parallel4 parallel Line4 Line6");
    expectPoint(entity(s, "Line4")["geometry"]["start"], 0, 20);
}

TEST_F(PatternSession, EditingRemakesTheCopiesAndKeepsTheArgumentsKinds)
{
    draw("Sketch1", {{"add_circle", {{"cx", 0}, {"cy", 0}, {"radius", 1}}},
                     {"add_line", {{"x1", 0}, {"y1", -5}, {"x2", 0}, {"y2", -9}}}});
    ASSERT_EQ(
        text(call("sketch_pattern_rectangular",
                  {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"count", 3}, {"spacing", "0.5in"}})),
        "Patterned 1 entity into 3 copies. (Pattern1)");
    // A constraint on a copy goes with the copy.
    ASSERT_FALSE(isError(call(
        "add_constraint",
        {{"sketch", "Sketch1"}, {"type", "coincident"}, {"a", "Line1.start"}, {"b", "Circle3.center"}})));

    Json s = edit("Sketch1", "edit_sketch_pattern", {{"pattern", "Pattern1"}, {"count", 5}},
                  "Remade Pattern1: Patterned 1 entity into 5 copies.");
    EXPECT_EQ(s["patterns"], Json::parse(R"([{"id":"Pattern1","command":"sketch_pattern_rectangular",
        "arguments":[["entities","Circle1"],["count",5],["spacing","0.5in"]],
        "copies":["Circle2","Circle3","Circle4","Circle5"]}])"));
    expectPoint(entity(s, "Circle5")["geometry"]["center"], 4 * 12.7, 0);
    EXPECT_TRUE(s["constraints"].empty());

    s = edit("Sketch1", "edit_sketch_pattern", {{"pattern", "Pattern1"}, {"count2", 2.0}, {"spacing2", 3}},
             "Remade Pattern1: Patterned 1 entity into 10 copies.");
    EXPECT_EQ(s["patterns"][0]["arguments"][3], Json::parse(R"(["count2",2.0])"));

    refuse("Sketch1", "edit_sketch_pattern", {{"pattern", "Pattern7"}, {"count", 2}},
           "No pattern named 'Pattern7' in Sketch1.");
    refuse("Sketch1", "edit_sketch_pattern", {{"count", 2}},
           "edit_sketch_pattern: give the sketch and the pattern (e.g. \"Pattern1\").");
    refuse("Sketch1", "edit_sketch_pattern", {{"pattern", "Pattern1"}, {"follow", false}},
           "sketch_pattern_rectangular: unknown argument 'follow'. Expected one of: sketch, entities, count, "
           "spacing, angle, count2, spacing2, angle2.");
    refuse("Sketch1", "edit_sketch_pattern", {{"pattern", "Pattern1"}, {"count", 0}},
           "sketch_pattern_rectangular: counts must be whole numbers from 1 to 1000.");
}

TEST_F(PatternSession, PathCopiesTurnWithThePathAndNeverOver)
{
    draw("Sketch1",
         {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 100}, {"y2", 0}}},
          {"add_arc", {{"cx", 100}, {"cy", 20}, {"radius", 20}, {"start_angle", -90}, {"sweep_angle", 180}}},
          {"add_line", {{"x1", 100}, {"y1", 40}, {"x2", 0}, {"y2", 40}}},
          {"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 5}}}});
    Json s = edit("Sketch1", "sketch_pattern_path",
                  {{"entities", "Line3"}, {"path", "Line1; Arc1; Line2"}, {"count", 3}},
                  "Patterned 1 entity into 3 copies. (Pattern1)");
    expectPoint(entity(s, "Line4")["geometry"]["start"], 120, 20);
    expectPoint(entity(s, "Line4")["geometry"]["end"], 115, 20);
    expectPoint(entity(s, "Line5")["geometry"]["start"], 0, 40);
    expectPoint(entity(s, "Line5")["geometry"]["end"], 0, 35);
    ASSERT_EQ(text(call("undo")), "Undid sketch_pattern_path.");

    s = edit("Sketch1", "sketch_pattern_path",
             {{"entities", "Line3"},
              {"path", "Line2;Arc1;Line1"},
              {"count", 2},
              {"spacing", 50},
              {"follow", false}},
             "Patterned 1 entity into 2 copies. (Pattern1)");
    expectPoint(entity(s, "Line4")["geometry"]["start"], 50, 0);
    expectPoint(entity(s, "Line4")["geometry"]["end"], 50, 5);

    refuse("Sketch1", "sketch_pattern_path", {{"entities", "Line3"}, {"path", "Line1; Line9"}},
           "No entity named 'Line9'.");
    refuse("Sketch1", "sketch_pattern_path", {{"entities", "Line3"}, {"path", "Line1; Line2"}},
           "The path's curves don't join end to end in one chain.");
    refuse("Sketch1", "sketch_pattern_path",
           {{"entities", "Line3"}, {"path", "Line1"}, {"count", 3}, {"spacing", 60}},
           "The copies don't fit on the path at that spacing.");
    refuse("Sketch1", "sketch_pattern_path", {{"entities", "Line3"}, {"path", " ; "}},
           "sketch_pattern_path: give the path's curves, separated by ';'.");
}

TEST_F(PatternSession, BadInputChangesNothing)
{
    draw("Sketch1", {{"add_circle", {{"cx", 0}, {"cy", 0}, {"radius", 1}}}});
    const char* counts = "sketch_pattern_rectangular: counts must be whole numbers from 1 to 1000.";
    const std::pair<Json, std::string> refusals[] = {
        {{{"entities", "Circle1"}, {"count", 2.5}}, counts},
        {{{"entities", "Circle1"}, {"count", 1001}}, counts},
        {{{"entities", "Circle1"}, {"count", "3"}}, counts},
        {{{"entities", "Circle1"}, {"count2", -1}}, counts},
        {{{"entities", "Circle1"}, {"count", true}}, counts},
        {{{"entities", "Circle1"}, {"count", 1000}, {"count2", 1000}},
         "That pattern would copy 999999 entities; a pattern may copy at most 10000."},
        {{{"entities", "Circle1"}, {"count", 101}, {"count2", 101}},
         "That pattern would copy 10200 entities; a pattern may copy at most 10000."},
        {{{"entities", "Circle1"}, {"count", 3}, {"spacing", 1e308}},
         "sketch_pattern_rectangular: 'spacing' is out of range: lengths and coordinates must stay within "
         "\u00b11e7 mm (10 km), where the model keeps its precision."},
        {{{"entities", "Circle1"}, {"count", 1}}, "A pattern needs at least two copies."},
        {{{"entities", "Circle1"}, {"angle", "east"}},
         "sketch_pattern_rectangular: 'angle' must be a number of degrees."},
        {{{"entities", " ; "}}, "sketch_pattern_rectangular: say which entities, separated by ';'."},
        {{{"entities", "Circle9"}}, "No entity named 'Circle9'."},
        {{{"entities", "Circle1"}, {"center", "Origin"}},
         "sketch_pattern_rectangular: unknown argument 'center'. Expected one of: sketch, entities, count, "
         "spacing, angle, count2, spacing2, angle2."},
    };
    for (const auto& [arguments, reply] : refusals) {
        SCOPED_TRACE(arguments.dump());
        refuse("Sketch1", "sketch_pattern_rectangular", arguments, reply);
    }
    refuse("Sketch1", "sketch_pattern_path", {{"entities", "Circle1"}, {"path", "Circle1"}, {"follow", 1}},
           "sketch_pattern_path: 'follow' must be true or false.");
    const Json reply = call("sketch_pattern_rectangular", {{"sketch", "a/b"}, {"entities", "Circle1"}});
    EXPECT_EQ(text(reply), "No sketch named 'a/b' exists.");
    EXPECT_TRUE(isError(reply));
}

}  // namespace
}  // namespace cad::test
