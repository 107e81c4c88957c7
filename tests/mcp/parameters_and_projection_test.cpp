// End to end: an MCP client drives dimensions and an extrusion by named parameters, and projects
// a box's face and another sketch's line into sketches, with tools/call lines through the
// request handler and the test host, checking the document with the inspection tools.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/mcp/modelling_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class ParametersAndProjection : public ModellingFixture {
protected:
    Json inspectDocument() { return Json::parse(text(call("test_inspect_document"))); }
    Json inspectSketch(const std::string& sketch)
    {
        return Json::parse(text(call("test_inspect_sketch", {{"sketch", sketch}})));
    }

    Json parameter(const std::string& name)
    {
        const Json report = inspectDocument();
        for (const Json& entry : report["parameters"]) {
            if (entry["name"] == name) {
                return entry;
            }
        }
        return nullptr;
    }

    double lineLength(const std::string& sketch, const std::string& line)
    {
        const Json report = inspectSketch(sketch);
        for (const Json& entity : report["entities"]) {
            if (entity["name"] == line) {
                const Json& g = entity["geometry"];
                return std::hypot(g["end"][0].get<double>() - g["start"][0].get<double>(),
                                  g["end"][1].get<double>() - g["start"][1].get<double>());
            }
        }
        return -1.0;
    }

    double volume(const std::string& body)
    {
        const Json report = inspectDocument();
        for (const Json& object : report["objects"]) {
            if (object["name"] == body) {
                return object["volume"].get<double>();
            }
        }
        return -1.0;
    }
};

