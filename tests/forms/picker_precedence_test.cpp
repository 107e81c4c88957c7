// Which of several things near the cursor a click picks, in the main window's view seen from the
// top: one table of scenes built over MCP, each with the filter, the cursor placed a known number
// of pixels from the things it weighs, and the reference the click must give.
#include <gtest/gtest.h>

#include <functional>

#include "tests/forms/picker_fixture.h"

namespace cad::ui::test {
namespace {

using PickerPrecedence = PickerTest;

struct Scene {
    const char* what;
    ReferencePicker::Filter filter;
    /// Builds the scene (on the frame, seen from the top) and returns where to click.
    std::function<QPointF()> build;
    /// The reference the click gives; a text ending in "*" is a prefix.
    std::string expected;
    std::string onlySketch = {};
    std::string excludeSketch = {};
};

bool matches(const std::string& actual, const std::string& expected)
{
    if (!expected.empty() && expected.back() == '*')
        return actual.starts_with(expected.substr(0, expected.size() - 1));
    return actual == expected;
}

TEST_F(PickerPrecedence, OneTableOfScenes)
{
    const auto sketchLine = [this](const char* sketch, double x1, double y1, double x2, double y2) {
        call("add_line", {{"sketch", sketch}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
    };
    const auto circle = [this](double radius) {
        call("add_circle", {{"sketch", "Frame"}, {"cx", 0}, {"cy", 0}, {"radius", radius}});
    };
    // A box of 20 x 20 x 10 with a sketch line across its top, 8 mm from its front; the point 3 px
    // beside the line's middle on the top face.
    const auto lineOverBox = [this, sketchLine] {
        call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}});
        sketchLine("Frame", 2, 8, 18, 8);
        return at(gp_Pnt(10, 8, 10)) + QPointF(0, 3);
    };
    const std::vector<Scene> scenes{
        {"a sketch point 5 px away beats the origin 7 px away", filterOf({"origin", "sketchPoints"}),
         [&] {
             const QPointF cursor = at(gp_Pnt(0, 0, 0)) + QPointF(7, 0);
             const gp_Pnt point = onPlaneZ(cursor + QPointF(0, 5));
             call("add_point", {{"sketch", "Frame"}, {"x", point.X()}, {"y", point.Y()}});
             return cursor;
         },
         "Frame/Point1"},
        {"at equal distances the origin wins over a sketch point", filterOf({"origin", "sketchPoints"}),
         [&] {
             call("add_point", {{"sketch", "Frame"}, {"x", 0}, {"y", 0}});
             return at(gp_Pnt(0, 0, 0)) + QPointF(3, 0);
         },
         "Origin"},
        {"a line's end is a named point of the sketch", filterOf({"origin", "sketchPoints"}),
         [&] { return at(gp_Pnt(50, 50, 0)) + QPointF(-2, 3); }, "Frame/Rectangle1.*"},
        {"a curve 3 px away loses to the body edge under the cursor",
         filterOf({"sketchCurves", "edges", "faces"}),
         [&] {
             call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}});
             const double y = onPlaneZ(at(gp_Pnt(10, 0, 0)) + QPointF(0, 3)).Y();
             sketchLine("Frame", 0, y, 20, y);
             return at(gp_Pnt(10, 0, 10));
         },
         "Box1/Edge*"},
        {"a curve 3 px away wins over the body face under the cursor",
         filterOf({"sketchCurves", "edges", "faces"}), lineOverBox, "Frame/Line1"},
        {"the same click without the curves gives the face", filterOf({"edges", "faces"}), lineOverBox,
         "Box1/Box1.top"},
        {"a click in a region 3 px from its curve gives the region", filterOf({"regions", "sketchCurves"}),
         [&] {
             circle(20);
             return at(gp_Pnt(20, 0, 0)) + QPointF(-3, 0);
         },
         "Frame/Region(Circle1)"},
        {"of nested regions the one the point lies in, the hole's disc", filterOf({"regions"}),
         [&] {
             circle(20);
             circle(10);
             return at(gp_Pnt(2, 3, 0));
         },
         "Frame/Region(Circle2)"},
        {"between the nested circles the ring", filterOf({"regions"}),
         [&] {
             circle(20);
             circle(10);
             return at(gp_Pnt(15, 0, 0));
         },
         "Frame/Region(Circle1)"},
        {"without regions the curve near the cursor", filterOf({"sketchCurves"}),
         [&] {
             circle(20);
             return at(gp_Pnt(20, 0, 0)) + QPointF(-3, 0);
         },
         "Frame/Circle1"},
        {"without regions a curve 4 px away loses to an axis 2 px away", filterOf({"sketchCurves", "axes"}),
         [&] {
             const QPointF cursor = at(gp_Pnt(30, 0, 0)) + QPointF(0, -2);
             const double y = onPlaneZ(cursor + QPointF(0, -4)).Y();
             sketchLine("Frame", 20, y, 40, y);
             return cursor;
         },
         "X"},
        {"a region behind a nearer face gives the face", filterOf({"regions", "faces"}),
         [&] {
             call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}, {"z", 5}});
             return at(gp_Pnt(10, 10, 15));
         },
         "Box1/Box1.top"},
        {"beside the face the region in front of nothing", filterOf({"regions", "faces"}),
         [&] {
             call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}, {"z", 5}});
             return at(gp_Pnt(-25, -25, 0));
         },
         "Frame/Region(Rectangle1.bottom+Rectangle1.left+Rectangle1.right+Rectangle1.top)"},
        {"a whole sketch by its curve", filterOf({"sketches"}),
         [&] { return at(gp_Pnt(50, 0, 0)) + QPointF(2, 0); }, "Frame"},
        {"a curve rather than the whole sketch when both are asked for",
         filterOf({"sketches", "sketchCurves"}), [&] { return at(gp_Pnt(50, 0, 0)) + QPointF(2, 0); },
         "Frame/Rectangle1"},
        {"onlySketch leaves the other sketches out", filterOf({"sketchCurves"}),
         [&] {
             call("create_sketch", {{"plane", "XY"}, {"name", "Other"}});
             sketchLine("Other", -20, 20, 20, 20);
             return at(gp_Pnt(50, 0, 0)) + QPointF(2, 0);
         },
         "nothing", "Other"},
        {"onlySketch picks its sketch even hidden", filterOf({"sketchCurves"}),
         [&] {
             call("create_sketch", {{"plane", "XY"}, {"name", "Other"}});
             sketchLine("Other", -20, 20, 20, 20);
             call("set_visibility", {{"object", "Other"}, {"visible", false}});
             return at(gp_Pnt(0, 20, 0)) + QPointF(0, 2);
         },
         "Other/Line1", "Other"},
        {"a hidden sketch is not picked otherwise", filterOf({"sketchCurves"}),
         [&] {
             call("create_sketch", {{"plane", "XY"}, {"name", "Other"}});
             sketchLine("Other", -20, 20, 20, 20);
             call("set_visibility", {{"object", "Other"}, {"visible", false}});
             return at(gp_Pnt(0, 20, 0)) + QPointF(0, 2);
         },
         "nothing"},
        {"excludeSketch leaves that sketch out", filterOf({"sketchCurves", "regions"}),
         [&] { return at(gp_Pnt(50, 0, 0)) + QPointF(-2, 0); }, "nothing", "", "Frame"},
        {"a flat face with planarFacesOnly", filterOf({"faces", "planarFacesOnly"}),
         [&] {
             call("create_sketch", {{"plane", "XY"}, {"name", "Round"}});
             call("add_circle", {{"sketch", "Round"}, {"cx", 0}, {"cy", 0}, {"radius", 10}});
             call("extrude", {{"sketch", "Round"}, {"distance", 10}});
             return at(gp_Pnt(0, 0, 10));
         },
         "Body1/*"},
        {"not the round side with planarFacesOnly, but the body",
         filterOf({"faces", "planarFacesOnly", "bodies"}),
         [&] {
             call("create_sketch", {{"plane", "XZ"}, {"name", "Round"}});
             call("add_circle", {{"sketch", "Round"}, {"cx", 0}, {"cy", 0}, {"radius", 10}});
             call("extrude", {{"sketch", "Round"}, {"distance", 10}, {"extent", "symmetric"}});
             return at(gp_Pnt(0, 0, 10));
         },
         "Body1"},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        picker().deactivate();
        window().newDocument();
        // A 100 mm square about the origin: every scene is fitted the same way, about five pixels
        // a millimetre.
        call("create_sketch", {{"plane", "XY"}, {"name", "Frame"}});
        call("add_rectangle", {{"sketch", "Frame"}, {"x1", -50}, {"y1", -50}, {"x2", 50}, {"y2", 50}});
        call("set_view", {{"name", "top"}});
        const QPointF cursor = scene.build();
        picker().onlySketch = scene.onlySketch;
        picker().excludeSketch = scene.excludeSketch;
        picker().activate(scene.filter);
        const std::string picked = pickAtClick(cursor);
        EXPECT_TRUE(matches(picked, scene.expected)) << scene.what << ": " << picked;
    }
    screenshot("picker_precedence_last_scene");
}

}  // namespace
}  // namespace cad::ui::test
