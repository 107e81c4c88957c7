// The looks panel and tool in the real window, the panel in a card over the view as the looks
// card hosts it: both catalogues with their headers and search, custom colours through the colour
// dialog, the paint scope, and a click on a face painted through set_appearance over MCP.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "app/chrome/history_panel.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/looks_panel.h"
#include "app/panels/looks_tool.h"
#include "core/document/appearance.h"
#include "core/document/material.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/text_list_printing.h"

namespace cad::ui::test {
namespace {

class MainWindowLooks : public MainWindowTest {
protected:
    MainWindowLooks() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
        panel_ = new LooksPanel();
        card_ = new OverlayPanel(QStringLiteral("Looks"), QStringLiteral("appearance"), panel_, &view());
        tool_ = std::make_unique<LooksTool>(window().document(), view(), *window().presenter());
        QObject::connect(panel_, &LooksPanel::scopeChanged, tool_.get(),
                         [this] { tool_->setScope(panel_->scope()); });
        QObject::connect(tool_.get(), &LooksTool::hoverTextChanged, &window(), &MainWindow::showHoverText);
        card_->show();
        place();
    }
    void TearDown() override
    {
        tool_.reset();
        MainWindowTest::TearDown();
    }
    void place()
    {
        panel_->adjustSize();
        const QWidget* history = window().historyPanel();
        const int right =
            history != nullptr && history->isVisible() ? history->x() - 10 : view().width() - 12;
        card_->setCardGeometry(QRect(right - 300, 140, 300, std::min(card_->sizeHint().height() - 20, 560)));
        card_->raise();
        QApplication::processEvents();
    }
    QListWidget* list() const { return panel_->findChild<QListWidget*>("looksList"); }
    QLineEdit* search() const { return panel_->findChild<QLineEdit*>("looksSearch"); }
    QToolButton* scopeButton(const char* name) const { return panel_->findChild<QToolButton*>(name); }
    /// The texts of the rows shown.
    QStringList shownRows() const
    {
        QStringList out;
        for (int row = 0; row < list()->count(); ++row) {
            if (!list()->item(row)->isHidden()) {
                out << list()->item(row)->text();
            }
        }
        return out;
    }
    QListWidgetItem* rowWithKey(const std::string& key) const
    {
        for (int row = 0; row < list()->count(); ++row) {
            QListWidgetItem* item = list()->item(row);
            if (!item->data(LooksPanel::HeaderRole).toBool() &&
                item->data(LooksPanel::KeyRole).toString().toStdString() == key) {
                return item;
            }
        }
        return nullptr;
    }
    void typeSearch(const QString& text)
    {
        search()->clear();
        QTest::keyClicks(search(), text);
    }
    /// Picks `color` with the finish at `finishIndex` in the Custom Color dialog.
    void customColor(const QColor& color, int finishIndex)
    {
        panel_->findChild<QComboBox*>("looksFinish")->setCurrentIndex(finishIndex);
        QPushButton* button = nullptr;
        for (QPushButton* candidate : panel_->findChildren<QPushButton*>("secondaryButton")) {
            if (candidate->text() == "Custom Color...") {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr);
        QString title;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dialog->setCurrentColor(color);
            dialog->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(title, "Custom Color");
    }

    LooksPanel* panel_ = nullptr;
    OverlayPanel* card_ = nullptr;
    std::unique_ptr<LooksTool> tool_;
};

TEST_F(MainWindowLooks, CataloguesSearchCustomColoursAndScope)
{
    // Material mode: every material under its group's header, aluminum 6061 current.
    panel_->setMode(1);
    place();
    const std::size_t materials = materialCatalogue().size();
    ASSERT_EQ(static_cast<std::size_t>(list()->count()), 1 + 5 + materials)
        << "None, five headers, the materials";
    EXPECT_EQ(list()->item(0)->text(), "None");
    EXPECT_EQ(list()->item(1)->text(), "METAL");
    EXPECT_EQ(list()->item(1)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(panel_->current(), "aluminum_6061");
    ASSERT_NE(list()->currentItem(), nullptr);
    EXPECT_EQ(list()->currentItem()->data(LooksPanel::KeyRole).toString(), "aluminum_6061");
    const QListWidgetItem* aluminum = rowWithKey("aluminum_6061");
    EXPECT_TRUE(aluminum->toolTip().startsWith("2700 kg/m\u00B3")) << aluminum->toolTip().toStdString();
    screenshot("looks_materials");

    // "clear" leaves None alone, and no header.
    typeSearch("clear");
    EXPECT_EQ(shownRows(), QStringList{"None"});

    // Face is hidden for materials, and the scope is the body although Face was checked.
    EXPECT_FALSE(scopeButton("looksScopeFace")->isVisible());
    EXPECT_EQ(panel_->scope(), 1);
    EXPECT_FALSE(panel_->findChild<QComboBox*>("looksFinish")->isVisible());

    // Appearance mode: "metal" shows the Metal header and every row of its group.
    panel_->setMode(0);
    place();
    EXPECT_TRUE(search()->text().isEmpty()) << "a new mode clears the search";
    EXPECT_EQ(panel_->current(), "anodized_black");
    EXPECT_EQ(list()->item(0)->text(), "None (the material's look)");
    typeSearch("metal");
    const QStringList shown = shownRows();
    EXPECT_TRUE(shown.contains("METAL"));
    for (const Appearance& look : appearanceCatalogue()) {
        if (look.group == "Metal") {
            EXPECT_TRUE(shown.contains(QString::fromStdString(look.label))) << look.label;
        }
    }
    EXPECT_FALSE(shown.contains("None (the material's look)"));
    screenshot("looks_search_metal");

    // Custom colours: orange glossy, then white matte twice, added once.
    QSignalSpy changes(panel_, &LooksPanel::currentChanged);
    customColor(QColor(255, 128, 0), 2);
    EXPECT_EQ(panel_->current(), "#ff8000/glossy");
    EXPECT_EQ(changes.count(), 1);
    customColor(Qt::white, 0);
    EXPECT_EQ(panel_->current(), "#ffffff");
    customColor(Qt::white, 0);
    EXPECT_EQ(panel_->customLooks(), (std::vector<std::string>{"#ffffff", "#ff8000/glossy"}));
    EXPECT_EQ(list()->item(1)->text(), "CUSTOM");
    EXPECT_EQ(list()->item(2)->text(), "#ffffff");
    EXPECT_EQ(list()->item(3)->text(), "#ff8000/glossy");
    EXPECT_EQ(list()->currentItem()->text(), "#ffffff");

    // Choosing rows: a header or the current row changes nothing; another row is current once.
    changes.clear();
    list()->setCurrentRow(1);
    list()->setCurrentItem(rowWithKey("#ffffff"));
    EXPECT_EQ(changes.count(), 0);
    list()->setCurrentItem(rowWithKey("anodized_red"));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(panel_->current(), "anodized_red");

    // Material mode and back gives the appearance chosen before.
    panel_->setMode(1);
    EXPECT_EQ(panel_->current(), "aluminum_6061");
    panel_->setMode(0);
    EXPECT_EQ(panel_->current(), "anodized_red");
    EXPECT_TRUE(scopeButton("looksScopeFace")->isVisible());
    EXPECT_EQ(panel_->scope(), 1) << "the body, which material mode checked, stays checked";

    // Escape in the search ends the card.
    QSignalSpy done(panel_, &LooksPanel::done);
    QTest::keyClick(search(), Qt::Key_Escape);
    EXPECT_EQ(done.count(), 1);
}

TEST_F(MainWindowLooks, AClickOnAFacePaintsThatFaceOverMcp)
{
    ASSERT_FALSE(callTool("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}}).isError);
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    const PickModes before = window().presenter()->pickModes();

    std::vector<std::string> painted;
    QObject::connect(tool_.get(), &LooksTool::paint, tool_.get(),
                     [&painted](const std::string& target) { painted.push_back(target); });
    panel_->setMode(0);
    tool_->start(0);
    panel_->setScope(0);
    EXPECT_EQ(tool_->scope(), 0);
    EXPECT_EQ(view().tool(), tool_.get());
    const PickModes faces = window().presenter()->pickModes();
    EXPECT_TRUE(faces.faces && !faces.edges && !faces.vertices) << "faces alone are picked";

    // The hover names and lights the face.
    ASSERT_TRUE(movePointer(&view(), at(gp_Pnt(20, 20, 20)).toPoint()));
    EXPECT_EQ(tool_->targetAt(at(gp_Pnt(20, 20, 20))).text, "Box1/Box1.top");
    ASSERT_FALSE(tool_->highlight().IsNull());
    EXPECT_EQ(tool_->highlight()->Shape().ShapeType(), TopAbs_FACE);
    render();
    screenshot("looks_hover_face");

    click(at(gp_Pnt(20, 20, 20)));
    ASSERT_EQ(painted, std::vector<std::string>{"Box1/Box1.top"});
    // What the card sends for it, as a client sends it.
    const ToolReply set =
        callTool("set_appearance", {{"targets", painted.back()}, {"appearance", panel_->current()}});
    ASSERT_FALSE(set.isError) << set.text;
    const std::string body = callTool("get_body", {{"body", "Box1"}}).text;
    const Json report = Json::parse(body, nullptr, false);
    int paintedFaces = 0;
    for (const Json& face : report["bodies"][0]["faces"]) {
        if (face.contains("appearance")) {
            ++paintedFaces;
            EXPECT_EQ(face.value("name", ""), "Box1.top");
            EXPECT_EQ(face.value("appearance", ""), "anodized_black");
        }
    }
    EXPECT_EQ(paintedFaces, 1) << body;

    // Body and component scopes paint the body (it belongs to no component); so does a face in
    // material mode.
    panel_->setScope(1);
    EXPECT_EQ(tool_->targetAt(at(gp_Pnt(20, 20, 20))).text, "Box1");
    panel_->setScope(2);
    EXPECT_EQ(tool_->targetAt(at(gp_Pnt(20, 20, 20))).text, "Box1");
    panel_->setScope(0);
    tool_->start(1);
    EXPECT_EQ(tool_->scope(), 1);
    EXPECT_EQ(tool_->targetAt(at(gp_Pnt(20, 20, 20))).text, "Box1");
    // Empty space paints nothing.
    painted.clear();
    click(QPointF(30, view().height() - 30));
    EXPECT_TRUE(painted.empty());
    EXPECT_EQ(tool_->highlight()->Shape().NbChildren(), 0);

    tool_->stop();
    const PickModes after = window().presenter()->pickModes();
    EXPECT_TRUE(after.faces == before.faces && after.edges == before.edges &&
                after.vertices == before.vertices);
    EXPECT_EQ(view().tool(), nullptr);
}

TEST_F(MainWindowLooks, InstancesPaintTheirComponentWhereTheyAreShown)
{
    // Component1 from a 20 mm cube; its second instance 100 mm along X.
    ASSERT_FALSE(callTool("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}}).isError);
    const ToolReply made = callTool("make_component", {{"bodies", "Box1"}});
    ASSERT_FALSE(made.isError) << made.text;
    const ToolReply added = callTool("add_instance", {{"component", "Component1"}, {"x", 100}});
    ASSERT_FALSE(added.isError) << added.text;
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    panel_->setMode(0);
    tool_->start(0);

    // The second copy's top: the component in component scope, lit where that copy stands.
    const QPointF top = at(gp_Pnt(110, 10, 20));
    panel_->setScope(2);
    const LooksTool::Target component = tool_->targetAt(top);
    EXPECT_EQ(component.text, "Component1");
    Bnd_Box box;
    BRepBndLib::Add(component.shape, box);
    ASSERT_FALSE(box.IsVoid());
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR((x0 + x1) / 2, 110.0, 0.5) << "the copy that is shown there";
    ASSERT_TRUE(movePointer(&view(), top.toPoint()));
    render();
    screenshot("looks_hover_instance");

    // Body scope names the body; face scope the face when it keeps its name there, else the body.
    panel_->setScope(1);
    EXPECT_EQ(tool_->targetAt(top).text, "Box1");
    panel_->setScope(0);
    const LooksTool::Target face = tool_->targetAt(top);
    EXPECT_TRUE(face.text == "Box1/Box1.top" || face.text == "Box1") << face.text;
    Bnd_Box faceBox;
    BRepBndLib::Add(face.shape, faceBox);
    faceBox.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR((x0 + x1) / 2, 110.0, 0.5);
    tool_->stop();
}

}  // namespace
}  // namespace cad::ui::test