TEST_F(ParametersAndProjection, ParametersDriveADimensionAndAnExtrusion)
{
    EXPECT_EQ(ok("set_parameter", {{"name", "panel_width"}, {"expression", "6in"}}),
              "panel_width = 152.4 mm");
    EXPECT_EQ(ok("set_parameter", {{"name", "depth"}, {"expression", 25}}), "depth = 25 mm");
    EXPECT_EQ(parameter("depth")["expression"], "25 mm");
    const char* const onlyWordCharacters =
        "A parameter's name has only letters, digits and _ (e.g. panel_width).";
    const struct {
        Json arguments;
        std::string message;
    } refusals[] = {
        {{{"name", "2x"}, {"expression", "1"}},
         "A parameter's name starts with a letter or _ (e.g. panel_width)."},
        {{{"name", "mm"}, {"expression", "1"}}, "'mm' is a unit; pick another name."},
        {{{"name", "a"}, {"expression", ""}}, "set_parameter: the expression is empty."},
        {{{"name", "a/b"}, {"expression", "1"}}, onlyWordCharacters},
        {{{"name", "a;b"}, {"expression", "1"}}, onlyWordCharacters},
        {{{"name", 7}, {"expression", "1"}}, "set_parameter: give the parameter's name."},
        {{{"name", "a"}, {"expression", "1" + std::string(400, '0')}}, "a: That number is too large."},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments.dump());
        EXPECT_EQ(refused("set_parameter", refusal.arguments), refusal.message);
    }

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 50}, {"y2", 0}});
    ok("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Line1.start"}});
    ok("add_constraint", {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}});
    ok("add_constraint",
       {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", "panel_width / 2"}});
    EXPECT_NEAR(lineLength("Sketch1", "Line1"), 76.2, 1e-6);
    EXPECT_EQ(ok("set_parameter", {{"name", "panel_width"}, {"expression", "8in"}}),
              "panel_width = 203.2 mm");
    EXPECT_NEAR(lineLength("Sketch1", "Line1"), 101.6, 1e-6);
    const std::string broken = refused("set_parameter", {{"name", "panel_width"}, {"expression", "0in"}});
    EXPECT_EQ(broken.rfind("That would break Sketch1: ", 0), 0u) << broken;
    EXPECT_NEAR(lineLength("Sketch1", "Line1"), 101.6, 1e-6);

    EXPECT_EQ(refused("delete_parameter", {{"name", "panel_width"}}),
              "panel_width is used by Sketch1; change those first.");
    EXPECT_EQ(ok("rename_parameter", {{"name", "panel_width"}, {"to", "width"}}),
              "Renamed panel_width to width.");
    const auto dimensionText = [&] {
        return inspectSketch("Sketch1")["constraints"][2]["expression"]["text"];
    };
    EXPECT_EQ(dimensionText(), "width / 2");
    EXPECT_EQ(parameter("width")["value"], 203.2);
    EXPECT_EQ(text(call("undo")), "Undid rename_parameter.");
    EXPECT_EQ(dimensionText(), "panel_width / 2");
    EXPECT_TRUE(parameter("width").is_null());

    // A 40 x 20 rectangle extruded by w: its volume follows w.
    ok("set_parameter", {{"name", "w"}, {"expression", "10"}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
    EXPECT_EQ(ok("extrude", {{"sketch", "Sketch2"}, {"distance", "w"}}), "Created Body1 with Extrude1.");
    EXPECT_NEAR(volume("Body1"), 40.0 * 20.0 * 10.0, 1e-6);
    EXPECT_EQ(ok("set_parameter", {{"name", "w"}, {"expression", "0.5in"}}), "w = 12.7 mm");
    EXPECT_NEAR(volume("Body1"), 40.0 * 20.0 * 12.7, 1e-6);
    EXPECT_EQ(refused("delete_parameter", {{"name", "w"}}), "w is used by Extrude1; change those first.");
}

TEST_F(ParametersAndProjection, ProjectedGeometryFollowsItsSource)
{
    ok("create_box", {{"width", 40}, {"depth", 20}, {"height", 10}});
    ok("create_sketch", {{"plane", "XY"}});
    EXPECT_EQ(ok("project", {{"sketch", "Sketch1"}, {"references", "Box1/Box1.top"}}),
              "Projected 4 curves into Sketch1.");
    const Json entities = inspectSketch("Sketch1")["entities"];
    ASSERT_EQ(entities.size(), 4u);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EXPECT_EQ(entities[i]["name"], "Line" + std::to_string(i + 1));
        EXPECT_EQ(entities[i]["source"].get<std::string>().rfind("Box1/Edge(", 0), 0u) << entities[i].dump();
    }
    EXPECT_EQ(refused("project", {{"sketch", "Sketch1"}, {"references", "Box1/Box1.top"}}),
              "Nothing new to project (already projected, or seen end-on).");
    EXPECT_EQ(refused("project", {{"sketch", "Sketch1"}, {"references", "XY"}}),
              "'XY': pick edges, faces, points or sketch curves to project.");
    EXPECT_EQ(refused("project", {{"sketch", "Sketch1"}, {"references", "Box1"}}),
              "'Box1': pick edges, faces, points or sketch curves to project.");
    EXPECT_EQ(refused("project", {{"sketch", "Sketch1"}, {"references", "Sketch1/Line1"}}),
              "A sketch can't project its own geometry.");
    EXPECT_EQ(refused("project", {{"sketch", "Sketch1"}, {"references", 12}}),
              "project: give the references to project, separated by ';'.");

    ok("create_sketch", {{"plane", "XZ"}});
    ok("add_circle", {{"sketch", "Sketch2"}, {"cx", 5}, {"cy", 5}, {"radius", 2}});
    EXPECT_EQ(ok("extrude", {{"sketch", "Sketch2"}, {"distance", 3}}), "Created Body1 with Extrude1.");
    EXPECT_EQ(refused("project", {{"sketch", "Sketch2"}, {"references", "Extrude1/x; Body1/Extrude1.end"}}),
              "Extrude1 is built from Sketch2; projecting it would make the sketch depend on itself.");

    // A line projected from another sketch follows when that line's end is dragged.
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch3"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}});
    EXPECT_EQ(ok("project", {{"sketch", "sketch1"}, {"references", "sketch3/Line1"}}),
              "Projected 1 curves into Sketch1.");
    const DocumentSnapshot before = takeSnapshot(host.document());
    ok("move_sketch_point", {{"sketch", "Sketch3"}, {"point", "Line1.end"}, {"x", 20}, {"y", 10}});
    const DocumentSnapshot after = takeSnapshot(host.document());
    const Json projected = inspectSketch("Sketch1")["entities"][4];
    EXPECT_EQ(projected["source"], "Sketch3/Line1");
    EXPECT_NEAR(projected["geometry"]["end"][0].get<double>(), 20.0, 1e-6);
    EXPECT_NEAR(projected["geometry"]["end"][1].get<double>(), 10.0, 1e-6);
    EXPECT_EQ(text(call("undo")), "Undid move_sketch_point.");
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
}

}  // namespace
}  // namespace cad::test
