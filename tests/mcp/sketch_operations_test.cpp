// End to end: an MCP client offsets, mirrors, groups and ungroups sketch geometry and converts a
// text to outlines with tools/call lines through the request handler and the test host, reads the
// sketch back with test_inspect_sketch, and undoes and redoes each edit; refusals and bad input
// change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/mcp/sketch_session.h"

namespace cad::test {
namespace {

using SketchOperations = SketchSession;
using Texts = std::vector<std::string>;

std::ptrdiff_t countStarting(const Texts& all, const std::string& lead)
{
    return std::count_if(all.begin(), all.end(), [&](const std::string& c) { return c.starts_with(lead); });
}

TEST_F(SketchOperations, OffsetCopiesSingleCurvesAndRefuses)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
                     {"add_circle", {{"cx", 30}, {"cy", 0}, {"radius", 1}}},
                     {"add_spline", {{"points", "0,10; 5,12; 10,10"}}}});
    Json s = edit("Sketch1", "offset", {{"entities", "Line1"}, {"distance", 2}}, "Offset 1 entity.");
    expectPoint(entity(s, "Line2")["geometry"]["start"], 0, 2);
    expectPoint(entity(s, "Line2")["geometry"]["end"], 10, 2);
    EXPECT_EQ(constraints(s), (Texts{"parallel Line2 Line1", "distance Line2.start Line1"}));
    EXPECT_EQ(s["constraints"][1]["value"], 2.0);
    ASSERT_EQ(text(call("undo")), "Undid offset.");

    s = edit("Sketch1", "offset", {{"entities", "Line1"}, {"distance", 2}, {"x", 5}, {"y", -3}},
             "Offset 1 entity.");
    expectPoint(entity(s, "Line2")["geometry"]["start"], 0, -2);
    expectPoint(entity(s, "Line2")["geometry"]["end"], 10, -2);

    refuse("Sketch1", "offset", {{"entities", "Circle1"}, {"distance", -1}},
           "Offsetting Circle1 inward by that much leaves nothing.");
    refuse("Sketch1", "offset", {{"entities", "Spline1"}, {"distance", 1}},
           "Offset works on lines, circles, arcs, rectangles, polygons and slots (not Splines yet).");
    refuse("Sketch1", "offset", {{"entities", "Line1"}, {"distance", 1e-8}},
           "The offset distance must not be zero.");
    refuse("Sketch1", "offset", {{"entities", "Line1"}, {"distance", 1}, {"x", 5}},
           "offset: give both x and y (a point in the sketch).");
}

TEST_F(SketchOperations, OffsetJoinsTheCopiesOfAChain)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
                     {"add_line", {{"x1", 10}, {"y1", 0}, {"x2", 10}, {"y2", 10}}},
                     {"add_line", {{"x1", 10}, {"y1", 10}, {"x2", 0}, {"y2", 10}}},
                     {"add_line", {{"x1", 0}, {"y1", 10}, {"x2", 0}, {"y2", 0}}}});
    Json s = edit("Sketch1", "offset", {{"entities", "Line1; Line2; Line3; Line4"}, {"distance", 1}},
                  "Offset a chain of 4 curves.");
    const std::pair<const char*, std::pair<double, double>> corners[] = {
        {"Line5", {1, 1}}, {"Line6", {9, 1}}, {"Line7", {9, 9}}, {"Line8", {1, 9}}};
    for (const auto& [name, corner] : corners) {
        expectPoint(entity(s, name)["geometry"]["start"], corner.first, corner.second);
    }
    const Texts all = constraints(s);
    EXPECT_EQ(countStarting(all, "coincident"), 4);
    EXPECT_EQ(all[4], "distance Line5.start Line1");
    EXPECT_EQ(countStarting(all, "equal_offset"), 3);
    EXPECT_EQ(countStarting(all, "equal_offset Line5"), 0);
    EXPECT_EQ(all.size(), 12u);

    // A line and an arc tangent to it: the met joint gets two inline ties through the arc's centre.
    draw("Sketch2",
         {{"add_line", {{"x1", -10}, {"y1", 5}, {"x2", 0}, {"y2", 5}}},
          {"add_arc", {{"cx", 0}, {"cy", 0}, {"radius", 5}, {"start_angle", 90}, {"sweep_angle", -90}}}});
    s = edit("Sketch2", "offset", {{"entities", "Line1;Arc1"}, {"distance", 2}},
             "Offset a chain of 2 curves.");
    EXPECT_EQ(constraints(s),
              (Texts{"parallel Line2 Line1", "concentric Arc2 Arc1", "distance Line2.start Line1",
                     "equal_offset Arc2 Arc1 Line2 Line1", "inline Arc1.center Line1.end Line2.end",
                     "inline Arc1.center Line1.end Arc2.start"}));
    EXPECT_NEAR(entity(s, "Arc2")["geometry"]["radius"].get<double>(), 7.0, 1e-9);
}

