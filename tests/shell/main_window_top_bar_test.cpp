// Tests of the main window's top bar on a real display: its widgets and sizes, the unit button
// and its one command, the narrow window, the wordmark, the design tabs over their strips, the
// save button's state and the workspace shortcuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

using MainWindowTopBar = MainWindowTest;

/// The top bar's direct tool buttons in layout order (left to right).
std::vector<QToolButton*> barButtons(QWidget* bar)
{
    std::vector<QToolButton*> buttons;
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisibleTo(bar)) {
            buttons.push_back(button);
        }
    }
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    return buttons;
}

TEST_F(MainWindowTopBar, BarHoldsItsButtonsAtTheirSizesInOrder)
{
    QWidget* bar = window().topBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), "topBar");
    EXPECT_EQ(bar->height(), 72);
    EXPECT_EQ(bar->width(), window().width());
    EXPECT_EQ(view().mapTo(&window(), QPoint(0, 0)).y(), 72) << "the view is below the bar";

    const std::vector<QToolButton*> buttons = barButtons(bar);
    ASSERT_GE(buttons.size(), 10u);
    QToolButton* menu = buttons[0];
    EXPECT_EQ(menu->menu(), window().mainMenu());
    EXPECT_EQ(menu->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(menu->size(), QSize(32, 32));
    EXPECT_EQ(buttons[1]->objectName(), "saveButton");
    EXPECT_EQ(buttons[1]->size(), QSize(32, 32));
    EXPECT_EQ(buttons[2]->defaultAction(), window().windowActions().undo);
    EXPECT_EQ(buttons[3]->defaultAction(), window().windowActions().redo);
    const WindowActions& a = window().windowActions();
    const std::vector<QAction*> viewButtons{a.searchCommands, a.fit, a.origin, a.browser, a.commandLog};
    for (std::size_t i = 0; i < viewButtons.size(); ++i) {
        QToolButton* button = buttons[buttons.size() - viewButtons.size() + i];
        EXPECT_EQ(button->defaultAction(), viewButtons[i]) << i;
        EXPECT_EQ(button->size(), QSize(32, 32));
    }

    auto* picks = bar->findChild<QWidget*>("segmented");
    ASSERT_NE(picks, nullptr);
    EXPECT_TRUE(picks->property("segmented").toBool());
    const QList<QToolButton*> pickButtons = picks->findChildren<QToolButton*>();
    ASSERT_EQ(pickButtons.size(), 3);
    for (QToolButton* pick : pickButtons) {
        EXPECT_EQ(pick->size(), QSize(28, 26));
    }
    EXPECT_EQ(pickButtons[0]->defaultAction(), a.faces);
    EXPECT_EQ(pickButtons[2]->defaultAction(), a.vertices);

    auto* unit = bar->findChild<QToolButton*>("unitButton");
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->text(), QString::fromUtf8("mm  \u25be"));
    auto* select = bar->findChild<QLabel*>("groupLabel");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->text(), "SELECT");
    for (const char* hidden : {"finishSketch", "finishComponentButton", "finishFlatPatternButton"}) {
        auto* finish = bar->findChild<QToolButton*>(hidden);
        ASSERT_NE(finish, nullptr) << hidden;
        EXPECT_FALSE(finish->isVisible()) << hidden;
        EXPECT_EQ(finish->height(), 30);
    }
    window().resize(1400, 800);
    QApplication::processEvents();
    EXPECT_EQ(bar->findChild<QWidget*>("designTabs")->pos(),
              QPoint(bar->findChild<QWidget*>("modelingTools")->x() + 2, 3))
        << "the tabs sit in the band above the strip";
    screenshot("top_bar");
}

TEST_F(MainWindowTopBar, UnitButtonRunsOneSetUnitsForAnotherUnitAndFollowsUndo)
{
    std::vector<CommandRecord> ran;
    window().commandStack().addListener([&ran](const CommandEvent& event) {
        if (event.kind == CommandEvent::Kind::Executed) {
            ran.push_back(event.record);
        }
    });
    auto* unit = window().topBar()->findChild<QToolButton*>("unitButton");
    ASSERT_NE(unit, nullptr);
    const QList<QAction*> entries = unit->menu()->actions();
    ASSERT_EQ(entries.size(), 5);
    const QStringList names{"Millimeters", "Centimeters", "Meters", "Inches", "Feet"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[i]->text(), names[i]);
        EXPECT_EQ(entries[i]->data().toInt(), i);
        EXPECT_EQ(entries[i]->isChecked(), i == 0);
    }

    entries[3]->trigger();
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0].toText(), R"(set_units(length="in"))");
    EXPECT_EQ(unit->text(), QString::fromUtf8("in  \u25be"));
    EXPECT_TRUE(entries[3]->isChecked());
    entries[3]->trigger();
    EXPECT_EQ(ran.size(), 1u) << "the current unit runs nothing";

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window().document().lengthUnit(), units::Length::Millimeters);
    EXPECT_EQ(unit->text(), QString::fromUtf8("mm  \u25be"));
    EXPECT_TRUE(entries[0]->isChecked());
    entries[0]->trigger();
    EXPECT_EQ(ran.size(), 1u) << "Millimeters is current again";
}

