// get_sketch through the request handler: named points that add_constraint accepts as written,
// constraints with values and expressions, patterns, freedom, every entity kind's geometry in
// millimetres, and refusals. No call changes the document.
#include <gtest/gtest.h>

#include <string>

#include "core/document/sketch_object.h"
#include "core/mcp/report_json.h"
#include "core/mcp/sketch_report.h"
#include "core/sketch/sketch_plane.h"
#include "tests/mcp/reading_fixture.h"

namespace cad::test {
namespace {

using SketchReport = ReadingFixture;

std::vector<std::string> pointNames(const Json& entity)
{
    std::vector<std::string> names;
    for (const Json& point : entity["points"]) {
        names.push_back(point["name"]);
    }
    return names;
}

TEST_F(SketchReport, NamedPointsAreReferencesThatConstraintsTake)
{
    edit("create_sketch", {{"plane", "XY"}});
    edit("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
    Json sketch = read("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_EQ(sketch["units"], "mm");
    EXPECT_EQ(sketch["displayUnit"], "mm");
    EXPECT_EQ(sketch["name"], "Sketch1");
    EXPECT_EQ(sketch["plane"], Json::parse(R"({"origin":[0.0,0.0,0.0],"normal":[0.0,0.0,1.0],
        "xDirection":[1.0,0.0,0.0],"yDirection":[0.0,1.0,0.0]})"));
    ASSERT_EQ(sketch["entities"].size(), 1u);
    const Json& rectangle = sketch["entities"][0];
    EXPECT_EQ(rectangle["kind"], "Rectangle");
    EXPECT_EQ(rectangle["corner"], Json::array({0.0, 0.0}));
    EXPECT_EQ(rectangle["width"], 40.0);
    EXPECT_FALSE(rectangle["construction"].get<bool>());
    EXPECT_EQ(pointNames(rectangle),
              (std::vector<std::string>{"Rectangle1.bottom_left", "Rectangle1.bottom_right",
                                        "Rectangle1.top_right", "Rectangle1.top_left", "Rectangle1.center"}));
    EXPECT_EQ(rectangle["points"][2]["at"], Json::array({40.0, 20.0}));
    EXPECT_TRUE(sketch["constraints"].empty());
    const int freeBefore = sketch["freedom"]["free"];
    EXPECT_GT(freeBefore, 0);

    // Names copied from the answer, a parameter driving the value.
    host.document().setParameters({Parameter{"gap", Expression{"7"}, ""}});
    const std::string corner = sketch["entities"][0]["points"][0]["name"];
    edit("add_constraint", {{"sketch", "Sketch1"}, {"type", "coincident"}, {"a", corner}, {"b", "Origin"}});
    edit("add_constraint", {{"sketch", "Sketch1"},
                            {"type", "horizontal_distance"},
                            {"a", "Origin"},
                            {"b", sketch["entities"][0]["points"][1]["name"]},
                            {"value", "gap"}});
    sketch = read("get_sketch", {{"sketch", "sketch1"}});
    ASSERT_EQ(sketch["constraints"].size(), 2u);
    EXPECT_EQ(sketch["constraints"][0], Json::parse(R"({"id":"Coincident1","kind":"coincident",
                              "references":["Rectangle1.bottom_left","Origin"]})"));
    EXPECT_EQ(sketch["constraints"][1],
              Json::parse(R"({"id":"HorizontalDistance1","kind":"horizontal_distance",
                              "references":["Origin","Rectangle1.bottom_right"],"value":7.0,
                              "expression":"gap","driving":true})"));
    EXPECT_EQ(sketch["freedom"]["free"], freeBefore - 3);
    EXPECT_EQ(sketch["entities"][0]["width"], 7.0);
}

TEST_F(SketchReport, AFullyConstrainedSketchHasNoFreedomLeft)
{
    edit("create_sketch", {{"plane", "XY"}});
    edit("add_circle", {{"sketch", "Sketch1"}, {"cx", 3}, {"cy", 4}, {"radius", 2}});
    edit("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Circle1.center"}});
    edit("add_constraint", {{"sketch", "Sketch1"}, {"type", "radius"}, {"a", "Circle1"}, {"value", 2}});
    const Json sketch = read("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_EQ(sketch["freedom"],
              Json::parse(R"({"free":0,"fixedEntities":["Circle1"],"fixedEdges":[],"complete":true})"));
}

// Every kind of entity, with flags, in centimetres, on a sketch lying on the XZ plane.
TEST(SketchReportOfEntities, EveryKindWithItsGeometryAndPoints)
{
    SketchObject sketch("Sketch4", *sketch::originPlane("XZ"), "Plane1");
    sketch.setLabel("Outline");
    sketch::Text text;
    text.text = "Hi";
    text.position = gp_Pnt2d(10, 20);
    text.path = "Line1";
    sketch.setEntities({
        {"Line1", sketch::Line{{0, 0}, {30, 40}}, true, "Body1/Edge(A, B)", "Group1"},
        {"Circle1", sketch::Circle{{10, 10}, 5}},
        {"Point1", sketch::Point{{1, 2}}},
        {"Arc1", sketch::Arc{{0, 0}, 10, 0, 90}},
        {"Polygon1", sketch::Polygon{{0, 0}, 10, 3, 90}},
        {"Spline1", sketch::Spline{{{0, 0}, {10, 5}, {20, 0}}, false}},
        {"Slot1", sketch::Slot{{0, 0}, {20, 0}, 6}},
        {"Text1", text},
    });
    sketch.setPatterns({sketch::Pattern{"Pattern1",
                                        "sketch_pattern_rectangular",
                                        {{"entities", std::string("Circle1")},
                                         {"count", std::int64_t{3}},
                                         {"spacing", 12.5},
                                         {"follow", true}},
                                        {"Circle2", "Circle3"}}});
    const Json report = mcp::sketchReport(sketch, mcp::UnitWriter(units::Length::Centimeters));
    EXPECT_EQ(report["label"], "Outline");
    EXPECT_EQ(report["support"], "Plane1");
    EXPECT_EQ(report["plane"]["normal"], Json::array({0.0, -1.0, 0.0}));
    const Json& e = report["entities"];
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0], Json::parse(R"j({"name":"Line1","kind":"Line","start":[0.0,0.0],"end":[3.0,4.0],
        "construction":true,"source":"Body1/Edge(A, B)","group":"Group1",
        "points":[{"name":"Line1.start","at":[0.0,0.0]},{"name":"Line1.end","at":[3.0,4.0]}]})j"));
    EXPECT_EQ(e[1]["radius"], 0.5);
    EXPECT_EQ(e[2]["points"], Json::parse(R"([{"name":"Point1","at":[0.1,0.2]}])"));
    EXPECT_EQ(e[3]["sweepAngle"], 90.0);
    EXPECT_EQ(pointNames(e[3]), (std::vector<std::string>{"Arc1.center", "Arc1.start", "Arc1.end"}));
    EXPECT_EQ(e[3]["points"][2]["at"], Json::array({0.0, 1.0}));
    EXPECT_EQ(e[4]["sides"], 3);
    EXPECT_EQ(pointNames(e[4]), (std::vector<std::string>{"Polygon1.center", "Polygon1.corner0",
                                                          "Polygon1.corner1", "Polygon1.corner2"}));
    EXPECT_EQ(e[4]["points"][1]["at"], Json::array({0.0, 1.0}));
    EXPECT_EQ(e[5]["points"].size(), 3u);
    EXPECT_EQ(e[5]["closed"], false);
    EXPECT_EQ(e[6]["width"], 0.6);
    EXPECT_EQ(e[7]["text"], "Hi");
    EXPECT_EQ(e[7]["path"], "Line1");
    EXPECT_EQ(pointNames(e[7]), (std::vector<std::string>{"Text1.position"}));
    EXPECT_EQ(report["patterns"], Json::parse(R"([{"id":"Pattern1","command":"sketch_pattern_rectangular",
        "arguments":{"entities":"Circle1","count":3,"spacing":12.5,"follow":true},
        "copies":["Circle2","Circle3"]}])"));
}

