// End to end: values that mean nothing are refused with a message naming the argument, before
// anything changes: points that are not three numbers, negative hole and thread sizes, a mirror
// of a curve, a hole off the body, and arguments of the wrong JSON type.
#include <gtest/gtest.h>

#include <string>

#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

class ArgumentValues : public ModellingFixture {
protected:
    /// Box1, 40 mm cube centred on the Z axis below the XY plane; Sketch1 on XY with Point1 at
    /// its middle.
    void drawBlock()
    {
        ok("create_box", {{"width", 40}, {"depth", 40}, {"height", 40}, {"x", -20}, {"y", -20}, {"z", -40}});
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_point", {{"sketch", "Sketch1"}, {"x", 0}, {"y", 0}});
    }

    struct Refusal {
        const char* tool;
        Json arguments;
        std::string message;
    };

    void expectRefusals(const std::vector<Refusal>& cases)
    {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(std::string(c.tool) + " " + c.arguments.dump());
            refused(c.tool, c.arguments, c.message);
        }
    }
};

TEST_F(ArgumentValues, PointsOfSplitsAreThreeNumbers)
{
    drawBlock();
    const std::string keep = "split_body: 'keep' must be a point \"x,y,z\": three numbers in mm.";
    const std::string at = "split_piece: 'at' must be a point \"x,y,z\": three numbers in mm.";
    expectRefusals({
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", "nan"}}, keep},
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", "nan,0,0"}}, keep},
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", "a,b,c"}}, keep},
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", "1,2"}}, keep},
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", "1,2,3,4"}}, keep},
        {"split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", 5}}, "split_body: 'keep' must be text."},
        {"split_body",
         {{"tool", "YZ"}, {"target", "Box1"}, {"pieces", "10,0,-20; inf,0,-20"}},
         "split_body: 'pieces' must be points \"x,y,z; x,y,z; ...\": three numbers in mm each."},
    });
    EXPECT_EQ(ok("split_body", {{"tool", "YZ"}, {"target", "Box1"}, {"keep", " 10, 0 ,-20 "}}),
              "Added Split1 to Box1.");
    expectRefusals({
        {"split_piece", {{"source", "Split1"}, {"source_body", "Box1"}, {"at", "nan,0,0"}}, at},
        {"split_piece", {{"source", "Split1"}, {"source_body", "Box1"}, {"at", "x"}}, at},
        {"edit_split_body",
         {{"feature", "Split1"}, {"keep", "1e999,0,0"}},
         "edit_split_body: 'keep' must be a point \"x,y,z\": three numbers in mm."},
    });
    EXPECT_EQ(ok("split_piece", {{"source", "Split1"}, {"source_body", "Box1"}, {"at", "-10;0;-20"}}),
              "Created Body1 with Piece1.");
}

TEST_F(ArgumentValues, HoleAndThreadSizesAreNotNegative)
{
    drawBlock();
    const Json hole = {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}};
    const auto with = [&hole](Json extra) {
        Json arguments = hole;
        arguments.update(extra);
        return arguments;
    };
    expectRefusals({
        {"hole", with({{"tip_angle", -30}}), "hole: 'tip_angle' can't be negative (0 makes a flat bottom)."},
        {"hole", with({{"size", "M6"}, {"kind", "counterbore"}, {"counterbore_diameter", -8}}),
         "hole: 'counterbore_diameter' can't be negative (0 takes it from the size)."},
        {"hole", with({{"size", "M6"}, {"kind", "counterbore"}, {"counterbore_depth", -2}}),
         "hole: 'counterbore_depth' can't be negative (0 takes it from the size)."},
        {"hole", with({{"size", "M6"}, {"kind", "countersink"}, {"countersink_diameter", -8}}),
         "hole: 'countersink_diameter' can't be negative (0 takes it from the size)."},
        {"hole", with({{"kind", "countersink"}, {"countersink_diameter", 8}, {"countersink_angle", -90}}),
         "hole: 'countersink_angle' can't be negative (0 takes it from the size)."},
        {"hole", with({{"size", "M6"}, {"thread_length", -1}}),
         "hole: 'thread_length' can't be negative (0 threads the whole hole)."},
    });
    ok("hole", hole);
    ok("thread", {{"body", "Box1"}, {"face", "Hole1.wall(Point1)"}, {"size", "M6"}});
    expectRefusals({
        {"edit_hole",
         {{"feature", "Hole1"}, {"tip_angle", -1}},
         "edit_hole: 'tip_angle' can't be negative (0 makes a flat bottom)."},
        {"edit_thread",
         {{"feature", "Thread1"}, {"length", -1}},
         "edit_thread: 'length' can't be negative (0 threads the whole face)."},
        {"thread",
         {{"body", "Box1"}, {"face", "Hole1.wall(Point1)"}, {"size", "M6"}, {"length", "-3"}},
         "thread: 'length' can't be negative (0 threads the whole face)."},
    });
    EXPECT_EQ(ok("edit_thread", {{"feature", "Thread1"}, {"length", 0}}), "Edited Thread1.");
}

