// Tests of the main window's main menu on a real display: the five submenus and their entries,
// the recent files, the standard views, the entries that wait for their handlers, and the
// folders and pages handed to the desktop (caught by URL handlers of the test).
#include <gtest/gtest.h>

#include <vector>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <Graphic3d_Camera.hxx>

#include "app/shell/crash_reports.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {

/// Catches what the window hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

namespace {

/// The texts of a menu's entries, a separator as "-".
QStringList texts(const QMenu* menu)
{
    QStringList result;
    for (const QAction* entry : menu->actions()) {
        result << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    }
    return result;
}

QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* entry : menu->actions()) {
        if (entry->menu() != nullptr && entry->text() == title) {
            return entry->menu();
        }
    }
    ADD_FAILURE() << "no submenu " << title.toStdString();
    return nullptr;
}

QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* each : menu->actions()) {
        if (each->text() == text) {
            return each;
        }
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

/// Opens `menu` on the screen and saves it as `name`.png in the folder KCAD_TEST_SCREENSHOTS names.
void menuScreenshot(QMenu* menu, const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (folder.isEmpty()) {
        return;
    }
    menu->popup(QPoint(40, 40));
    if (QTest::qWaitForWindowExposed(menu, cad::test::kStateWaitMs)) {
        QDir().mkpath(folder);
        menu->grab().save(folder + "/" + name + ".png");
    }
    menu->hide();
}

class MainWindowMenu : public MainWindowTest {
protected:
    void SetUp() override
    {
        QSettings().remove("recentFiles");
        MainWindowTest::SetUp();
        for (const char* scheme : {"file", "http", "https"}) {
            QDesktopServices::setUrlHandler(scheme, &catcher_, "open");
        }
    }
    void TearDown() override
    {
        for (const char* scheme : {"file", "http", "https"}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
        MainWindowTest::TearDown();
    }
    QMenu* recentMenu()
    {
        QMenu* recent = submenu(submenu(window().mainMenu(), "File"), "Open Recent");
        emit recent->aboutToShow();
        return recent;
    }

    UrlCatcher catcher_;
};

TEST_F(MainWindowMenu, FiveSubmenusHoldTheirEntriesInOrder)
{
    QMenu* menu = window().mainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(menu), (QStringList{"File", "Edit", "Create", "View", "Help"}));
    const QString catalogue = window().windowActions().insertCatalogPart->text();
    EXPECT_EQ(texts(submenu(menu, "File")),
              (QStringList{"New", "Open\u2026", "Open Recent", "-", "Save", "Save As\u2026", "-",
                           "Import 3D Model...", catalogue, "Export STEP...", "Export STL...", "-",
                           "Show Backups Folder"}));
    EXPECT_EQ(texts(submenu(menu, "Edit")),
              (QStringList{"Undo", "Redo", "-", "Delete", "Clear Selection", "-", "Preferences..."}));
    EXPECT_EQ(texts(submenu(menu, "Create")), (QStringList{"Box", catalogue}));
    EXPECT_EQ(texts(submenu(menu, "View")),
              (QStringList{"Home View", "Fit", "-", "Front", "Top", "Right", "Isometric", "-", "Origin",
                           "Browser", "Command Log"}));
    EXPECT_EQ(texts(submenu(menu, "Help")),
              (QStringList{"Check for Updates...", "Check for Updates Automatically", "Release Notes", "-",
                           "Capture Window", "Open Crash Reports Folder"}));
    EXPECT_EQ(submenu(submenu(menu, "File"), "Open Recent")->objectName(), "recentMenu");
    QAction* autoUpdates = entry(submenu(menu, "Help"), "Check for Updates Automatically");
    EXPECT_EQ(autoUpdates->objectName(), "autoUpdates");
    EXPECT_TRUE(autoUpdates->isCheckable());
    EXPECT_TRUE(autoUpdates->isChecked()) << "automatic checks are on by default";
    EXPECT_EQ(entry(submenu(menu, "Help"), "Release Notes")->objectName(), "releaseNotes");
    EXPECT_EQ(entry(submenu(menu, "File"), "Save")->shortcut(), QKeySequence(QKeySequence::Save))
        << "entries are the window's actions";
    EXPECT_EQ(texts(recentMenu()), (QStringList{"No recent files"}));
    EXPECT_FALSE(recentMenu()->actions().first()->isEnabled());
    menuScreenshot(submenu(menu, "File"), "menu_file");
    menuScreenshot(submenu(menu, "Help"), "menu_help");
}

TEST_F(MainWindowMenu, ImportAndExportWaitForTheirHandlers)
{
    QMenu* file = submenu(window().mainMenu(), "File");
    QMenu* help = submenu(window().mainMenu(), "Help");
    // The window lends them itself: taken away here.
    window().hooks().importModel = nullptr;
    window().hooks().exportModel = nullptr;
    window().refreshActionStates();
    for (const char* text : {"Import 3D Model...", "Export STEP...", "Export STL..."}) {
        EXPECT_FALSE(entry(file, text)->isEnabled()) << text;
    }
    EXPECT_TRUE(entry(help, "Check for Updates...")->isEnabled()) << "the window's update checker lends it";

    QStringList calls;
    window().hooks().importModel = [&calls](const QString& path) { calls << "import " + path; };
    window().hooks().exportModel = [&calls](const QString& format, const std::vector<ObjectId>& objects) {
        calls << QString("export %1 %2").arg(format).arg(objects.size());
    };
    window().hooks().showUpdateDialog = [&calls](bool check) { calls << QString("updates %1").arg(check); };
    window().refreshActionStates();
    for (const char* text : {"Import 3D Model...", "Export STEP...", "Export STL..."}) {
        ASSERT_TRUE(entry(file, text)->isEnabled()) << text;
        entry(file, text)->trigger();
    }
    entry(help, "Check for Updates...")->trigger();
    EXPECT_EQ(calls, (QStringList{"import ", "export step 0", "export stl 0", "updates 1"}));
}

TEST_F(MainWindowMenu, RecentFilesKeepTheTenNewestAndDropOneThatVanished)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList paths;
    for (int i = 1; i <= 11; ++i) {
        paths << QDir::toNativeSeparators(folder.filePath(QString("part %1.ksd").arg(i)));
        ASSERT_TRUE(window().writeProject(paths.last()).isEmpty());
    }
    for (const QString& path : paths) {
        ASSERT_TRUE(window().openFile(path));
    }
    QMenu* recent = recentMenu();
    QStringList shown = texts(recent);
    ASSERT_EQ(shown.size(), 12) << shown.join('|').toStdString();
    const QString where = QDir::toNativeSeparators(folder.path());
    for (int i = 0; i < 10; ++i) {
        const QString name = QString("part %1").arg(11 - i);
        const QString prefix = i < 9 ? QString("&%1  ").arg(i + 1) : QString("    ");
        EXPECT_EQ(shown[i], prefix + name + "   " + where) << i;
    }
    EXPECT_EQ(shown[10], "-");
    EXPECT_EQ(shown[11], "Clear Recent");
    menuScreenshot(recent, "menu_recent");

    // The newest but one vanished: choosing it says so and takes it off the list.
    ASSERT_TRUE(QFile::remove(paths[9]));
    const QString currentBefore = window().currentPath();
    auto box = answerNextBox("OK", "recent_vanished");
    recent->actions()[1]->trigger();
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Open Recent");
    EXPECT_EQ(box->text, paths[9] + " is no longer there, so it was taken off the list.");
    EXPECT_EQ(box->format, Qt::PlainText);
    EXPECT_EQ(window().currentPath(), currentBefore);
    const QStringList stored = QSettings().value("recentFiles").toStringList();
    EXPECT_EQ(stored.size(), 9);
    EXPECT_FALSE(stored.contains(paths[9]));

    // Another entry opens its file.
    recent = recentMenu();
    recent->actions()[1]->trigger();
    EXPECT_EQ(window().currentPath(), paths[8]);
    EXPECT_EQ(QSettings().value("recentFiles").toStringList().first(), paths[8]) << "opened, it is first";

    entry(recentMenu(), "Clear Recent")->trigger();
    EXPECT_EQ(texts(recentMenu()), (QStringList{"No recent files"}));
}

