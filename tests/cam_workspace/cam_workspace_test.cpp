// The Machine workspace in the real window: Ctrl+2 and Ctrl+1 switch its strip, wordmark and
// stock; its actions and groups; the setup toolbar commands act on, followed from the browser;
// posting refused with a toast; switching ends a sketch and closes a form.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "app/cam_workspace/post_dialog.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/sidebar.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "app/forms/form_card.h"
#include "app/rendering/cam_presenter.h"
#include "core/cam/cam_objects.h"
#include "tests/cam_workspace/cam_window_fixture.h"

namespace cad::ui::test {
namespace {

class CamWorkspace : public CamWindowTest {
protected:
    /// The strip's tool groups, left to right.
    std::vector<ToolGroup*> groups()
    {
        std::vector<ToolGroup*> found;
        for (QWidget* item : camStrip()->items()) {
            if (auto* group = qobject_cast<ToolGroup*>(item)) {
                found.push_back(group);
            }
        }
        return found;
    }
    static QStringList texts(const QList<QAction*>& actions)
    {
        QStringList list;
        for (QAction* action : actions) {
            list << action->text();
        }
        return list;
    }
    QWidget* topBarChild(const char* name) { return window().topBar()->findChild<QWidget*>(name); }
    ObjectId idOf(const char* name)
    {
        const DocumentObject* object = document().objectNamed(name);
        EXPECT_NE(object, nullptr) << name;
        return object != nullptr ? object->id() : 0;
    }
    void clickRow(ObjectId id, Qt::KeyboardModifiers modifiers = {})
    {
        ObjectBrowser& browser = *window().browser();
        QTreeWidgetItem* item = id != 0 ? browser.rowOf(id) : nullptr;
        ASSERT_NE(item, nullptr);
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        browser.scrollToItem(item);
        const QRect rect = browser.visualItemRect(item);
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 30, rect.center().y()));
        QApplication::processEvents();
    }
    QString toastText()
    {
        auto* toast = view().findChild<QLabel*>("toast", Qt::FindDirectChildrenOnly);
        return toast != nullptr && toast->isVisible() ? toast->text() : QString();
    }
};

TEST_F(CamWorkspace, CtrlTwoShowsTheCamStripAndStockAndCtrlOneTakesThemAway)
{
    call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
    call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});
    view().fitAll();
    const QImage design = render();
    ASSERT_NE(camStrip(), nullptr);
    EXPECT_EQ(camStrip()->objectName(), "camTools");
    EXPECT_FALSE(camStrip()->isVisible());

    typeWorkspaceKey('2');
    EXPECT_TRUE(window().machineWorkspace());
    EXPECT_TRUE(camStrip()->isVisible());
    EXPECT_FALSE(topBarChild("modelingTools")->isVisible());
    EXPECT_FALSE(topBarChild("sheetTools")->isVisible());
    EXPECT_FALSE(topBarChild("designTabs")->isVisible());
    EXPECT_TRUE(window().sidebar()->findChild<QAbstractButton*>("camWorkspace")->isChecked());
    EXPECT_FALSE(window().sidebar()->findChild<QAbstractButton*>("designWorkspace")->isChecked());
    auto* wordmark = window().topBar()->findChild<QLabel*>("wordmark");
    EXPECT_TRUE(wordmark->text().contains("EXPERIMENTAL"));
    EXPECT_EQ(wordmark->toolTip(),
              "CAM is experimental and not fully tested: check programs in a simulator before cutting");
    EXPECT_TRUE(window().camPresenter()->isActive());
    const QImage cam = render();
    screenshot("cam_workspace_stock");
    EXPECT_GT(violetPixels(cam), violetPixels(design) + 500) << "the setup's stock is drawn in its violet";

    // The strip's groups, with a divider between each two.
    const std::vector<ToolGroup*> shown = groups();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(camStrip()->items().size(), 7u);
    const QStringList titles{"SETUP", "MILL 2D", "ACTIONS", "MANAGE"};
    const QStringList keys{"cam.setup", "cam.mill2d", "cam.actions", "cam.manage"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i]->title(), titles[i]);
        EXPECT_EQ(shown[i]->key(), keys[i]);
        EXPECT_TRUE(shown[i]->isVisible()) << titles[i].toStdString() << " fits the strip";
    }
    EXPECT_EQ(texts(shown[0]->actions()), QStringList{"New Setup"});
    EXPECT_EQ(texts(shown[1]->actions()),
              (QStringList{"Facing", "Adaptive Clearing", "Pocket", "Contour", "Drilling", "Chamfer", "Trace",
                           "Bore", "Thread Mill", "V-Carve"}));
    EXPECT_EQ(texts(shown[1]->pinned()), (QStringList{"Facing", "Adaptive Clearing", "Contour", "Drilling"}));
    EXPECT_EQ(texts(shown[2]->actions()), (QStringList{"Post", "Show Stock", "Program Stop"}));
    EXPECT_EQ(texts(shown[2]->pinned()), (QStringList{"Post", "Show Stock"}));
    EXPECT_EQ(texts(shown[3]->actions()), (QStringList{"Tool Library", "Machines"}));
    // The MILL 2D menu as a person opens it from the group's label.
    QMenu* menu = shown[1]->labelButton()->menu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    EXPECT_EQ(texts(menu->actions()).mid(0, 10), texts(shown[1]->actions()));

    // Unchecked Show Stock stays unchecked over Ctrl+1 and Ctrl+2.
    QAction* stock = camAction("showStock");
    ASSERT_TRUE(stock->isChecked());
    QToolButton* stockButton = nullptr;
    for (QToolButton* button : shown[2]->buttons()) {
        if (button->defaultAction() == stock) {
            stockButton = button;
        }
    }
    ASSERT_NE(stockButton, nullptr) << "Show Stock is pinned";
    QTest::mouseClick(stockButton, Qt::LeftButton);
    EXPECT_FALSE(stock->isChecked());

    typeWorkspaceKey('1');
    EXPECT_FALSE(window().machineWorkspace());
    EXPECT_FALSE(camStrip()->isVisible());
    EXPECT_TRUE(topBarChild("modelingTools")->isVisible());
    EXPECT_FALSE(window().camPresenter()->isActive());
    EXPECT_TRUE(window().sidebar()->findChild<QAbstractButton*>("designWorkspace")->isChecked());
    EXPECT_FALSE(wordmark->text().contains("EXPERIMENTAL"));
    const QImage back = render();
    screenshot("cam_workspace_back_to_design");
    EXPECT_LT(violetPixels(back), violetPixels(design) + 100) << "no stock in the Design workspace";
    typeWorkspaceKey('2');
    EXPECT_FALSE(stock->isChecked());
    EXPECT_TRUE(camStrip()->isVisible());
}

