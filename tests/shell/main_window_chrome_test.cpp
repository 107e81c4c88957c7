// Tests of the window's chrome in the real window: the sidebar with its stored state read by
// Python, its buttons and their handlers, the icons of every action, the three tool strips with
// their groups, recent tools and overflow, and the command palette.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/chrome/action_title.h"
#include "app/chrome/command_palette.h"
#include "app/chrome/sidebar.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_menu_button.h"
#include "app/chrome/tool_strip.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

/// One value of the user's settings file as Python's configparser reads it; empty when absent.
QString storedByPython(const QString& section, const QString& key)
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         "/KestravaCAD/KestravaCAD.conf";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser, sys\n"
                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                 "c.read(sys.argv[1])\n"
                                 "print(c.get(sys.argv[2], sys.argv[3], fallback=''), end='')"),
                  file, section, key});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

/// Collects the addresses handed to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class MainWindowChromeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        QSettings settings;
        settings.remove(QStringLiteral("ui"));
        settings.remove(QStringLiteral("toolbar"));
        settings.sync();
        MainWindowTest::SetUp();
    }

    QPushButton* sidebarButton(const char* name)
    {
        auto* button = window().sidebar()->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    ToolStrip* strip(const char* name)
    {
        auto* found = window().topBar()->findChild<ToolStrip*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static std::vector<ToolGroup*> groupsOf(ToolStrip* strip)
    {
        std::vector<ToolGroup*> groups;
        for (QWidget* item : strip->items()) {
            if (auto* group = qobject_cast<ToolGroup*>(item)) {
                groups.push_back(group);
            }
        }
        return groups;
    }
    static QStringList shownTitles(const ToolGroup* group)
    {
        QStringList titles;
        for (QToolButton* button : group->buttons()) {
            titles.append(actionTitle(button->defaultAction()));
        }
        return titles;
    }
};

using MainWindowSidebar = MainWindowChromeTest;
using MainWindowToolStrips = MainWindowChromeTest;
using MainWindowPalette = MainWindowChromeTest;

TEST_F(MainWindowSidebar, TogglesBetweenIconsAndLabelsAndStoresTheChoice)
{
    Sidebar* bar = window().sidebar();
    ASSERT_NE(bar, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 48);
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(view().x(), 48) << "the view starts right of the sidebar";
    QPushButton* design = sidebarButton("designWorkspace");
    ASSERT_NE(design, nullptr);
    for (QPushButton* button : bar->findChildren<QPushButton*>()) {
        if (button->property("sidebar").toBool() && button != bar->toggle()) {
            EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
        }
    }
    EXPECT_EQ(design->toolTip(), "<b>Design</b>&nbsp;&nbsp;<span style='color:#8b97a5'>Ctrl+1</span>");
    screenshot("sidebar_collapsed");

    QTest::mouseClick(bar->toggle(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 184);
    EXPECT_EQ(design->text(), "  Design");
    EXPECT_EQ(view().x(), 184);
    EXPECT_EQ(storedByPython("ui", "sidebarExpanded"), "true");
    screenshot("sidebar_expanded");

    QTest::mouseClick(bar->toggle(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 48);
    EXPECT_TRUE(design->text().isEmpty());
    EXPECT_EQ(storedByPython("ui", "sidebarExpanded"), "false");
}

TEST_F(MainWindowSidebar, ButtonsShowTheirIconsAndNeedTheirHandlers)
{
    struct Expected {
        const char* name;
        const char* label;
        bool enabled;  // before the forms and workspaces lend their handlers
    };
    const Expected buttons[] = {
        {"designWorkspace", "Design", true},  // the Machine workspace lends the switch
        {"camWorkspace", "CAM (Experimental)", true}, {"scanWorkspace", "Scan to CAD", true},
        {"documentation", "Documentation", true},     {"tutorials", "Tutorials", true},
        {"reportIssue", "Report an Issue", true},    // the window opens its report dialog
        {"updateButton", "Update Available", true},  // the window's update checker lends its handler
    };
    for (const Expected& expected : buttons) {
        QPushButton* button = sidebarButton(expected.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("label").toString(), expected.label) << expected.name;
        EXPECT_FALSE(button->icon().isNull()) << expected.name;
        EXPECT_EQ(button->isEnabled(), expected.enabled) << expected.name;
    }
    EXPECT_FALSE(window().sidebar()->toggle()->icon().isNull());
    EXPECT_TRUE(sidebarButton("designWorkspace")->isChecked());
    QPushButton* update = sidebarButton("updateButton");
    EXPECT_FALSE(update->isVisible());
    EXPECT_TRUE(update->property("highlight").toBool());
    QPushButton* version = sidebarButton("versionButton");
    EXPECT_EQ(version->text(), "v0.9.4");
    EXPECT_EQ(version->toolTip(), "<b>Check for Updates</b>");
    EXPECT_TRUE(version->isEnabled());

    std::vector<QString> calls;
    MainWindow::Hooks& hooks = window().hooks();
    hooks.setMachineWorkspace = [&](bool on) { calls.push_back(on ? "machine" : "design"); };
    hooks.setScanWorkspace = [&](bool on) { calls.push_back(on ? "scan" : "no scan"); };
    hooks.openReportDialog = [&] { calls.push_back("report"); };
    hooks.showUpdateDialog = [&](bool check) { calls.push_back(check ? "check" : "update"); };
    window().refreshActionStates();
    for (const char* name :
         {"camWorkspace", "scanWorkspace", "designWorkspace", "reportIssue", "versionButton"}) {
        QTest::mouseClick(sidebarButton(name), Qt::LeftButton);
    }
    update->show();
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<QString>{"machine", "scan", "design", "report", "check", "update"}));

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(sidebarButton("documentation"), Qt::LeftButton);
    QTest::mouseClick(sidebarButton("tutorials"), Qt::LeftButton);
    QTest::mouseClick(sidebarButton("tutorials"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.opened.size(), 3) << "every click opens its page";
    EXPECT_EQ(catcher.opened[0].path(), "/");
    EXPECT_EQ(catcher.opened[1].path(), "/getting-started/install/");
    EXPECT_EQ(catcher.opened[1].host(), catcher.opened[0].host());
    EXPECT_EQ(catcher.opened[0].scheme(), "https");
}

TEST_F(MainWindowSidebar, EveryActionMadeWithAnIconNameShowsItsIcon)
{
    // The file actions, the preferences, the capture and Escape's action are made without icons.
    const QStringList iconless{
        "New", "Open\u2026", "Save", "Save As\u2026", "Preferences...", "Capture Window", "Clear Selection"};
    int checked = 0;
    for (QAction* action : window().actions()) {
        if (action->text().isEmpty() || iconless.contains(action->text())) {
            continue;
        }
        const QImage pixmap = action->icon().pixmap(QSize(18, 18), 2.0).toImage();
        bool drawn = false;
        for (int y = 0; y < pixmap.height() && !drawn; ++y) {
            for (int x = 0; x < pixmap.width() && !drawn; ++x) {
                drawn = qAlpha(pixmap.pixel(x, y)) == 255;
            }
        }
        EXPECT_TRUE(drawn) << action->text().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 80);

    // At 1000 px the top bar's buttons show their icons, so no label is cut off.
    window().resize(1000, 700);
    QApplication::processEvents();
    for (QToolButton* button : window().topBar()->findChildren<QToolButton*>()) {
        if (button->isVisible() && button->toolButtonStyle() == Qt::ToolButtonIconOnly &&
            button->defaultAction() != nullptr) {
            EXPECT_FALSE(button->icon().isNull()) << actionTitle(button->defaultAction()).toStdString();
        }
    }
    screenshot("top_bar_1000");
}

TEST_F(MainWindowToolStrips, GroupsOfTheThreeStripsStartWithTheirDefaultPins)
{
    struct Expected {
        const char* strip;
        QStringList keys;
    };
    const Expected strips[] = {
        {"modelingTools", {"model.create", "model.modify", "model.assemble", "model.make", "model.inspect"}},
        {"sheetTools", {"sheet.create", "sheet.modify", "sheet.assemble", "sheet.make", "sheet.inspect"}},
        {"sketchTools", {"sketch.create", "sketch.modify", "sketch.constrain"}},
    };
    for (const Expected& expected : strips) {
        QStringList keys;
        for (const ToolGroup* group : groupsOf(strip(expected.strip))) {
            keys.append(group->key());
        }
        EXPECT_EQ(keys, expected.keys) << expected.strip;
    }
    const std::vector<ToolGroup*> model = groupsOf(strip("modelingTools"));
    EXPECT_EQ(model[0]->title(), "CREATE");
    EXPECT_EQ(shownTitles(model[0]), (QStringList{"Sketch", "Extrude", "Revolve", "Hole"}));
    EXPECT_EQ(shownTitles(model[1]), (QStringList{"Fillet", "Chamfer", "Shell", "Rectangular Pattern"}));
    EXPECT_EQ(model[1]->actions().size(), 13);
    EXPECT_EQ(shownTitles(model[2]),
              (QStringList{"Make Component", "Connect", "Move Instance", "Update Links"}));
    const std::vector<ToolGroup*> sheet = groupsOf(strip("sheetTools"));
    EXPECT_EQ(shownTitles(sheet[0]), (QStringList{"Sketch", "Flange", "Edge Flange", "Hole"}));
    EXPECT_EQ(shownTitles(sheet[2]), (QStringList{"Make Component", "Connect"}));
    EXPECT_EQ(shownTitles(sheet[3]), (QStringList{"Edit Flat Pattern", "Export Flat Pattern", "Nest Parts"}));

    // The sketch strip: Select, CREATE with Rectangle and Center Rectangle on one button, MODIFY,
    // CONSTRAIN, then Extrude, with dividers between.
    ToolStrip* sketch = strip("sketchTools");
    const std::vector<QWidget*>& items = sketch->items();
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(qobject_cast<QToolButton*>(items[0])->defaultAction()->text(), "Select");
    EXPECT_EQ(qobject_cast<QToolButton*>(items[7])->defaultAction(), window().windowActions().extrude);
    for (const int divider : {2, 4, 6}) {
        EXPECT_EQ(items[static_cast<std::size_t>(divider)]->objectName(), "topBarDivider");
    }
    const std::vector<ToolGroup*> sketchGroups = groupsOf(sketch);
    EXPECT_EQ(shownTitles(sketchGroups[0]), (QStringList{"Line", "Rectangle", "Circle", "Arc"}));
    auto* rectangles = qobject_cast<ToolMenuButton*>(sketchGroups[0]->buttons()[1]);
    ASSERT_NE(rectangles, nullptr);
    ASSERT_EQ(rectangles->menu()->actions().size(), 2);
    EXPECT_EQ(rectangles->menu()->actions()[1]->text(), "Center Rectangle");
    EXPECT_EQ(shownTitles(sketchGroups[1]), (QStringList{"Trim", "Offset", "Mirror", "Fillet"}));
    EXPECT_EQ(shownTitles(sketchGroups[2]),
              (QStringList{"Dimension", "Coincident", "Horizontal", "Vertical"}));
}

TEST_F(MainWindowToolStrips, RecentModeStoresTheLastFourToolsNewestFirst)
{
    MainWindow::Hooks& hooks = window().hooks();
    hooks.openFeatureForm = [](const QString&, const QString&) {};
    hooks.startThread = [] {};
    hooks.insertCanvas = [] {};
    window().refreshActionStates();
    ToolGroup* create = groupsOf(strip("modelingTools"))[0];
    QMenu* menu = create->labelButton()->menu();
    emit menu->aboutToShow();
    QMenu* toolbar = menu->actions().last()->menu();
    ASSERT_NE(toolbar, nullptr);
    toolbar->actions()[1]->trigger();  // "Show Last 4 Used"
    ASSERT_TRUE(create->recentMode());

    const WindowActions& a = window().windowActions();
    for (QAction* used : {a.sweep, a.loft, a.thread, a.canvas, a.box}) {
        ASSERT_TRUE(used->isEnabled()) << used->text().toStdString();
        used->trigger();
    }
    QApplication::processEvents();
    EXPECT_EQ(shownTitles(create), (QStringList{"Box", "Canvas", "Thread", "Loft"}));
    for (QToolButton* button : create->buttons()) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(create->rect().contains(button->geometry())) << "the group is as wide as its buttons";
    }
    QSettings().sync();
    EXPECT_EQ(storedByPython("toolbar", "model.create\\used"), "Box, Canvas, Thread, Loft");
    EXPECT_EQ(storedByPython("toolbar", "model.create\\mode"), "recent");
    screenshot("strip_recent");
}

TEST_F(MainWindowToolStrips, ANarrowWindowHidesWhatDoesNotFitBehindTheOverflowButton)
{
    window().resize(1000, 700);
    QApplication::processEvents();
    ToolStrip* model = strip("modelingTools");
    QToolButton* more = model->overflowButton();
    ASSERT_TRUE(more->isVisible()) << "the five groups need more than a 1000 px window gives";
    ASSERT_FALSE(model->overflowed().empty());
    int lastRight = 0;
    for (QWidget* item : model->items()) {
        if (item->isVisible()) {
            lastRight = std::max(lastRight, item->geometry().right() + 1);
        }
    }
    EXPECT_EQ(more->x(), lastRight + 2) << "right after the last item that fits";
    EXPECT_LE(more->geometry().right(), model->width());

    emit more->menu()->aboutToShow();
    const QList<QAction*> entries = more->menu()->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_FALSE(entries.first()->isSeparator() && entries.first()->text().isEmpty())
        << "no leading separator";
    QList<QAction*> listed;
    for (QAction* entry : entries) {
        if (!entry->isSeparator()) {
            EXPECT_FALSE(listed.contains(entry)) << entry->text().toStdString();
            listed.append(entry);
        }
    }
    QList<QAction*> hidden;
    for (QWidget* item : model->overflowed()) {
        if (auto* group = qobject_cast<ToolGroup*>(item)) {
            for (QAction* action : group->actions()) {
                if (!hidden.contains(action)) {
                    hidden.append(action);
                }
            }
        }
    }
    EXPECT_EQ(listed, hidden);
    screenshot("strip_overflow_1000");

    window().resize(1600, 800);
    QApplication::processEvents();
    screenshot("top_bar_1600");
    // A window as much wider as the strip lacks shows every item again.
    const int lacking = model->sizeHint().width() - model->width();
    ASSERT_GT(lacking, 0);
    window().resize(1600 + lacking, 800);
    QApplication::processEvents();
    ASSERT_EQ(window().width(), 1600 + lacking);
    EXPECT_EQ(model->width(), model->sizeHint().width());
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(model->overflowed().empty());
    for (QWidget* item : model->items()) {
        EXPECT_TRUE(item->isVisible());
    }
}

TEST_F(MainWindowPalette, CtrlKOpensThePaletteOverTheWindowsActions)
{
    window().resize(1000, 700);
    QApplication::processEvents();
    key(Qt::Key_K, Qt::ControlModifier);
    CommandPalette* palette = window().commandPalette();
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->geometry(), QRect(270, 64, 460, 320));
    EXPECT_TRUE(palette->searchField()->hasFocus());
    for (int i = 0; i < palette->list()->count(); ++i) {
        EXPECT_NE(palette->list()->item(i)->text(), "Search Commands");
    }
    QTest::keyClicks(palette->searchField(), QStringLiteral("s a"));
    QStringList rows;
    for (int i = 0; i < palette->list()->count(); ++i) {
        rows.append(palette->list()->item(i)->text());
    }
    ASSERT_TRUE(rows.contains("Save As   Ctrl+Shift+S")) << rows.join(" | ").toStdString();
    ASSERT_TRUE(rows.contains("Save   Ctrl+S")) << rows.join(" | ").toStdString();
    EXPECT_EQ(rows.first(), "Save As   Ctrl+Shift+S");
    EXPECT_LT(rows.indexOf("Save As   Ctrl+Shift+S"), rows.indexOf("Save   Ctrl+S"));
    screenshot("palette");
    QTest::keyClick(palette->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(window().commandStack().undoSteps().empty());
}

}  // namespace
}  // namespace cad::ui::test

#include "main_window_chrome_test.moc"