TEST_F(MainWindowMenu, StandardViewsTurnTheCamera)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 20.0).set("height", 30.0));
    QMenu* viewMenu = submenu(window().mainMenu(), "View");
    struct Case {
        const char* text;
        gp_Dir direction;
        gp_Dir up;
    };
    const std::vector<Case> cases{
        {"Front", gp_Dir(0, 1, 0), gp_Dir(0, 0, 1)},
        {"Top", gp_Dir(0, 0, -1), gp_Dir(0, 1, 0)},
        {"Right", gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        entry(viewMenu, each.text)->trigger();
        const Handle(Graphic3d_Camera)& camera = view().view()->Camera();
        EXPECT_TRUE(camera->Direction().IsEqual(each.direction, 1e-6));
        EXPECT_TRUE(camera->Up().IsEqual(each.up, 1e-6));
    }
    entry(viewMenu, "Isometric")->trigger();
    const gp_Dir iso = view().view()->Camera()->Direction();
    EXPECT_NEAR(iso.X(), -iso.Y(), 1e-6);
    EXPECT_LT(iso.Z(), 0.0) << "looks down from above";
}

TEST_F(MainWindowMenu, FoldersAndPagesGoToTheDesktop)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    qputenv("KESTRAVACAD_DATA_DIR", (data.path() + "/k").toLocal8Bit());
    {
        MainWindow other;
        qunsetenv("KESTRAVACAD_DATA_DIR");
        QMenu* file = submenu(other.mainMenu(), "File");
        entry(file, "Show Backups Folder")->trigger();
        const QString backups = data.path() + "/k/backups";
        EXPECT_TRUE(QDir(backups).exists()) << "made first";
        ASSERT_EQ(catcher_.opened.size(), 1u);
        EXPECT_EQ(catcher_.opened[0], QUrl::fromLocalFile(backups));
    }

    QMenu* help = submenu(window().mainMenu(), "Help");
    entry(help, "Open Crash Reports Folder")->trigger();
    const QString crashes = QString::fromStdString(app::crashFolder());
    ASSERT_FALSE(crashes.isEmpty());
    ASSERT_EQ(catcher_.opened.size(), 2u);
    EXPECT_EQ(catcher_.opened[1], QUrl::fromLocalFile(crashes)) << "where the crash handler writes";
    EXPECT_TRUE(QDir(crashes).exists());

    entry(help, "Release Notes")->trigger();
    ASSERT_EQ(catcher_.opened.size(), 3u);
    EXPECT_EQ(catcher_.opened[2].scheme(), "https");
    EXPECT_TRUE(catcher_.opened[2].path().endsWith("/releases"));

    // An update service address is opened only when it is https or on this machine.
    QString base = "http://updates.example.org";
    window().hooks().updateBaseUrl = [&base] { return base; };
    entry(help, "Release Notes")->trigger();
    EXPECT_EQ(catcher_.opened.size(), 3u) << "plain http elsewhere is not opened";
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(label("toast")->text(),
              "The release notes address isn't a secure web address, so it was not opened.");
    for (const char* refused : {"file:///usr/bin", "javascript:alert(1)"}) {
        base = refused;
        entry(help, "Release Notes")->trigger();
    }
    EXPECT_EQ(catcher_.opened.size(), 3u);
    base = "http://localhost:8123";
    entry(help, "Release Notes")->trigger();
    base = "https://updates.example.org/v1";
    entry(help, "Release Notes")->trigger();
    ASSERT_EQ(catcher_.opened.size(), 5u);
    EXPECT_EQ(catcher_.opened[3], QUrl("http://localhost:8123/releases"));
    EXPECT_EQ(catcher_.opened[4], QUrl("https://updates.example.org/v1/releases"));
}

TEST_F(MainWindowMenu, AutomaticUpdateChecksGoToTheirHandler)
{
    QAction* autoUpdates = entry(submenu(window().mainMenu(), "Help"), "Check for Updates Automatically");
    std::vector<bool> given;
    window().hooks().setAutoUpdateCheck = [&given](bool on) { given.push_back(on); };
    autoUpdates->trigger();
    autoUpdates->trigger();
    EXPECT_EQ(given, (std::vector<bool>{false, true}));
    QSettings().setValue("updates/autoCheck", false);
    MainWindow other;
    EXPECT_FALSE(entry(submenu(other.mainMenu(), "Help"), "Check for Updates Automatically")->isChecked())
        << "read from the setting when made";
    QSettings().remove("updates/autoCheck");
}

}  // namespace
}  // namespace cad::ui::test

#include "main_window_menu_test.moc"
