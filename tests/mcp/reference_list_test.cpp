// End to end: a list argument names each reference once. Repeats, in any spelling of one object,
// fold into their first place before anything is built, and a list longer than the bound is
// refused before it costs anything.
#include <gtest/gtest.h>

#include <string>

#include "tests/mcp/modelling_fixture.h"

namespace cad::test {
namespace {

/// `item` `count` times, separated by ";".
std::string repeated(const std::string& item, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ";") + item;
    }
    return text;
}

class ReferenceLists : public ModellingFixture {
protected:
    /// A 30 mm line on XZ to sweep along and a circle of radius 2 on XY to sweep.
    void drawSweep()
    {
        ok("create_sketch", {{"plane", "XZ"}});
        ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 30}});
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_circle", {{"sketch", "Sketch2"}, {"cx", 0}, {"cy", 0}, {"radius", 2}});
    }
};

TEST_F(ReferenceLists, RepeatedBodiesArePatternedOnce)
{
    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    EXPECT_EQ(ok("pattern_bodies", {{"bodies", "Box1;Box1; box1"},
                                    {"pattern", "rectangular"},
                                    {"direction", "X"},
                                    {"count", 3},
                                    {"spacing", 20}}),
              "Made 2 bodies.");
    EXPECT_FALSE(reportOf("Body1").is_null());
    EXPECT_FALSE(reportOf("Body2").is_null());
    EXPECT_TRUE(reportOf("Body3").is_null());
}

TEST_F(ReferenceLists, FeaturesKeepEachReferenceOnce)
{
    drawSweep();
    ok("sweep", {{"sketch", "Sketch2"}, {"path", repeated("Sketch1/Line1", 5000)}});
    EXPECT_EQ(reportOf("Sweep1")["params"]["path"], Json::array({"Sketch1/Line1"}));

    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 100}});
    ok("create_box", {{"width", 4}, {"depth", 4}, {"height", 30}, {"x", 103}, {"y", 3}});
    ok("combine", {{"target", "Box1"}, {"tools", repeated("Box2", 5000) + ";box2"}, {"operation", "cut"}});
    EXPECT_EQ(reportOf("Combine1")["params"]["tools"], Json::array({"Box2"}));
    EXPECT_NEAR(reportOf("Box1")["volume"].get<double>(), 1000.0 - 160.0, 1e-6);

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch3"}, {"x1", 100}, {"y1", -20}, {"x2", 140}, {"y2", -20}});
    ok("pattern_path", {{"path", repeated("Sketch3/Line1", 5000)}, {"count", 2}, {"target", "Box1"}});
    EXPECT_EQ(reportOf("PathPattern1")["params"]["path"], Json::array({"Sketch3/Line1"}));

    const std::string edge = "Edge(Box1.front, Box1.top)";
    EXPECT_EQ(
        ok("fillet", {{"body", "Box1"}, {"edges", edge + "; " + edge + ";Box1/" + edge}, {"radius", 1}}),
        "Rounded 1 edge of Box1 (Fillet1).");
}

TEST_F(ReferenceLists, RepeatedHolePointsDrillOnce)
{
    ok("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}, {"z", -20}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_point", {{"sketch", "Sketch1"}, {"x", 20}, {"y", 20}});
    EXPECT_EQ(
        ok("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"points", "Point1;Point1"}}),
        "Made 1 hole in Box1 (Hole1).");
}

TEST_F(ReferenceLists, ListsBeyondTheBoundAreRefused)
{
    drawSweep();
    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    std::string many;
    for (int i = 0; i <= 10000; ++i) {
        many += (i == 0 ? "" : ";") + std::string("Body") + std::to_string(i);
    }
    refused("combine", {{"target", "Box1"}, {"tools", many}, {"operation", "cut"}},
            "combine: 'tools' names more than 10000 references.");
    refused("sweep", {{"sketch", "Sketch2"}, {"path", many}},
            "sweep: 'path' names more than 10000 references.");
    refused("fillet", {{"body", "Box1"}, {"edges", many}, {"radius", 1}},
            "fillet: 'edges' names more than 10000 references.");
    refused("pattern_bodies", {{"bodies", many}, {"pattern", "rectangular"}, {"direction", "X"}},
            "pattern_bodies: 'bodies' names more than 10000 references.");
}

}  // namespace
}  // namespace cad::test