TEST_F(SketchOperations, MirrorCopiesAcrossALineAndRefuses)
{
    draw("Sketch1", {{"add_line", {{"x1", 1}, {"y1", 1}, {"x2", 3}, {"y2", 2}}},
                     {"add_text", {{"text", "A"}, {"font", "DejaVu Sans"}, {"x", 5}, {"y", 5}}}});
    const Json s = edit("Sketch1", "mirror", {{"entities", "Line1"}, {"line", "YAxis"}},
                        "Mirrored 1 entity across YAxis.");
    expectPoint(entity(s, "Line2")["geometry"]["start"], -1, 1);
    expectPoint(entity(s, "Line2")["geometry"]["end"], -3, 2);
    EXPECT_EQ(constraints(s),
              (Texts{"symmetric Line1.start Line2.start YAxis", "symmetric Line1.end Line2.end YAxis"}));

    refuse("Sketch1", "mirror", {{"entities", "Line1; Text1"}, {"line", "YAxis"}},
           "Text can't be mirrored (its letters would read backwards): convert it to outlines first.");
    refuse("Sketch1", "mirror", {{"entities", "Line1"}, {"line", "   "}}, "'   ' isn't a line reference.");
    refuse("Sketch1", "mirror", {{"entities", "Line1"}, {"line", "YAxis"}, {"x", 1}},
           "mirror: unknown argument 'x'. Expected one of: sketch, entities, line.");
    refuse("Sketch1", "mirror", {{"entities", "Line1"}, {"line", "Line9"}},
           "'Line9' isn't a line to mirror across.");
}

TEST_F(SketchOperations, GroupAndUngroup)
{
    draw("Sketch1",
         {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}},
          {"add_arc", {{"cx", 0}, {"cy", 0}, {"radius", 5}, {"start_angle", 0}, {"sweep_angle", 90}}},
          {"add_circle", {{"cx", 20}, {"cy", 0}, {"radius", 2}}},
          {"add_point", {{"x", 30}, {"y", 0}}}});
    Json s = edit("Sketch1", "group", {{"entities", "Line1; Arc1"}}, "Grouped 2 entities as Group1.");
    EXPECT_EQ(entity(s, "Arc1")["group"], "Group1");
    ASSERT_EQ(text(call("group", {{"sketch", "Sketch1"}, {"entities", "Sketch1/Circle1"}})),
              "Grouped 1 entities as Group2.");
    s = edit("Sketch1", "ungroup", {{"entities", "Arc1"}}, "Ungrouped.");
    EXPECT_EQ(entity(s, "Line1")["group"], "");
    EXPECT_EQ(entity(s, "Arc1")["group"], "");
    EXPECT_EQ(entity(s, "Circle1")["group"], "Group2");
    refuse("Sketch1", "ungroup", {{"entities", "Line1; Point1"}}, "Those aren't grouped.");
}