TEST_F(CamWorkspace, ActionsCarryTheirNamesIconsAndBoldTooltipsAndWaitForTheirHandlers)
{
    struct Expected {
        const char* name;
        const char* text;
        bool enabled;  // as the window starts, its forms and dialogs lending their handlers
    };
    const Expected actions[] = {
        {"newSetup", "New Setup", true},       {"facingOperation", "Facing", true},
        {"pocketOperation", "Pocket", true},   {"adaptiveOperation", "Adaptive Clearing", true},
        {"contourOperation", "Contour", true}, {"drillingOperation", "Drilling", true},
        {"chamferOperation", "Chamfer", true}, {"traceOperation", "Trace", true},
        {"boreOperation", "Bore", true},       {"threadMillOperation", "Thread Mill", true},
        {"vcarveOperation", "V-Carve", true},  {"stopOperation", "Program Stop", true},
        {"showStock", "Show Stock", true},     {"postSetup", "Post", true},
        {"toolLibrary", "Tool Library", true}, {"machines", "Machines", true},
    };
    for (const Expected& expected : actions) {
        QAction* action = camAction(expected.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), expected.text);
        EXPECT_EQ(action->toolTip(), QStringLiteral("<b>%1</b>").arg(expected.text));
        EXPECT_FALSE(action->icon().isNull()) << expected.name;
        EXPECT_TRUE(action->shortcut().isEmpty()) << expected.name;
        EXPECT_EQ(action->isEnabled(), expected.enabled) << expected.name;
        EXPECT_EQ(action->isCheckable(), std::string_view(expected.name) == "showStock") << expected.name;
    }

    // Lent handlers enable the actions, which call them as the table says.
    std::vector<QString> calls;
    MainWindow::Hooks& hooks = window().hooks();
    const MainWindow::Hooks lent = hooks;
    hooks.openSetupForm = [&](const QString& name) { calls.push_back("setup:" + name); };
    hooks.openOperationForm = [&](const QString& strategy, const QString& name) {
        calls.push_back(strategy + ":" + name);
    };
    hooks.openToolLibrary = [&] { calls.push_back("tools"); };
    hooks.openMachines = [&] { calls.push_back("machines"); };
    window().refreshActionStates();
    for (const Expected& expected : actions) {
        EXPECT_TRUE(camAction(expected.name)->isEnabled()) << expected.name;
    }
    for (const char* name :
         {"newSetup", "threadMillOperation", "vcarveOperation", "stopOperation", "toolLibrary", "machines"}) {
        camAction(name)->trigger();
    }
    EXPECT_EQ(calls,
              (std::vector<QString>{"setup:", "thread_mill:", "vcarve:", "stop:", "tools", "machines"}));
    hooks.openSetupForm = nullptr;
    hooks.openOperationForm = nullptr;
    hooks.openToolLibrary = nullptr;
    hooks.openMachines = nullptr;
    window().refreshActionStates();
    EXPECT_FALSE(camAction("facingOperation")->isEnabled());
    EXPECT_FALSE(camAction("toolLibrary")->isEnabled());
    EXPECT_FALSE(camAction("machines")->isEnabled());
    hooks = lent;
    window().refreshActionStates();
}