TEST_F(ArgumentValues, AHoleOffTheBodyAndAMirrorOfACurveAreRefused)
{
    drawBlock();
    ok("add_point", {{"sketch", "Sketch1"}, {"x", 200}, {"y", 20}});
    const std::string off = "Point2 of Sketch1 is off the body: its hole would cut nothing.";
    EXPECT_EQ(refused("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}}), off);
    EXPECT_EQ(ok("hole", {{"sketch", "Sketch1"},
                          {"target", "Box1"},
                          {"diameter", 5},
                          {"points", "Point1"},
                          {"name", "Drill"}}),
              "Made 1 hole in Box1 (Drill).");
    EXPECT_EQ(refused("edit_hole", {{"feature", "Drill"}, {"points", "Point1; Point2"}}), off);
    // A later edit of the sketch that moves the point off keeps the hole building.
    ok("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Point1"}, {"x", 300}, {"y", 0}});
    EXPECT_EQ(reportOf("Drill")["error"], "");

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}});
    refused("mirror_body", {{"source", "Sketch2/Line1"}, {"plane", "YZ"}},
            "Mirror1: 'Sketch2/Line1' has no solid to mirror.");
    refused("mirror_body", {{"source", "Box1/Box1.top"}, {"plane", "YZ"}},
            "Mirror1: 'Box1/Box1.top' has no solid to mirror.");
    EXPECT_EQ(ok("mirror_body", {{"source", "Box1"}, {"plane", "YZ"}}), "Created Body1 with Mirror1.");
}

TEST_F(ArgumentValues, ArgumentsOfTheWrongTypeAreRefused)
{
    drawBlock();
    const Json edge = "Edge(Box1.front, Box1.top)";
    expectRefusals({
        {"hole",
         {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"name", true}},
         "hole: 'name' must be text."},
        {"fillet",
         {{"body", "Box1"}, {"edges", edge}, {"radius", 1}, {"tangent_chain", "yes"}},
         "fillet: 'tangent_chain' must be true or false."},
        {"fillet",
         {{"body", "Box1"}, {"edges", edge}, {"radius", 1}, {"name", 3}},
         "fillet: 'name' must be text."},
        {"chamfer",
         {{"body", "Box1"}, {"edges", edge}, {"distance", 1}, {"tangent_chain", 0}},
         "chamfer: 'tangent_chain' must be true or false."},
        {"create_sketch", {{"plane", "XY"}, {"name", false}}, "create_sketch: 'name' must be text."},
        {"add_plane",
         {{"references", "XY"}, {"distance", 5}, {"name", 1}},
         "add_plane: 'name' must be text."},
        {"extrude", {{"sketch", "Sketch1"}, {"distance", 5}, {"body", 5}}, "extrude: 'body' must be text."},
        {"revolve",
         {{"sketch", "Sketch1"}, {"axis", "X"}, {"symmetric", "true"}},
         "revolve: 'symmetric' must be true or false."},
        {"ground_instance",
         {{"instance", "Component1:1"}, {"grounded", "no"}},
         "ground_instance: 'grounded' must be true or false."},
    });
    // An unknown argument is still told first.
    refused("fillet",
            {{"body", "Box1"}, {"edges", edge}, {"radius", 1}, {"tangent_chain", "yes"}, {"size", 2}},
            "fillet: unknown argument 'size'. Expected one of: body, edges, radius, name, tangent_chain.");
}

}  // namespace
}  // namespace cad::test
