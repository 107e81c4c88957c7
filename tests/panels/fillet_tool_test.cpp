// The fillet panel and tool in the real window: edges of two boxes clicked with real X input and
// kept by their persistent names (the name a client sends to fillet), a second click unpicking,
// another body's edge replacing the picks, tangent chains in the highlight of a filleted box,
// faces for a shell, the hover text in the window's tooltip and the pick modes given back.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "app/chrome/length_edit.h"
#include "app/panels/fillet_panel.h"
#include "app/panels/fillet_tool.h"
#include "core/commands/reference_lists.h"
#include "core/document/geometry_object.h"
#include "tests/panels/panel_card_host.h"
#include "tests/panels/real_input.h"
#include "tests/panels/stdio_host.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

int edgeCount(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape edges;
    if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    return edges.Extent();
}

class FilletToolTest : public MainWindowTest {
protected:
    FilletToolTest() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        panel_ = new FilletPanel();
        hostInCard(view(), panel_, "Fillet", "fillet");
        ASSERT_NE(window().filletTool(), nullptr);
    }
    void TearDown() override
    {
        tool().stop();
        MainWindowTest::TearDown();
    }

    FilletTool& tool() { return *window().filletTool(); }
    ObjectId idOf(const char* name) { return window().document().objectNamed(name)->id(); }
    /// Two 10 mm boxes side by side, seen from the front right above.
    void twoBoxes()
    {
        ASSERT_FALSE(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}).isError);
        ASSERT_FALSE(
            callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 20}}).isError);
        view().setStandardView(V3d_XposYnegZpos);
        fit();
    }
    void clickModel(const gp_Pnt& point)
    {
        realClick(view(), at(point));
        render();
    }

    FilletPanel* panel_ = nullptr;
};