TEST_F(SketchOperations, TextToOutlinesReplacesTheTextByTiedCurves)
{
    draw("Sketch1", {{"add_text", {{"text", "O"}, {"font", "DejaVu Sans"}, {"height", 5}}},
                     {"add_line", {{"x1", 20}, {"y1", 0}, {"x2", 30}, {"y2", 0}}},
                     {"add_constraint", {{"type", "fix"}, {"a", "Text1"}}},
                     {"add_constraint", {{"type", "horizontal"}, {"a", "Line1"}}}});
    const Json before = inspect("Sketch1");
    const std::string reply = text(call("text_to_outlines", {{"sketch", "Sketch1"}, {"entity", "Text1"}}));
    ASSERT_TRUE(reply.starts_with("Converted Text1 to ")) << reply;
    ASSERT_EQ(text(call("undo")), "Undid text_to_outlines.");
    const Json s = edit("Sketch1", "text_to_outlines", {{"entity", "Text1"}}, reply);
    const std::size_t k = s["entities"].size() - 1;  // all but Line1
    EXPECT_EQ(reply, "Converted Text1 to " + std::to_string(k) + " curves.");
    EXPECT_EQ(s["entities"][0]["name"], "Line1");
    // The fix on the text is gone; the horizontal stays first; one coincident per joint of the
    // two closed contours, every end used once.
    const Texts all = constraints(s);
    EXPECT_EQ(all[0], "horizontal Line1");
    EXPECT_EQ(all.size(), k + 1);
    std::map<std::string, int> ends;
    std::map<std::string, std::string> parent;
    const auto root = [&](std::string n) {
        while (parent.contains(n) && parent[n] != n) {
            n = parent[n];
        }
        return n;
    };
    for (std::size_t i = 1; i < all.size(); ++i) {
        const Json& refs = s["constraints"][i]["refs"];
        ASSERT_EQ(s["constraints"][i]["kind"], "coincident");
        for (const Json& r : refs) {
            ++ends[r.get<std::string>()];
        }
        const auto entityOf = [](const Json& r) {
            const std::string t = r.get<std::string>();
            return t.substr(0, t.find('.'));
        };
        parent.try_emplace(entityOf(refs[0]), entityOf(refs[0]));
        parent.try_emplace(entityOf(refs[1]), entityOf(refs[1]));
        parent[root(entityOf(refs[0]))] = root(entityOf(refs[1]));
    }
    EXPECT_EQ(ends.size(), 2 * k);
    EXPECT_TRUE(std::all_of(ends.begin(), ends.end(), [](const auto& e) { return e.second == 1; }));
    EXPECT_EQ(
        std::count_if(parent.begin(), parent.end(), [&](const auto& p) { return root(p.first) == p.first; }),
        2);
    EXPECT_NE(before.dump(), s.dump());

    refuse("Sketch1", "text_to_outlines", {{"entity", "Line1"}}, "'Line1' isn't text.");
}

TEST_F(SketchOperations, BadInputIsRefusedWithoutAChange)
{
    draw("Sketch1", {{"add_line", {{"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}}});
    std::string many;
    for (int i = 0; i < 10001; ++i) {
        many += "Line1;";
    }
    const struct {
        const char* tool;
        Json arguments;
        const char* reply;
    } cases[] = {
        {"offset", {{"entities", 5}, {"distance", 1}}, "offset: say which entities."},
        {"offset",
         {{"entities", "Line1"}, {"distance", "NaN"}},
         "offset: missing length argument 'distance'."},
        {"offset",
         {{"entities", "Line1"}, {"distance", Json::array({1})}},
         "offset: argument 'distance' must be true or false, a number or a text, not array."},
        {"offset",
         {{"entities", "Line1"}, {"distance", 1}, {"x", "NaN"}, {"y", 0}},
         "offset: give both x and y (a point in the sketch)."},
        {"offset", {{"entities", many}, {"distance", 1}}, "offset: too many entities: give at most 10000."},
        {"mirror",
         {{"entities", "Line1"}, {"line", Json::object()}},
         "mirror: argument 'line' must be true or false, a number or a text, not object."},
        {"mirror",
         {{"entities", "Line1"}, {"line", 7}},
         "mirror: give the mirror line, e.g. \"Line3\" or \"YAxis\"."},
        {"mirror",
         {{"entities", "Line1"}, {"line", "Line1/.."}},
         "'Line1/..' isn't a line to mirror across."},
        {"group", {{"entities", "Line1; Sketch1/../Line1"}}, "No entity named '../Line1'."},
        {"group", {{"entities", ";;;"}}, "group: say which entities."},
        {"ungroup", {{"entities", "Line1;.."}}, "No entity named '..'."},
        {"text_to_outlines", {{"entity", false}}, "text_to_outlines: say which entity."},
        {"text_to_outlines", {{"entity", "a/b/c"}}, "'b/c' isn't text."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + std::string(" ") + c.arguments.dump().substr(0, 80));
        refuse("Sketch1", c.tool, c.arguments, c.reply);
    }
    const std::string before = inspectText("Sketch1");
    const Json result = call("group", {{"sketch", 3}, {"entities", "Line1"}});
    EXPECT_EQ(text(result), "group: missing string argument 'sketch'.");
    EXPECT_TRUE(isError(result));
    EXPECT_EQ(inspectText("Sketch1"), before);
}

}  // namespace
}  // namespace cad::test
