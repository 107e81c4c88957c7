// The fillet card and measure mode in the real window: an edge of a 10 mm cube clicked and
// rounded by 2 mm as an MCP client rounds it (get_body's volume), the drag arrow where the blend
// crosses the corner's bisector, a shell of two selected faces and its edit; measuring refused
// beside a sketch edit, closing the extrude card, and its decimals kept for the next window.
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QSettings>

#include <AIS_Shape.hxx>

#include "app/chrome/drag_handle.h"
#include "app/panels/fillet_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/measure_panel.h"
#include "app/panels/measure_tool.h"
#include "app/rendering/document_presenter.h"
#include "app/shell/modelling_cards.h"
#include "tests/shell/modelling_cards_fixture.h"

namespace cad::ui::test {
namespace {

class MainWindowFilletCard : public ModellingCardsTest {
protected:
    FilletPanel* panel() { return window().filletPanel(); }
    bool cardShown() { return window().filletCard()->isVisibleTo(&view()); }
    bool previewShown() { return window().filletPreview().isShown(view()); }
    void cube()
    {
        call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
        call("set_view", {{"name", "iso"}});
        fit();
    }
    /// Where the handle should be: `scale` radii from the middle of the top front edge of the
    /// cube into its corner, along the bisector of the top and front faces.
    QPointF expectedHandle(double scale, double value)
    {
        const gp_Vec into = gp_Vec(0.0, 1.0, -1.0).Normalized();
        return at(gp_Pnt(5, 0, 10).Translated(into * (scale * value)));
    }
    /// The GUI's last record (the first of `ran`) runs again as a client's call of `tool` with these
    /// arguments after an undo: the stack runs the same record.
    void expectSameAsClient(const Json& arguments, const std::string& tool)
    {
        ASSERT_GE(ran.size(), 1u);
        const CommandRecord gui = ran.front();
        call(tool, arguments);
        const CommandValue* name = ran.back().find("name");
        lastName = name != nullptr ? std::get<std::string>(*name) : std::string();
        EXPECT_EQ(unnamed(ran.back()), unnamed(gui)) << ran.back().toText() << "\n" << gui.toText();
        ran.clear();
    }
    /// The name the client's call gave its feature.
    std::string lastName;
    void expectHandleNear(const QPointF& expected)
    {
        ASSERT_TRUE(window().dragHandle()->isVisible());
        const QPointF shown = window().dragHandle()->handlePointInView();
        EXPECT_NEAR(shown.x(), expected.x(), 2.0);
        EXPECT_NEAR(shown.y(), expected.y(), 2.0);
    }
};

TEST_F(MainWindowFilletCard, AnEdgeRoundedAsAClientRoundsItWithTheArrowInTheCorner)
{
    cube();
    window().windowActions().fillet->trigger();
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(text(panel(), "panelSubtitle"), "Click the edges to round");
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_FALSE(window().dragHandle()->isVisible());
    EXPECT_FALSE(previewShown());

    click(at(gp_Pnt(5, 0, 10)));
    settle();
    ASSERT_EQ(window().filletTool()->pickedNames().size(), 1u);
    const std::string edge = window().filletTool()->pickedNames().front();
    type(field(panel(), "Radius"), "2");
    EXPECT_EQ(text(panel(), "panelSubtitle"), "1 edge on Box1");
    ASSERT_TRUE(previewShown());
    EXPECT_NEAR(window().filletPreview().presentation()->Transparency(), 0.25, 1e-6);
    // On an edge between faces at 90 degrees the arrow is 1/cos(45°) - 1 radii into the corner.
    render();
    expectHandleNear(expectedHandle(1.0 / std::cos(M_PI / 4.0) - 1.0, 2.0));
    EXPECT_NEAR(1.0 / std::cos(M_PI / 4.0) - 1.0, 0.414214, 1e-6);
    screenshot("fillet_card_edge");
    // Dragged to 1e-6 nothing changes; beyond it the radius follows.
    emit window().dragHandle()->valueDragged(1e-6);
    EXPECT_DOUBLE_EQ(panel()->radius(), 2.0);
    emit window().dragHandle()->valueDragged(1.5);
    EXPECT_DOUBLE_EQ(panel()->radius(), 1.5);
    type(field(panel(), "Radius"), "2");

    ran.clear();
    press(okButton(panel()));
    EXPECT_FALSE(cardShown());
    EXPECT_FALSE(window().filletTool()->isActive());
    EXPECT_NEAR(volume("Box1"), 1000.0 - (4.0 - M_PI) * 10.0, 1e-3);
    EXPECT_NEAR(volume("Box1"), 991.416, 1e-3);
    call("undo");
    expectSameAsClient({{"body", "Box1"}, {"edges", edge}, {"radius", 2.0}}, "fillet");
    call("undo");

    // Picked only sends tangent_chain false; the choice carries to the next blend.
    window().windowActions().fillet->trigger();
    click(at(gp_Pnt(5, 0, 10)));
    press(choice(panel(), "Picked only"));
    type(field(panel(), "Radius"), "2");
    ran.clear();
    press(okButton(panel()));
    call("undo");
    expectSameAsClient({{"body", "Box1"}, {"edges", edge}, {"radius", 2.0}, {"tangent_chain", false}},
                       "fillet");
    call("undo");

    // A chamfer's arrow sits sin(45°) distances into the corner.
    window().startFillet(1);
    EXPECT_EQ(text(panel(), "panelSubtitle"), "Click the edges to bevel");
    EXPECT_FALSE(panel()->isTangentChain()) << "Picked only carried over";
    click(at(gp_Pnt(5, 0, 10)));
    type(field(panel(), "Distance"), "2");
    render();
    expectHandleNear(expectedHandle(std::sin(M_PI / 4.0), 2.0));
    // Too large for the cube: the kernel's message, no OK, no preview, the picks lit red.
    type(field(panel(), "Distance"), "20");
    EXPECT_FALSE(okButton(panel())->isEnabled());
    EXPECT_FALSE(previewShown());
    EXPECT_TRUE(window().filletTool()->errorShown());
    EXPECT_FALSE(text(panel(), "panelMessage").isEmpty());
    press(choice(panel(), "Tangent chain"));
    window().closeFilletPanel();
}

TEST_F(MainWindowFilletCard, AShellOfTwoSelectedFacesAndItsEdit)
{
    cube();
    call("rename_object", {{"object", "Box1"}, {"name", "<b>x"}});
    window().presenter()->reselect({SelectionName{"Box1", "Box1.top", {}, {}},
                                    SelectionName{"Box1", "Box1.front", {}, {}},
                                    SelectionName{"Box1", "Edge(Box1.front, Box1.top)", {}, {}}});
    ASSERT_EQ(window().presenter()->selection().size(), 3u);
    window().startFillet(2);
    settle();
    EXPECT_EQ(window().filletTool()->pickedNames(), (std::vector<std::string>{"Box1.top", "Box1.front"}));
    EXPECT_EQ(text(panel(), "panelSubtitle"), "2 faces open on <b>x");
    ASSERT_TRUE(previewShown());
    EXPECT_NEAR(window().filletPreview().presentation()->Transparency(), 0.55, 1e-6);
    render();
    screenshot("fillet_card_shell");
    type(field(panel(), "Thickness"), "1");
    ran.clear();
    press(okButton(panel()));
    // Open at the top and the front, the hollow reaches through both: 8 x 9 x 9 inside.
    EXPECT_NEAR(volume("Box1"), 1000.0 - 8.0 * 9.0 * 9.0, 1e-3);
    call("undo");
    expectSameAsClient(
        {{"body", "Box1"}, {"faces", "Box1.top; Box1.front"}, {"thickness", 1.0}, {"direction", "inside"}},
        "shell");
    const std::string shellName = lastName;

    window().editObject(window().document().findByName(shellName)->id());
    ASSERT_TRUE(cardShown());
    EXPECT_TRUE(okButton(panel())->isEnabled());
    EXPECT_FALSE(window().filletTool()->isActive()) << "an edit picks nothing";
    type(field(panel(), "Thickness"), "2");
    ran.clear();
    press(okButton(panel()));
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(keysOf(ran[0]), (std::vector<std::string>{"feature", "thickness", "direction"}))
        << ran[0].toText();
    EXPECT_NEAR(volume("Box1"), 1000.0 - 6.0 * 8.0 * 8.0, 1e-3);
    // The window closes with the card open (the fixture's teardown).
    window().startFillet(0);
}

using MainWindowMeasureMode = ModellingCardsTest;

TEST_F(MainWindowMeasureMode, RefusedBesideASketchClosesTheExtrudeCardAndKeepsItsDecimals)
{
    QAction* measure = window().windowActions().measure;
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("create_sketch", {{"plane", "XY"}, {"name", "Sketch1"}});
    window().editSketch("Sketch1");
    window().setMeasureMode(true);
    EXPECT_FALSE(measure->isChecked());
    EXPECT_FALSE(window().measureCard()->isVisibleTo(&view()));
    EXPECT_FALSE(window().measureTool()->isActive());
    window().hooks().stopSketch();
    settle();

    window().windowActions().extrude->trigger();
    ASSERT_TRUE(window().extrudeCard()->isVisibleTo(&view()));
    measure->trigger();
    EXPECT_TRUE(measure->isChecked());
    EXPECT_FALSE(window().extrudeCard()->isVisibleTo(&view()));
    EXPECT_TRUE(window().measureCard()->isVisibleTo(&view()));
    EXPECT_TRUE(window().measureTool()->isActive());

    auto* precision = window().measurePanel()->findChild<QComboBox*>("measurePrecision");
    ASSERT_NE(precision, nullptr);
    const int three = precision->findText("0.001");
    ASSERT_GE(three, 0);
    precision->setCurrentIndex(three);
    emit precision->activated(three);
    settle();
    EXPECT_EQ(window().measureTool()->decimals(), 3);
    render();
    screenshot("measure_mode");

    // The next window measures with 3 decimals and shows them chosen.
    qputenv("KESTRAVACAD_MCP", "0");
    {
        MainWindow next;
        EXPECT_EQ(next.measureTool()->decimals(), 3);
        next.setMeasureMode(true);
        auto* nextPrecision = next.measurePanel()->findChild<QComboBox*>("measurePrecision");
        EXPECT_EQ(nextPrecision->currentText(), "0.001");
    }
    QSettings().remove("measure/decimals");
    // The close button of the card ends the mode.
    window().setMeasureMode(false);
    EXPECT_FALSE(measure->isChecked());
    measure->trigger();
    // The window closes while measuring (the fixture's teardown).
}

}  // namespace
}  // namespace cad::ui::test