TEST_F(SketchReport, BadArgumentsAreRefused)
{
    edit("test_add_box", {});
    edit("create_sketch", {{"plane", "XY"}});
    const struct {
        Json arguments;
        const char* message;
    } cases[] = {
        {Json::object(), "get_sketch: missing string argument 'sketch'."},
        {{{"sketch", "Sketch2"}}, "get_sketch: No object named 'Sketch2' exists."},
        {{{"sketch", "Box1"}}, "get_sketch: 'Box1' is a Body, not a sketch."},
        {{{"sketch", false}}, "get_sketch: 'sketch' must be a text."},
        {{{"sketch", "Sketch1"}, {"entities", "all"}},
         "get_sketch: unknown argument 'entities'. Expected one of: sketch."},
    };
    for (const auto& c : cases) {
        refused("get_sketch", c.arguments, c.message);
    }
}

// What a client reads back it can send back: after set_units the report still answers in
// millimetres, the unit edit_constraint takes plain numbers in, and names the display unit apart.
TEST_F(SketchReport, LengthsReadBackInTheUnitTheyAreSentIn)
{
    edit("create_sketch", {{"plane", "XY"}});
    edit("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 10}});
    edit("add_constraint", {{"sketch", "Sketch1"}, {"type", "diameter"}, {"a", "Circle1"}, {"value", 30}});
    edit("set_units", {{"length", "in"}});
    Json sketch = read("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_EQ(sketch["units"], "mm");
    EXPECT_EQ(sketch["displayUnit"], "in");
    const std::string id = sketch["constraints"][0]["id"];
    EXPECT_EQ(sketch["constraints"][0]["value"], 30.0);
    EXPECT_EQ(sketch["entities"][0]["radius"], 15.0);

    // The value read back, sent back, leaves the sketch as it was; a new one is taken as millimetres.
    edit("edit_constraint",
         {{"sketch", "Sketch1"}, {"constraint", id}, {"value", sketch["constraints"][0]["value"]}});
    EXPECT_EQ(read("get_sketch", {{"sketch", "Sketch1"}})["entities"][0]["radius"], 15.0);
    edit("edit_constraint", {{"sketch", "Sketch1"}, {"constraint", id}, {"value", 2}});
    sketch = read("get_sketch", {{"sketch", "Sketch1"}});
    EXPECT_EQ(sketch["constraints"][0]["value"], 2.0);
    EXPECT_EQ(sketch["entities"][0]["radius"], 1.0);
}

}  // namespace
}  // namespace cad::test