TEST_F(CamWorkspace, PostWithoutOperationsSaysWhatIsMissing)
{
    typeWorkspaceKey('2');
    camAction("postSetup")->trigger();
    EXPECT_EQ(toastText(), "Add a setup and its operations first.");
    call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
    call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});
    camAction("postSetup")->trigger();
    EXPECT_EQ(toastText(), "Setup1 has no operations.");
    screenshot("cam_post_without_operations");
    EXPECT_TRUE(window().postDialog() == nullptr || !window().postDialog()->isVisible());
}

TEST_F(CamWorkspace, TheCurrentSetupFollowsTheBrowserSelection)
{
    buildDrilledPart();
    call("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Box1"}});
    call("add_operation", {{"setup", "Setup2"},
                           {"strategy", "drilling"},
                           {"library", "fusion_export"},
                           {"tool", 7},
                           {"rpm", 3000},
                           {"feed", 300},
                           {"geometry", "Box1/Extrude1.side.Circle1"}});
    typeWorkspaceKey('2');
    window().browser()->clearSelection();
    EXPECT_EQ(window().currentSetupName(), "Setup2") << "the last setup without a selection";

    clickRow(idOf("Drilling1"));
    EXPECT_EQ(window().currentSetupName(), "Setup1") << "the setup of the selected operation";
    EXPECT_EQ(window().camPresenter()->currentOperation(), idOf("Drilling1"));
    clickRow(idOf("Setup2"), Qt::ControlModifier);
    EXPECT_EQ(window().currentSetupName(), "Setup1") << "the first selected in the browser's order";
    clickRow(idOf("Drilling2"), Qt::ControlModifier);
    EXPECT_EQ(window().camPresenter()->currentOperation(), idOf("Drilling2")) << "the later operation";
    clickRow(idOf("Box1"));
    EXPECT_EQ(window().camPresenter()->currentOperation(), 0) << "no operation selected";
    EXPECT_EQ(window().currentSetupName(), "Setup2");

    // The browser's post request on Setup1's row posts Setup1.
    ObjectBrowser& browser = *window().browser();
    QTreeWidgetItem* row = browser.rowOf(idOf("Setup1"));
    browser.scrollToItem(row);
    std::unique_ptr<QMenu> menu(browser.menuFor(browser.visualItemRect(row).center()));
    ASSERT_NE(menu, nullptr);
    QAction* post = nullptr;
    for (QAction* entry : menu->actions()) {
        if (entry->text() == "Post...") {
            post = entry;
        }
    }
    ASSERT_NE(post, nullptr);
    post->trigger();
    ASSERT_NE(window().postDialog(), nullptr);
    EXPECT_TRUE(window().postDialog()->isVisible());
    EXPECT_EQ(window().postDialog()->program().toStdString(), postedProgram("Setup1"));
    window().postDialog()->hide();
}

TEST_F(CamWorkspace, EnteringTheWorkspaceEndsTheSketchAndClosesTheFormOnce)
{
    call("create_box", {{"width", 60}, {"depth", 40}, {"height", 20}});
    call("create_sketch", {{"on", "Box1/Box1.top"}});
    window().hooks().startSketchSession(QStringLiteral("Sketch1"));
    ASSERT_TRUE(window().isEditingSketch());
    typeWorkspaceKey('1');
    EXPECT_TRUE(window().isEditingSketch()) << "the Design workspace leaves the sketch alone";
    typeWorkspaceKey('2');
    EXPECT_FALSE(window().isEditingSketch()) << "the Machine workspace ends the sketch editing";
    EXPECT_TRUE(camStrip()->isVisible());

    window().openPlaneForm("");
    ASSERT_TRUE(window().isFormOpen());
    typeWorkspaceKey('2');
    EXPECT_TRUE(window().isFormOpen()) << "switching to the workspace that is on keeps the form";
    typeWorkspaceKey('1');
    EXPECT_FALSE(window().isFormOpen()) << "leaving it closes the form";
    window().openPlaneForm("");
    typeWorkspaceKey('1');
    EXPECT_TRUE(window().isFormOpen()) << "the Design workspace again keeps it";
    typeWorkspaceKey('2');
    EXPECT_FALSE(window().isFormOpen());
    screenshot("cam_workspace_after_sketch");
}

}  // namespace
}  // namespace cad::ui::test