TEST_F(FilletToolTest, EdgesPickedByPersistentName)
{
    twoBoxes();
    const PickModes before{true, false, true};
    window().presenter()->setPickModes(before);
    panel_->beginCreate("Radius");
    panel_->setEdgeMode(true, true);
    QSignalSpy changed(&tool(), &FilletTool::changed);
    QSignalSpy hovers(&tool(), &FilletTool::hoverTextChanged);
    tool().start(TopAbs_EDGE);
    EXPECT_TRUE(tool().isActive());
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{false, true, false})) << "edges only";
    EXPECT_EQ(view().tool(), &tool());
    EXPECT_EQ(changed.count(), 1);

    // The hover names the edge under the pointer, in the window's tooltip.
    realMove(view(), at(gp_Pnt(5, 0, 10)));
    ASSERT_FALSE(hovers.isEmpty());
    const QString hovered = hovers.last().at(0).toString();
    EXPECT_FALSE(hovered.isEmpty());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), hovered);

    clickModel(gp_Pnt(5, 0, 10));
    ASSERT_EQ(tool().pickedNames().size(), 1u);
    EXPECT_EQ(tool().body(), idOf("Box1"));
    EXPECT_EQ(QString::fromStdString(tool().pickedNames()[0]), hovered);
    EXPECT_EQ(edgeCount(tool().highlight()->Shape()), 1);
    screenshot("fillet_tool_one_edge");

    // The picked name is what a client sends: fillet on the test host rounds that edge.
    const std::vector<StdioReply> replies = callStdioHost({
        {"create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}},
        {"create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 20}}},
        {"fillet", {{"body", "Box1"}, {"edges", joinReferences(tool().pickedNames())}, {"radius", 2}}},
    });
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_FALSE(replies[2].isError) << replies[2].text;
    EXPECT_EQ(replies[2].text, "Rounded 1 edge of Box1 (Fillet1).");

    // A second click unpicks it; an edge of the other box replaces what was picked.
    clickModel(gp_Pnt(5, 0, 10));
    EXPECT_TRUE(tool().pickedNames().empty());
    clickModel(gp_Pnt(5, 0, 10));
    clickModel(gp_Pnt(10, 5, 10));
    EXPECT_EQ(tool().pickedNames().size(), 2u);
    clickModel(gp_Pnt(25, 0, 10));
    ASSERT_EQ(tool().pickedNames().size(), 1u);
    EXPECT_EQ(tool().body(), idOf("Box2"));
    const int picks = changed.count();
    clickModel(gp_Pnt(45, 0, 10));
    EXPECT_EQ(changed.count(), picks) << "a click on nothing changes nothing";

    // Stop gives the pick modes back and clears the hover; twice is once.
    tool().stop();
    tool().stop();
    EXPECT_FALSE(tool().isActive());
    EXPECT_EQ(window().presenter()->pickModes(), before);
    EXPECT_EQ(view().tool(), nullptr);
    EXPECT_EQ(hovers.last().at(0).toString(), "");
    EXPECT_TRUE(tool().pickedNames().empty());
}

TEST_F(FilletToolTest, TangentChainsFacesAndEditing)
{
    ASSERT_FALSE(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}).isError);
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    tool().start(TopAbs_EDGE);
    clickModel(gp_Pnt(5, 0, 10));
    ASSERT_EQ(tool().pickedNames().size(), 1u);
    // The record the window builds from the panel and the tool.
    CommandRecord fillet("fillet");
    fillet.set("body", std::string("Box1"));
    fillet.set("edges", joinReferences(tool().pickedNames()));
    fillet.set("radius", panel_->radius());
    run(fillet);
    tool().stop();
    fit();

    // On the rounded box the edge along the top's left side runs on smoothly into the round's end
    // arc and the front's left edge: three edges light, one is picked.
    tool().start(TopAbs_EDGE);
    clickModel(gp_Pnt(0, 6, 10));
    ASSERT_EQ(tool().pickedNames().size(), 1u);
    EXPECT_EQ(edgeCount(tool().highlight()->Shape()), 3);
    screenshot("fillet_tool_tangent_chain");
    tool().setTangentChain(false);
    EXPECT_EQ(edgeCount(tool().highlight()->Shape()), 1);
    tool().setTangentChain(true);
    EXPECT_EQ(edgeCount(tool().highlight()->Shape()), 3);
    EXPECT_EQ(tool().pickedNames().size(), 1u);

    // A failing preview shows the picks red, and green again.
    tool().setErrorHighlight(true);
    Quantity_Color shown;
    tool().highlight()->Color(shown);
    EXPECT_TRUE(shown.IsEqual(Quantity_Color(0.88, 0.25, 0.25, Quantity_TOC_sRGB)));
    render();
    screenshot("fillet_tool_error");
    tool().setErrorHighlight(false);
    tool().highlight()->Color(shown);
    EXPECT_TRUE(shown.IsEqual(Quantity_Color(0.0196078, 0.6666667, 0.2392157, Quantity_TOC_sRGB)));
    tool().stop();

    // Faces for a shell: see-through shading, no chains.
    tool().start(TopAbs_FACE);
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{true, false, false}));
    EXPECT_NEAR(tool().highlight()->Transparency(), 0.45, 1e-6);
    clickModel(gp_Pnt(5, 6, 10));
    ASSERT_EQ(tool().pickedNames().size(), 1u);
    render();
    screenshot("fillet_tool_shell_face");
    tool().stop();

    // The panel: an edit names its edges; the Direction row only counts while it shows.
    panel_->beginEdit("Radius", "Fillet1", 2, 3);
    EXPECT_EQ(panel_->findChild<QLabel*>("panelSubtitle")->text(), "Editing Fillet1  \u00b7  3 edges");
    EXPECT_EQ(panel_->findChild<QPushButton*>("primaryButton")->text(), "Update");
    panel_->beginEdit("Radius", "Fillet1", 2, 1);
    EXPECT_EQ(panel_->findChild<QLabel*>("panelSubtitle")->text(), "Editing Fillet1  \u00b7  1 edge");
    panel_->setDirection(false, true);
    EXPECT_FALSE(panel_->isOutside());
    EXPECT_TRUE(panel_->isTangentChain());
    panel_->setDirection(true, true);
    panel_->setEdgeMode(true, false);
    QApplication::processEvents();
    EXPECT_TRUE(panel_->isOutside());
    EXPECT_FALSE(panel_->isTangentChain());
    screenshot("fillet_panel_rows");
}

TEST_F(FilletToolTest, PanelValueAndKeys)
{
    auto* field = panel_->findChild<LengthEdit*>();
    ASSERT_NE(field, nullptr);
    panel_->beginCreate("Distance");
    EXPECT_EQ(field->accessibleName(), "Distance");
    EXPECT_EQ(field->text(), "2 mm") << "the first value";
    QSignalSpy changed(panel_, &FilletPanel::changed);
    QSignalSpy accepted(panel_, &FilletPanel::accepted);
    QSignalSpy cancelled(panel_, &FilletPanel::cancelled);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "1.5");
    EXPECT_DOUBLE_EQ(panel_->radius(), 1.5);
    EXPECT_GE(changed.count(), 1);
    panel_->setRadius(3.0);
    EXPECT_EQ(field->text(), "3 mm");
    // The last value carries over to the next new one.
    panel_->beginCreate("Radius");
    EXPECT_EQ(field->text(), "3 mm");
    // Return accepts only a value that parses while OK is enabled; Escape cancels.
    field->selectAll();
    QTest::keyClicks(field, "2+");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_DOUBLE_EQ(panel_->radius(), 2.0) << "an invalid text keeps the last value that parsed, 2";
    field->selectAll();
    QTest::keyClicks(field, "4");
    panel_->setAcceptEnabled(false);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 0);
    panel_->setAcceptEnabled(true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    panel_->setMessage("", false);
    EXPECT_FALSE(panel_->findChild<QLabel*>("panelMessage")->isVisible());
}

}  // namespace
}  // namespace cad::ui::test
