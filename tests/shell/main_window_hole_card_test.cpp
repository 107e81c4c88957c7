// The hole and thread card in the real window: three holes clicked on a box's top and OK as one
// undo step (the box's volume back), Cancel taking back only the card's own steps while a client's
// box made meanwhile stays, a refused first sketch holding nothing open, the refusals of a curved
// face and of a second plane, the diameter in inches, the depth's drag arrow, and a thread on a
// shaft sent, replaced and edited as a client sends it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <QAction>
#include <QApplication>

#include <AIS_Shape.hxx>
#include <Graphic3d_Camera.hxx>
#include <TopoDS.hxx>

#include "app/chrome/drag_handle.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/hole_panel.h"
#include "app/panels/hole_tool.h"
#include "app/rendering/document_presenter.h"
#include "core/document/geometry_object.h"
#include "tests/shell/modelling_cards_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowHoleCard : public ModellingCardsTest {
protected:
    HolePanel* panel() { return window().holePanel(); }
    bool cardShown() { return window().holeCard()->isVisibleTo(&view()); }
    QString toast() { return label("toast")->isVisible() ? label("toast")->text() : QString(); }
    void box()
    {
        call("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}});
        call("set_view", {{"name", "iso"}});
        fit();
    }
    /// A click on the box's top at (x, y) and the preview it sets off.
    void clickTop(double x, double y)
    {
        click(at(gp_Pnt(x, y, 20.0)));
        settle();
    }
    /// The records of the undo steps, first record of each.
    std::vector<std::string> undoList()
    {
        std::vector<std::string> out;
        for (const CommandStack::Step& step : window().commandStack().undoSteps()) {
            out.push_back(step.records.front().toText());
        }
        return out;
    }
    bool answers(const std::string& tool, const Json& arguments)
    {
        return !callTool(tool, arguments).isError;
    }
};