TEST_F(MainWindowTopBar, NarrowWindowHidesSelectAndTheFinishTexts)
{
    auto* select = window().topBar()->findChild<QLabel*>("groupLabel");
    auto* finish = window().topBar()->findChild<QToolButton*>("finishSketch");
    for (const int width : {1299, 1300, 1299}) {
        SCOPED_TRACE(width);
        window().resize(width, 800);
        QApplication::processEvents();
        ASSERT_EQ(window().width(), width);
        EXPECT_EQ(select->isVisible(), width >= 1300);
        EXPECT_EQ(finish->toolButtonStyle(),
                  width >= 1300 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

TEST_F(MainWindowTopBar, WordmarkShowsCamAsExperimentalWithItsWarning)
{
    auto* wordmark = window().topBar()->findChild<QLabel*>("wordmark");
    ASSERT_NE(wordmark, nullptr);
    EXPECT_TRUE(wordmark->text().contains(">CAD</span>"));
    EXPECT_TRUE(wordmark->toolTip().isEmpty());
    const int cadWidth = wordmark->minimumWidth();
    EXPECT_EQ(cadWidth, wordmark->sizeHint().width());

    window().updateWordmark(true);
    EXPECT_TRUE(wordmark->text().contains(">KESTRAVA</span>"));
    EXPECT_TRUE(wordmark->text().contains(">CAM</span>"));
    EXPECT_TRUE(wordmark->text().contains(">EXPERIMENTAL</span>"));
    EXPECT_EQ(wordmark->toolTip(),
              "CAM is experimental and not fully tested: check programs in a simulator before cutting");
    EXPECT_EQ(wordmark->minimumWidth(), wordmark->sizeHint().width());
    EXPECT_GT(wordmark->minimumWidth(), cadWidth) << "the tag takes room";
    QApplication::processEvents();  // the bar makes room for the wider wordmark
    screenshot("top_bar_cam");

    window().updateWordmark(false);
    EXPECT_FALSE(wordmark->text().contains("EXPERIMENTAL"));
    EXPECT_TRUE(wordmark->toolTip().isEmpty());
}

TEST_F(MainWindowTopBar, DesignTabsChooseTheStripAndSitAboveIt)
{
    QWidget* bar = window().topBar();
    auto* tabs = bar->findChild<QWidget*>("designTabs");
    auto* modeling = bar->findChild<QWidget*>("modelingTools");
    auto* sheet = bar->findChild<QWidget*>("sheetTools");
    auto* sketch = bar->findChild<QWidget*>("sketchTools");
    ASSERT_TRUE(tabs && modeling && sheet && sketch);
    QList<QToolButton*> buttons = tabs->findChildren<QToolButton*>("designTab");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "SOLID");
    EXPECT_EQ(buttons[0]->property("tabName").toString(), "solidTab");
    EXPECT_EQ(buttons[1]->text(), "SHEET METAL");
    EXPECT_EQ(buttons[1]->property("tabName").toString(), "sheetTab");
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(tabs->isVisible());
    EXPECT_TRUE(modeling->isVisible());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sketch->isVisible());
    EXPECT_EQ(tabs->pos(), QPoint(modeling->x() + 2, 3));

    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(window().designTab(), 1);
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_FALSE(buttons[0]->isChecked());
    EXPECT_FALSE(modeling->isVisible());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(tabs->pos(), QPoint(sheet->x() + 2, 3));

    window().setDesignTab(0);
    EXPECT_TRUE(buttons[0]->isChecked());
    EXPECT_TRUE(modeling->isVisible());
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(MainWindowTopBar, SaveButtonShowsTheModifiedStateAndSaves)
{
    auto* save = window().topBar()->findChild<QToolButton*>("saveButton");
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->property("modified").toBool());
    QTemporaryDir folder;
    ASSERT_TRUE(window().writeProject(folder.filePath("s.ksd")).isEmpty());
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    EXPECT_TRUE(save->property("modified").toBool());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(window().isModified()) << "saved to the current path";
    EXPECT_FALSE(save->property("modified").toBool());
}

TEST_F(MainWindowTopBar, WorkspaceShortcutsWaitForTheirWorkspaces)
{
    for (const char* keys : {"Ctrl+1", "Ctrl+2", "Ctrl+3"}) {
        QAction* found = nullptr;
        for (QAction* candidate : window().actions()) {
            if (candidate->shortcut() == QKeySequence(QString::fromLatin1(keys))) {
                found = candidate;
            }
        }
        ASSERT_NE(found, nullptr) << keys;
        // The Machine and Scan workspaces lend their switches.
        EXPECT_TRUE(found->isEnabled()) << keys;
    }
    std::vector<bool> machine;
    window().hooks().setMachineWorkspace = [&machine](bool on) { machine.push_back(on); };
    window().refreshActionStates();
    key(Qt::Key_2, Qt::ControlModifier);
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(machine, (std::vector<bool>{true, false}));
    window().hooks().setMachineWorkspace = nullptr;
}

}  // namespace
}  // namespace cad::ui::test
