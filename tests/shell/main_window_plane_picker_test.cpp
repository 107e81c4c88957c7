// The plane picker in the real window, started as the Sketch action starts it: the square under
// the pointer lit with its hover text, Escape giving the origin display back to the Origin action,
// and clicks on an origin plane, a reference plane and a flat face of a body logged as the
// create_sketch calls a client would send; the squares sized to the bodies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <AIS_InteractiveObject.hxx>

#include "app/chrome/command_log.h"
#include "app/panels/plane_picker.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

class MainWindowPlanePicker : public MainWindowTest {
protected:
    MainWindowPlanePicker() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
    }

    PlanePicker& picker() { return *window().planePicker(); }
    std::string lastLogLine()
    {
        return window().commandLog()->document()->lastBlock().text().replace(QChar::Nbsp, ' ').toStdString();
    }
    void start()
    {
        // The Sketch action, as a person triggers it, waits behind what the window has posted (the
        // reactions to the sketch the last pick made).
        QApplication::processEvents();
        window().startPlanePicking(QStringLiteral("Pick a plane or a flat face for the sketch"));
        render();
        ASSERT_TRUE(picker().isActive());
    }
    void hover(const gp_Pnt& point)
    {
        ASSERT_TRUE(movePointer(&view(), at(point).toPoint()));
        render();
    }
};

TEST_F(MainWindowPlanePicker, HoverEscapeAndClicksMakeSketches)
{
    ASSERT_FALSE(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}).isError);
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    window().windowActions().origin->setChecked(true);
    QApplication::processEvents();
    ASSERT_FALSE(window().originPresentations().empty());

    start();
    EXPECT_DOUBLE_EQ(picker().planeSize(), 100.0) << "a 10 mm body: the least size";
    EXPECT_TRUE(window().originPresentations().empty()) << "the picker shows planes of its own";
    QSignalSpy hovers(&picker(), &PlanePicker::hoverTextChanged);
    fit();
    hover(gp_Pnt(60, 60, 0));
    ASSERT_FALSE(hovers.isEmpty());
    EXPECT_EQ(hovers.last().at(0).toString(), "XY plane");
    ASSERT_EQ(picker().squares().size(), 3u);
    EXPECT_NEAR(picker().squares()[0]->Transparency(), 0.6, 1e-6)
        << "the square under the pointer is less clear";
    EXPECT_NEAR(picker().squares()[1]->Transparency(), 0.9, 1e-6);
    screenshot("plane_picker_hover_xy");
    hover(gp_Pnt(5, 5, 10));
    EXPECT_EQ(hovers.last().at(0).toString(), "Face of Box1");
    EXPECT_NEAR(picker().squares()[0]->Transparency(), 0.9, 1e-6);

    // Escape ends it; the origin follows the Origin action again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(picker().isActive());
    EXPECT_EQ(hovers.last().at(0).toString(), "");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !window().originPresentations().empty(); }, cad::test::kStateWaitMs));

    // An origin plane: the plane alone.
    start();
    click(at(gp_Pnt(60, 0, 60)));
    EXPECT_FALSE(picker().isActive());
    EXPECT_EQ(lastLogLine(), "> create_sketch(plane=\"XZ\", name=\"Sketch1\")");
    const std::string sketch = callTool("get_sketch", {{"sketch", "Sketch1"}}).text;
    EXPECT_NE(sketch.find("\"normal\":[0.0,-1.0,0.0],\"xDirection\":[1.0,0.0,0.0]"), std::string::npos)
        << sketch;

    // A flat face of a body: the nine plane numbers and the body.
    start();
    click(at(gp_Pnt(5, 5, 10)));
    // (The command writes the x direction's z back as it holds it, a zero either way.)
    const std::string line = lastLogLine();
    EXPECT_EQ(
        line.rfind("> create_sketch(origin_x=0, origin_y=0, origin_z=10, normal_x=0, normal_y=0, normal_z=1, "
                   "x_dir_x=1, x_dir_y=0, x_dir_z=",
                   0),
        0u)
        << line;
    EXPECT_TRUE(line.ends_with(", support=\"Box1\", name=\"Sketch2\")")) << line;

    // A reference plane: its name.
    ASSERT_FALSE(callTool("add_plane", {{"references", "XY"}, {"distance", 150}}).isError);
    fit();
    start();
    click(at(gp_Pnt(-20, -20, 150)));
    // The command names the plane it stands on as its support, as for a client's call.
    EXPECT_EQ(lastLogLine(), "> create_sketch(on=\"Plane1\", support=\"Plane1\", name=\"Sketch3\")");

    // Next to a 500 mm body at x = 1000 the squares reach 400 mm (the small box hidden).
    ASSERT_FALSE(callTool("set_visibility", {{"object", "Box1"}, {"visible", false}}).isError);
    ASSERT_FALSE(
        callTool("create_box", {{"width", 500}, {"depth", 500}, {"height", 500}, {"x", 1000}}).isError);
    start();
    EXPECT_NEAR(picker().planeSize(), 400.0, 1e-3);
    fit();
    screenshot("plane_picker_large");
    key(Qt::Key_Escape);
}

}  // namespace
}  // namespace cad::ui::test
