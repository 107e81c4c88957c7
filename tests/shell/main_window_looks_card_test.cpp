// The looks card and the body properties dialog in the real window: painting from the actions and
// from the browser, with picks and with clicks in the view, each look one command as an MCP client
// sends it; the properties of bodies as the dialog shows them. The document through the socket.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/looks_panel.h"
#include "app/panels/looks_tool.h"
#include "core/document/document.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

/// What the properties dialog showed: its title and each value label by object name.
struct ShownProperties {
    bool shown = false;
    QString title;
    std::map<std::string, QString> values;
};

class MainWindowLooksCard : public MainWindowTest {
protected:
    MainWindowLooksCard() { serveMcp_ = true; }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        resizeView(QSize(1200, 760));
    }

    void expectDone(const ToolReply& reply) { ASSERT_FALSE(reply.isError) << reply.text; }
    OverlayPanel* card() { return window().looksCard(); }
    LooksPanel* panel() { return window().looksPanel(); }
    QListWidget* list() { return panel()->findChild<QListWidget*>("looksList"); }
    QLabel* message() { return panel()->findChild<QLabel*>("panelMessage"); }
    /// A real click on the catalogue's row of `key`.
    void chooseRow(const std::string& key)
    {
        for (int row = 0; row < list()->count(); ++row) {
            QListWidgetItem* item = list()->item(row);
            if (!item->data(LooksPanel::HeaderRole).toBool() &&
                item->data(LooksPanel::KeyRole).toString().toStdString() == key) {
                list()->scrollToItem(item);
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                                  list()->visualItemRect(item).center());
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no row " << key;
    }
    /// The first record of the newest undo step, as its one-line text.
    std::string lastRecord()
    {
        const CommandRecord* record = window().commandStack().lastUndo();
        return record != nullptr ? record->toText() : std::string();
    }
    std::size_t undoSteps() { return window().commandStack().undoSteps().size(); }
    /// The appearance get_body reports on each painted face of the body, by face name.
    std::map<std::string, std::string> paintedFaces(const std::string& body)
    {
        const Json report = Json::parse(callTool("get_body", {{"body", body}}).text, nullptr, false);
        std::map<std::string, std::string> faces;
        if (!report.is_object()) {
            ADD_FAILURE() << "get_body " << body << " is no report";
            return faces;
        }
        for (const Json& face : report["bodies"][0]["faces"]) {
            if (face.contains("appearance")) {
                faces[face.value("name", "")] = face.value("appearance", "");
            }
        }
        return faces;
    }
    /// A browser row's context entry `entry` chosen, as the menu's action runs it.
    void chooseInBrowserMenu(const char* object, const char* entry)
    {
        const DocumentObject* found = window().document().objectNamed(object);
        ASSERT_NE(found, nullptr) << object;
        ObjectBrowser& browser = *window().browser();
        QTreeWidgetItem* row = browser.rowOf(found->id());
        ASSERT_NE(row, nullptr) << object;
        browser.scrollToItem(row);
        std::unique_ptr<QMenu> menu(browser.menuFor(browser.visualItemRect(row).center()));
        ASSERT_NE(menu, nullptr);
        auto* action = menu->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
        QApplication::processEvents();
    }
    /// Runs `open`; reads the properties dialog that it shows, saves it as `screenshotName`, and
    /// closes it with its Close button.
    ShownProperties readProperties(const std::function<void()>& open, const char* screenshotName)
    {
        auto shown = std::make_shared<ShownProperties>();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal->objectName() != "bodyProperties" || !modal->isVisible()) {
                return;
            }
            poll.stop();
            shown->shown = true;
            shown->title = modal->windowTitle();
            for (const QLabel* value : modal->findChildren<QLabel*>()) {
                if (value->objectName().startsWith("property")) {
                    shown->values[value->objectName().toStdString()] = value->text();
                    EXPECT_EQ(value->textInteractionFlags(), Qt::TextSelectableByMouse);
                }
            }
            if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
                QDir().mkpath(folder);
                modal->grab().save(folder + "/" + screenshotName + ".png");
            }
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            ASSERT_NE(buttons, nullptr);
            QPushButton* close = buttons->button(QDialogButtonBox::Close);
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        poll.start();
        open();
        poll.stop();
        QApplication::processEvents();
        return *shown;
    }
};

