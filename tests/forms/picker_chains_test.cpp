// The chains a pick brings with it, in the main window's view: the loop of a box's top face lit
// on hover with its tip, picked whole or alone with Shift; the loops of side edges and the chains
// of sketch curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/forms/picker_fixture.h"

namespace cad::ui::test {
namespace {

/// The names get_body gives the straight edges of the body that lie in the plane where coordinate
/// `axis` (0 x, 1 y, 2 z) is `value`: they run across that axis through a point there.
std::set<std::string> edgesIn(const Json& report, int axis, double value)
{
    std::set<std::string> names;
    for (const Json& edge : report["bodies"][0]["edges"]) {
        const bool there = std::abs(edge["axis"]["origin"][axis].get<double>() - value) < 1e-9;
        const bool across = std::abs(edge["axis"]["direction"][axis].get<double>()) < 1e-9;
        if (there && across) names.insert(edge["name"].get<std::string>());
    }
    return names;
}

/// The edges that lie in both planes.
std::set<std::string> edgesIn(const Json& report, int axis, double value, int axis2, double value2)
{
    std::set<std::string> both;
    const std::set<std::string> second = edgesIn(report, axis2, value2);
    for (const std::string& name : edgesIn(report, axis, value)) {
        if (second.count(name) != 0) both.insert(name);
    }
    return both;
}

std::set<std::string> withBody(const std::string& body, const std::set<std::string>& names)
{
    std::set<std::string> references;
    for (const std::string& name : names) references.insert(body + "/" + name);
    return references;
}

using PickerChains = PickerTest;

TEST_F(PickerChains, TopEdgeOfABoxBringsTheTopLoop)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("set_view", {{"name", "iso"}});
    const Json report = callJson("get_body", {{"body", "Box1"}, {"elements", "edges"}});
    const std::set<std::string> top = withBody("Box1", edgesIn(report, 2, 10.0));
    ASSERT_EQ(top.size(), 4u) << report.dump();
    const std::set<std::string> front = edgesIn(report, 2, 10.0, 1, 0.0);
    ASSERT_EQ(front.size(), 1u);
    const std::string hovered = "Box1/" + *front.begin();

    picker().activate(filterOf({"edges", "chains"}));
    const QImage unlit = render();
    const QPointF middle = at(gp_Pnt(5, 0, 10));
    move(middle);
    ASSERT_FALSE(hoverTexts.empty());
    EXPECT_EQ(hoverTexts.back(),
              "Box1 \u203a " + QString::fromStdString(*front.begin()) + " and 3 more (Shift: just this one)");
    const QImage lit = render();
    screenshot("picker_top_loop_hovered");
    const auto amber = [&](const gp_Pnt& p) {
        return turnedAmber(colorAt(unlit, at(p)), colorAt(lit, at(p)));
    };
    for (const gp_Pnt& edgeMiddle :
         {gp_Pnt(5, 0, 10), gp_Pnt(10, 5, 10), gp_Pnt(5, 10, 10), gp_Pnt(0, 5, 10)}) {
        EXPECT_TRUE(amber(edgeMiddle)) << "edge at " << edgeMiddle.X() << ", " << edgeMiddle.Y();
    }
    EXPECT_FALSE(amber(gp_Pnt(10, 0, 5))) << "a side edge stays unlit";
    EXPECT_FALSE(amber(gp_Pnt(5, 5, 10))) << "the top face stays unlit";

    const std::string chain = pickAtClick(middle);
    ASSERT_EQ(chains.size(), 1u) << chain;
    EXPECT_EQ(std::set<std::string>(chains[0].begin(), chains[0].end()), top);
    EXPECT_EQ(chains[0].size(), 4u);

    move(middle, Qt::ShiftModifier);
    EXPECT_EQ(hoverTexts.back(), "Box1 \u203a " + QString::fromStdString(*front.begin()));
    screenshot("picker_top_edge_alone");
    EXPECT_EQ(pickAtClick(middle, Qt::ShiftModifier), hovered);

    // Without chains the edge comes alone.
    picker().setFilter(filterOf({"edges"}));
    EXPECT_EQ(pickAtClick(middle), hovered);
}

TEST_F(PickerChains, LoopsOfSideEdgesAndChainsOfSketchCurves)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_sketch", {{"plane", "XY"}, {"name", "Square"}});
    for (const auto& [x1, y1, x2, y2] : std::vector<std::array<double, 4>>{
             {20, 0, 30, 0}, {30, 0, 30, 10}, {30, 10, 20, 10}, {20, 10, 20, 0}}) {
        call("add_line", {{"sketch", "Square"}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
    }
    call("add_line", {{"sketch", "Square"}, {"x1", 40}, {"y1", 0}, {"x2", 45}, {"y2", 0}});
    call("add_line", {{"sketch", "Square"}, {"x1", 45}, {"y1", 0}, {"x2", 45}, {"y2", 5}});
    call("add_circle", {{"sketch", "Square"}, {"cx", 60}, {"cy", 0}, {"radius", 3}});
    call("set_view", {{"name", "iso"}});
    const Json report = callJson("get_body", {{"body", "Box1"}, {"elements", "edges"}});
    // The view looks from +x, -y, +z: of the faces at the edge x = 0, y = 0 the face y = 0 turns
    // towards it, the face x = 0 away.
    const std::set<std::string> frontFace = withBody("Box1", edgesIn(report, 1, 0.0));
    const std::set<std::string> vertical = edgesIn(report, 0, 0.0, 1, 0.0);
    ASSERT_EQ(frontFace.size(), 4u);
    ASSERT_EQ(vertical.size(), 1u);

    picker().activate(filterOf({"edges", "sketchCurves", "chains"}));
    struct Case {
        std::string reference;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases{
        {"Box1/" + *vertical.begin(), frontFace},
        {"Square/Line2", {"Square/Line1", "Square/Line2", "Square/Line3", "Square/Line4"}},
        {"Square/Line5", {"Square/Line5", "Square/Line6"}},
        {"Square/Circle1", {"Square/Circle1"}},
        {"Square/Line1.start", {"Square/Line1.start"}},
        {"Square/Nope", {"Square/Nope"}},
        {"Box1/Box1.top", {"Box1/Box1.top"}},
        {"Box1", {"Box1"}},
        {"Nope/Edge1", {"Nope/Edge1"}},
        {"@corner", {"@corner"}},
        {"XY", {"XY"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> chain = picker().expandChain(c.reference);
        EXPECT_EQ(std::set<std::string>(chain.begin(), chain.end()), c.expected) << c.reference;
        EXPECT_EQ(chain.size(), c.expected.size()) << c.reference << ": each once";
    }
    // The closed square runs in order from the picked line.
    const std::vector<std::string> square = picker().expandChain("Square/Line2");
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square.front(), "Square/Line2");

    // A click on a circle picks it alone, with or without chains.
    EXPECT_EQ(pickAtClick(at(gp_Pnt(63, 0, 0))), "Square/Circle1");
    EXPECT_EQ(pickAtClick(at(gp_Pnt(25, 0, 0))), "[Square/Line1; Square/Line2; Square/Line3; Square/Line4]");
    picker().setFilter(filterOf({"edges", "sketchCurves"}));
    EXPECT_EQ(picker().expandChain("Square/Line2"), std::vector<std::string>{"Square/Line2"});
}

}  // namespace
}  // namespace cad::ui::test