TEST_F(MainWindowHoleCard, ThreeHolesClickedOnTheTopAreOneUndoStep)
{
    box();
    EXPECT_NEAR(volume("Box1"), 32000.0, 1e-6);
    const std::vector<std::string> before = undoList();
    window().windowActions().hole->trigger();
    ASSERT_TRUE(cardShown());
    EXPECT_TRUE(window().holeTool()->isActive());
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_EQ(
        text(panel(), "panelSubtitle"),
        "Click a flat face where a hole goes; it snaps to corners, centers and edges nearby. Or select a "
        "sketch with points first");
    ran.clear();
    clickTop(10, 10);
    clickTop(30, 10);
    clickTop(20, 30);
    EXPECT_EQ(window().commandStack().groupDepth(), 0) << "no group is held between clicks";
    EXPECT_EQ(text(panel(), "panelSubtitle"), "3 holes in Box1  \u00b7  click to add more");
    EXPECT_TRUE(text(panel(), "panelMessage").startsWith(QString::fromUtf8("\u2300 ")))
        << text(panel(), "panelMessage").toStdString();
    EXPECT_TRUE(okButton(panel())->isEnabled());
    ASSERT_TRUE(window().holePreview().isShown(view()));
    EXPECT_NEAR(window().holePreview().presentation()->Transparency(), 0.3, 1e-6);
    render();
    screenshot("hole_card_three_holes");
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[0].name, "create_sketch");
    EXPECT_EQ(keysOf(ran[0]),
              (std::vector<std::string>{"origin_x", "origin_y", "origin_z", "normal_x", "normal_y",
                                        "normal_z", "x_dir_x", "x_dir_y", "x_dir_z", "support", "name"}));
    EXPECT_EQ(ran[0].string("support").value_or(""), "Box1");

    ran.clear();
    press(okButton(panel()));
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(window().holeTool()->isActive());
    ASSERT_EQ(ran.size(), 2u);
    // What a client sends, with the body the command found for the sketch.
    EXPECT_EQ(unnamed(ran[0]), mcpRecord("hole", {{"kind", "simple"},
                                                  {"size", "M6"},
                                                  {"fit", "normal"},
                                                  {"through", true},
                                                  {"modeled", false},
                                                  {"sketch", "Sketch1"},
                                                  {"target", "Box1"}}))
        << ran[0].toText();
    EXPECT_EQ(ran[1], mcpRecord("set_visibility", {{"object", "Sketch1"}, {"visible", false}}));
    // Three through holes of the M6 normal clearance, 6.6 mm, 20 mm deep.
    EXPECT_NEAR(volume("Box1"), 32000.0 - 3.0 * M_PI * 3.3 * 3.3 * 20.0, 1.0);
    ASSERT_EQ(undoList().size(), before.size() + 1);
    EXPECT_EQ(window().commandStack().undoSteps().back().records.size(), 6u);

    call("undo");
    EXPECT_NEAR(volume("Box1"), 32000.0, 1e-6);
    EXPECT_FALSE(answers("get_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_EQ(undoList(), before);
}

TEST_F(MainWindowHoleCard, CancelTakesBackOnlyTheCardsOwnSteps)
{
    box();
    const std::vector<std::string> before = undoList();
    window().startHole();
    clickTop(10, 10);
    clickTop(30, 10);
    clickTop(20, 30);
    press(panel()->findChild<QPushButton*>("secondaryButton"));
    EXPECT_FALSE(cardShown());
    EXPECT_EQ(undoList(), before);
    EXPECT_TRUE(window().commandStack().redoSteps().empty());
    EXPECT_FALSE(answers("get_sketch", {{"sketch", "Sketch1"}}));

    // A client's box made while the card is open stays; the card's sketch goes.
    window().startHole();
    clickTop(10, 10);
    clickTop(30, 10);
    const std::string sketch = window().holeSketch();
    ASSERT_FALSE(sketch.empty());
    call("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 100}});
    ASSERT_TRUE(cardShown());
    key(Qt::Key_Escape);
    EXPECT_FALSE(cardShown());
    EXPECT_TRUE(answers("get_body", {{"body", "Box2"}}));
    EXPECT_FALSE(answers("get_sketch", {{"sketch", sketch}}));
    ASSERT_EQ(undoList().size(), before.size() + 1);
    EXPECT_EQ(window().commandStack().undoSteps().back().records.front().name, "create_box");
    call("undo");
    EXPECT_FALSE(answers("get_body", {{"body", "Box2"}}));
    EXPECT_EQ(undoList(), before);
}

TEST_F(MainWindowHoleCard, ASketchChosenFirstTakesTheClicksAsStepsOfTheirOwnAndStaysVisible)
{
    box();
    call("create_sketch", {{"on", "Box1/Box1.top"}, {"name", "Holes"}});
    call("add_point", {{"sketch", "Holes"}, {"x", 5}, {"y", 5}});
    const DocumentObject* holes = window().document().objectNamed("Holes");
    ASSERT_NE(holes, nullptr);
    window().browser()->selectObjects({holes->id()});
    settle();
    window().startHole();
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(window().holeSketch(), "Holes");
    EXPECT_FALSE(panel()->findChild<QWidget*>("holePlacement")->isVisible()) << "no Place / Move row";
    EXPECT_EQ(text(panel(), "panelSubtitle"), "1 hole in Box1");
    const std::size_t steps = undoList().size();
    clickTop(10, 10);
    clickTop(30, 30);
    EXPECT_EQ(text(panel(), "panelSubtitle"), "3 holes in Box1");
    EXPECT_EQ(undoList().size(), steps + 2) << "each point is a step of its own";
    ran.clear();
    press(okButton(panel()));
    EXPECT_FALSE(cardShown());
    ASSERT_EQ(ran.size(), 1u) << "no set_visibility for a chosen sketch";
    EXPECT_EQ(ran[0].string("sketch").value_or(""), "Holes");
    EXPECT_TRUE(window().document().objectNamed("Holes")->visible());
    call("undo");
    EXPECT_NEAR(volume("Box1"), 32000.0, 1e-6);
    EXPECT_EQ(undoList().size(), steps + 2) << "the points stay";
}

TEST_F(MainWindowHoleCard, ARefusedFirstSketchHoldsNothingOpen)
{
    box();
    window().startHole();
    // Every command runs past a limit this short and is taken back.
    window().commandStack().setTimeLimit(std::chrono::nanoseconds(1));
    clickTop(10, 10);
    window().commandStack().setTimeLimit(std::chrono::seconds(60));
    EXPECT_TRUE(toast().contains("took too long")) << toast().toStdString();
    EXPECT_TRUE(window().holeSketch().empty());
    EXPECT_EQ(window().commandStack().groupDepth(), 0);
    const std::size_t steps = undoList().size();
    call("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 100}});
    EXPECT_EQ(undoList().size(), steps + 1) << "the client's box is a step of its own";
    // The card goes on: the next click makes its sketch.
    clickTop(10, 10);
    EXPECT_FALSE(window().holeSketch().empty());
    EXPECT_EQ(text(panel(), "panelSubtitle"), "1 hole in Box1  \u00b7  click to add more");
    window().closeHolePanel(true);
    EXPECT_TRUE(answers("get_body", {{"body", "Box2"}}));
    EXPECT_EQ(undoList().size(), steps + 1);
}

TEST_F(MainWindowHoleCard, CurvedFacesOtherPlanesInchesAndTheDepthArrow)
{
    call("create_sketch", {{"plane", "XY"}, {"name", "Round"}});
    call("add_circle", {{"sketch", "Round"}, {"cx", 60}, {"cy", 0}, {"diameter", 20}});
    call("extrude", {{"sketch", "Round"}, {"distance", 20}});
    box();
    window().startHole();
    // The round body's side, nearest the viewer.
    const gp_Dir toEye = view().view()->Camera()->Direction().Reversed();
    click(at(gp_Pnt(60.0 + 10.0 * toEye.X() / std::hypot(toEye.X(), toEye.Y()),
                    10.0 * toEye.Y() / std::hypot(toEye.X(), toEye.Y()), 10.0)));
    settle();
    EXPECT_EQ(toast(), "Holes go on flat faces.");
    EXPECT_TRUE(window().holeSketch().empty());

    clickTop(10, 10);
    ASSERT_FALSE(window().holeSketch().empty());
    // A point the tool reports on the box's front face is not in the top's plane.
    const auto* boxBody = dynamic_cast<const GeometryObject*>(window().document().objectNamed("Box1"));
    ASSERT_NE(boxBody, nullptr);
    emit window().holeTool()->picked(
        boxBody->id(), TopoDS::Face(boxBody->shape().names.element("Box1.front")), gp_Pnt(20.0, 0.0, 10.0));
    settle();
    EXPECT_EQ(toast(), "Click on the same face as the first hole (or one in its plane).");
    EXPECT_EQ(text(panel(), "panelSubtitle"), "1 hole in Box1  \u00b7  click to add more");

    // Blind: the arrow at the hole, dragging the depth; 1e-6 or less is ignored.
    press(choice(panel(), "Blind"));
    settle();
    ASSERT_TRUE(window().dragHandle()->isVisible());
    const QPointF shown = window().dragHandle()->handlePointInView();
    const QPointF expected = at(gp_Pnt(10.0, 10.0, 20.0 - panel()->depth()));
    EXPECT_NEAR(shown.x(), expected.x(), 2.0);
    EXPECT_NEAR(shown.y(), expected.y(), 2.0);
    emit window().dragHandle()->valueDragged(1e-6);
    EXPECT_DOUBLE_EQ(panel()->depth(), 10.0);
    emit window().dragHandle()->valueDragged(7.5);
    EXPECT_DOUBLE_EQ(panel()->depth(), 7.5);
    press(choice(panel(), "Through"));
    settle();
    EXPECT_FALSE(window().dragHandle()->isVisible());

    // In an inch document the diameter carries the inch suffix.
    call("set_units", {{"length", "in"}});
    settle();
    EXPECT_TRUE(text(panel(), "panelMessage").contains(" in")) << text(panel(), "panelMessage").toStdString();
    screenshot("hole_card_inches");
    window().closeHolePanel(true);
}

TEST_F(MainWindowHoleCard, AThreadOnAShaftAsAClientSendsItReplacedAndEdited)
{
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 6}});
    call("extrude", {{"sketch", "Sketch1"}, {"distance", 20}});
    call("set_view", {{"name", "iso"}});
    fit();
    window().presenter()->reselect({SelectionName{"Body1", "Extrude1.side.Circle1", {}, {}}});
    ASSERT_EQ(window().presenter()->selection().size(), 1u);
    window().windowActions().thread->trigger();
    settle();
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(window().filletTool()->pickedNames(), (std::vector<std::string>{"Extrude1.side.Circle1"}));
    EXPECT_EQ(text(panel(), "panelSubtitle"), "M6 external thread, 20 mm long, on Body1");
    EXPECT_TRUE(okButton(panel())->isEnabled());
    render();
    screenshot("thread_card");

    // A second face replaces the first (the top is no thread's face: refused).
    const auto* body = dynamic_cast<const GeometryObject*>(window().document().objectNamed("Body1"));
    ASSERT_NE(body, nullptr);
    const std::string top = "Extrude1.end";
    ASSERT_FALSE(body->shape().names.element(top).IsNull());
    window().filletTool()->togglePick(body->id(), body->shape().names.element(top));
    settle();
    EXPECT_EQ(window().filletTool()->pickedNames(), (std::vector<std::string>{top}));
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_EQ(text(panel(), "panelSubtitle"), QString::fromStdString(top));
    window().filletTool()->togglePick(body->id(), body->shape().names.element("Extrude1.side.Circle1"));
    settle();
    EXPECT_EQ(window().filletTool()->pickedNames(), (std::vector<std::string>{"Extrude1.side.Circle1"}));

    ran.clear();
    press(okButton(panel()));
    EXPECT_FALSE(cardShown());
    ASSERT_EQ(ran.size(), 1u);
    const CommandRecord gui = ran.front();
    EXPECT_EQ(keysOf(unnamed(gui)), (std::vector<std::string>{"size", "length", "modeled", "body", "face"}));
    call("undo");
    ran.clear();
    call("thread", {{"size", ""},
                    {"length", 0.0},
                    {"modeled", false},
                    {"body", "Body1"},
                    {"face", "Extrude1.side.Circle1"}});
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(unnamed(ran.front()), unnamed(gui)) << ran.front().toText() << "\n" << gui.toText();
    const std::string threadName = ran.front().string("name").value_or("");

    window().editObject(window().document().findByName(threadName)->id());
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(text(panel(), "panelSubtitle"), QString("Editing %1").arg(QString::fromStdString(threadName)));
    EXPECT_EQ(okButton(panel())->text(), "Update");
    ran.clear();
    press(okButton(panel()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran.front().name, "edit_thread");
    EXPECT_EQ(keysOf(ran.front()), (std::vector<std::string>{"size", "length", "modeled", "feature"}));
    // The window closes with the card open (the fixture's teardown).
    window().startHole();
    clickTop(0, 0);
}

}  // namespace
}  // namespace cad::ui::test