TEST_F(MainWindowLooksCard, PaintingFromTheActionSendsWhatAClientSends)
{
    expectDone(callTool("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}}));
    view().setStandardView(V3d_XposYnegZpos);
    fit();
    const std::size_t before = undoSteps();

    // No picks: the card opens in appearance mode with no message; no command yet.
    action("Appearance")->trigger();
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(card()->objectName(), "looksCard");
    EXPECT_EQ(window().looksTool()->isActive(), true);
    EXPECT_FALSE(message()->isVisible());
    chooseRow("anodized_red");
    EXPECT_EQ(undoSteps(), before) << "another entry without picks paints nothing";

    // Face scope and a click on the top: the face, painted as a client paints it.
    QTest::mouseClick(panel()->findChild<QToolButton*>("looksScopeFace"), Qt::LeftButton);
    EXPECT_EQ(window().looksTool()->scope(), 0);
    click(at(gp_Pnt(20, 20, 20)));
    EXPECT_EQ(lastRecord(), R"(set_appearance(targets="Box1/Box1.top", appearance="anodized_red"))");
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(paintedFaces("Box1"), (std::map<std::string, std::string>{{"Box1.top", "anodized_red"}}));
    // The pointer away, so that the painted face shows without the hover's light.
    ASSERT_TRUE(movePointer(&view(), QPoint(30, view().height() - 30)));
    render();
    screenshot("looks_card_face_painted");

    // MCP undo takes it off; the same call from a client leaves the same record.
    expectDone(callTool("undo"));
    EXPECT_TRUE(paintedFaces("Box1").empty());
    expectDone(callTool("set_appearance", {{"targets", "Box1/Box1.top"}, {"appearance", "anodized_red"}}));
    EXPECT_EQ(lastRecord(), R"(set_appearance(targets="Box1/Box1.top", appearance="anodized_red"))");
    expectDone(callTool("undo"));

    // Material mode: a click on a face gives the whole body its material.
    action("Physical Material")->trigger();
    EXPECT_EQ(panel()->mode(), 1);
    click(at(gp_Pnt(20, 20, 20)));
    EXPECT_EQ(lastRecord(), R"(set_material(objects="Box1", material="aluminum_6061"))");
    EXPECT_EQ(window().document().objectNamed("Box1")->material(), "aluminum_6061");

    // Escape in the window ends painting; the view's clicks paint no more.
    key(Qt::Key_Escape);
    EXPECT_FALSE(card()->isVisible());
    EXPECT_FALSE(window().looksTool()->isActive());
    EXPECT_EQ(view().tool(), nullptr);
}

TEST_F(MainWindowLooksCard, PicksTakeEachLookAsOneStepAndRefusalsShowUntilASuccess)
{
    expectDone(callTool("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}}));
    expectDone(callTool("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}, {"x", 40}}));
    expectDone(callTool("set_appearance", {{"targets", "Box1"}, {"appearance", "#3a7bd5/glossy"}}));
    expectDone(callTool("rename_object", {{"object", "Box1"}, {"name", "Lid"}}));
    view().setStandardView(V3d_XposYnegZpos);
    fit();

    // From the browser: the body's own colour is current, the scope the body, the pick named.
    chooseInBrowserMenu("Box1", "objectAppearance");
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(panel()->current(), "#3a7bd5/glossy");
    EXPECT_EQ(panel()->scope(), 1);
    EXPECT_EQ(window().looksPicks(), std::vector<std::string>{"Box1"});
    EXPECT_TRUE(message()->isVisible());
    EXPECT_EQ(message()->text(), "Picks go on Lid; clicks in the view paint as well.");
    EXPECT_FALSE(message()->property("error").toBool());
    screenshot("looks_card_from_browser");

    // Two picks: another entry is one set_appearance on both, one undo step.
    window().startPainting(false, {"Box1", "Box2"});
    const std::size_t before = undoSteps();
    chooseRow("anodized_blue");
    EXPECT_EQ(undoSteps(), before + 1);
    EXPECT_EQ(lastRecord(), R"(set_appearance(targets="Box1; Box2", appearance="anodized_blue"))");
    EXPECT_EQ(window().document().objectNamed("Box2")->appearance(), "anodized_blue");

    // A refused material: its message as an error, kept while nothing succeeds, gone after.
    window().startPainting(true, {"Nothing"});
    EXPECT_FALSE(message()->isVisible()) << "a pick that finds nothing sets no message";
    chooseRow("steel_1018");
    ASSERT_TRUE(message()->isVisible());
    EXPECT_TRUE(message()->property("error").toBool());
    EXPECT_EQ(message()->text().toStdString(), "No object named 'Nothing' exists.");
    EXPECT_EQ(undoSteps(), before + 1) << "the refusal left no step";
    render();
    screenshot("looks_card_refused");
    QTest::mouseClick(panel()->findChild<QToolButton*>("looksScopeBody"), Qt::LeftButton);
    click(at(gp_Pnt(50, 10, 20)));
    EXPECT_EQ(lastRecord(), R"(set_material(objects="Box2", material="steel_1018"))");
    EXPECT_FALSE(message()->isVisible()) << "a success hides the message";

    // Closed with its header button and opened again from the action: the picks are gone.
    QToolButton* close = nullptr;
    for (QToolButton* button : card()->findChildren<QToolButton*>()) {
        if (button->toolTip() == "Close (Esc)") {
            close = button;
        }
    }
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(card()->isVisible());
    EXPECT_TRUE(window().looksPicks().empty());
    action("Appearance")->trigger();
    const std::size_t reopened = undoSteps();
    chooseRow("anodized_gold");
    EXPECT_EQ(undoSteps(), reopened) << "the earlier picks do not paint";
    window().closeLooks();
}

TEST_F(MainWindowLooksCard, ComponentsAndSketchesWhereTheyPaint)
{
    expectDone(callTool("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}}));
    expectDone(callTool("make_component", {{"bodies", "Box1"}}));
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));

    // The browser on a component: the component scope.
    chooseInBrowserMenu("Component1", "objectMaterial");
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(panel()->scope(), 2);
    EXPECT_EQ(window().looksTool()->scope(), 2);
    window().closeLooks();

    // While a sketch is edited painting does not start.
    window().editSketch("Sketch1");
    ASSERT_TRUE(window().isEditingSketch());
    window().startPainting(false, {"Box1"});
    EXPECT_FALSE(card()->isVisible());
    EXPECT_TRUE(window().looksPicks().empty());
}

TEST_F(MainWindowLooksCard, PropertiesOfABodyInItsMaterialAndUnit)
{
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}));
    expectDone(callTool("set_material", {{"objects", "Box1"}, {"material", "aluminum_6061"}}));
    const std::size_t steps = undoSteps();

    // Millimetres: 2.7 g of aluminium, 1000 mm³, 600 mm², centred at 5 mm.
    ShownProperties shown =
        readProperties([&] { chooseInBrowserMenu("Box1", "objectProperties"); }, "body_properties_mm");
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.title, "Properties: Box1");
    const std::map<std::string, QString> millimetres = {
        {"propertyMaterial", "Aluminum 6061-T6"},
        {"propertyDensity", "2700 kg/m\u00B3"},
        {"propertyVolume", "1000 mm\u00B3"},
        {"propertyArea", "600 mm\u00B2"},
        {"propertyMass", "0.0027 kg  (0.0060 lb)"},
        {"propertyCenter", "5 mm, 5 mm, 5 mm"},
        {"propertySize", "10 mm \u00D7 10 mm \u00D7 10 mm"},
        {"propertyAppearance", "Aluminum, Satin"},
    };
    EXPECT_EQ(shown.values, millimetres);
    EXPECT_EQ(undoSteps(), steps) << "the dialog changes nothing";

    // Centimetres, with a label: trailing zeros go, the title shows the label.
    expectDone(callTool("set_units", {{"length", "cm"}}));
    expectDone(callTool("rename_object", {{"object", "Box1"}, {"name", "Cube"}}));
    shown = readProperties([&] { window().showBodyProperties("Box1"); }, "body_properties_cm");
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.title, "Properties: Cube");
    EXPECT_EQ(shown.values["propertyVolume"], "1 cm\u00B3");
    EXPECT_EQ(shown.values["propertyArea"], "6 cm\u00B2");
    EXPECT_EQ(shown.values["propertyCenter"], "0.5 cm, 0.5 cm, 0.5 cm");
    EXPECT_EQ(shown.values["propertySize"], "1 cm \u00D7 1 cm \u00D7 1 cm");
    expectDone(callTool("set_units", {{"length", "mm"}}));

    // A body in a component of that material says where its material comes from; one without
    // any material shows no density and no mass.
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 30}}));
    expectDone(callTool("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 60}}));
    expectDone(callTool("make_component", {{"bodies", "Box2"}}));
    expectDone(callTool("set_material", {{"objects", "Component1"}, {"material", "aluminum_6061"}}));
    shown = readProperties([&] { window().showBodyProperties("Box2"); }, "body_properties_component");
    EXPECT_EQ(shown.values["propertyMaterial"], "Aluminum 6061-T6 (from its component)");
    EXPECT_EQ(shown.values["propertyMass"], "0.0027 kg  (0.0060 lb)");
    shown = readProperties([&] { window().showBodyProperties("box3"); }, "body_properties_bare");
    ASSERT_TRUE(shown.shown) << "found ignoring case";
    EXPECT_EQ(shown.values["propertyMaterial"], "None (set one for the mass)");
    EXPECT_EQ(shown.values.count("propertyDensity"), 0u);
    EXPECT_EQ(shown.values.count("propertyMass"), 0u);
    EXPECT_EQ(shown.values.count("propertyAppearance"), 0u);

    // A sketch, a component or a name of nothing: no dialog.
    expectDone(callTool("create_sketch", {{"plane", "XY"}}));
    for (const char* other : {"Sketch1", "Component1", "Nothing"}) {
        shown = readProperties(
            [&] {
                const DocumentObject* object = window().document().objectNamed(other);
                if (object != nullptr) {
                    emit window().browser()->propertiesRequested(object->id());
                } else {
                    window().showBodyProperties(other);
                }
            },
            "body_properties_none");
        EXPECT_FALSE(shown.shown) << other;
    }
}

}  // namespace
}  // namespace cad::ui::test
