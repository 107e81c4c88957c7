// The pop-up main menu of the top bar (File, Edit, Create, View, Help), its "Open Recent"
// submenu, and the folders and pages it hands to the desktop.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>

#include "app/rendering/viewport.h"
#include "app/services/update_checker.h"
#include "app/shell/autosave_session.h"
#include "app/shell/crash_reports.h"
#include "app/shell/main_window.h"
#include "app/shell/window_texts.h"

namespace cad::ui {
namespace {

/// Creates `folder` with its parents when missing, then hands it to the desktop's file browser.
void showFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace

QMenu* MainWindow::buildMainMenu()
{
    auto* menu = new QMenu(this);
    // A menu-only entry that calls `hook` and stays disabled until the hook is filled.
    const auto hooked = [this](QMenu* into, const QString& text, auto isFilled, auto call) {
        QAction* entry = into->addAction(text);
        connect(entry, &QAction::triggered, this, call);
        entry->setEnabled(isFilled());
        actions_.handlers[entry] = isFilled;
        actions_.alwaysWhenHooked.push_back(entry);
        return entry;
    };

    QMenu* file = menu->addMenu(tr("File"));
    file->addAction(actions_.newDocument);
    file->addAction(actions_.open);
    recentMenu_ = file->addMenu(tr("Open Recent"));
    recentMenu_->setObjectName(QStringLiteral("recentMenu"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
    file->addSeparator();
    file->addAction(actions_.save);
    file->addAction(actions_.saveAs);
    file->addSeparator();
    const auto canImport = [this] { return static_cast<bool>(hooks_.importModel); };
    hooked(file, tr("Import 3D Model..."), canImport, [this] { hooks_.importModel(QString()); });
    file->addAction(actions_.insertCatalogPart);
    const auto canExport = [this] { return static_cast<bool>(hooks_.exportModel); };
    hooked(file, tr("Export STEP..."), canExport, [this] { hooks_.exportModel(QStringLiteral("step"), {}); });
    hooked(file, tr("Export STL..."), canExport, [this] { hooks_.exportModel(QStringLiteral("stl"), {}); });
    file->addSeparator();
    connect(file->addAction(tr("Show Backups Folder")), &QAction::triggered, this,
            [this] { showFolder(autosaveSession_->backupsFolder()); });

    QMenu* edit = menu->addMenu(tr("Edit"));
    edit->addAction(actions_.undo);
    edit->addAction(actions_.redo);
    edit->addSeparator();
    edit->addAction(actions_.deleteSelection);
    edit->addAction(actions_.clearSelection);
    edit->addSeparator();
    edit->addAction(actions_.preferences);

    QMenu* create = menu->addMenu(tr("Create"));
    create->addAction(actions_.box);
    create->addAction(actions_.insertCatalogPart);

    QMenu* view = menu->addMenu(tr("View"));
    view->addAction(actions_.homeView);
    view->addAction(actions_.fit);
    view->addSeparator();
    const auto standardView = [this, view](const QString& title, V3d_TypeOfOrientation orientation) {
        connect(view->addAction(title), &QAction::triggered, this,
                [this, orientation] { viewport_->setStandardView(orientation); });
    };
    standardView(tr("Front"), V3d_Yneg);
    standardView(tr("Top"), V3d_Zpos);
    standardView(tr("Right"), V3d_Xpos);
    standardView(tr("Isometric"), V3d_XposYnegZpos);
    view->addSeparator();
    view->addAction(actions_.origin);
    view->addAction(actions_.browser);
    view->addAction(actions_.commandLog);

    QMenu* help = menu->addMenu(tr("Help"));
    hooked(
        help, tr("Check for Updates..."), [this] { return static_cast<bool>(hooks_.showUpdateDialog); },
        [this] { hooks_.showUpdateDialog(true); });
    QAction* autoUpdates = help->addAction(tr("Check for Updates Automatically"));
    autoUpdates->setObjectName(QStringLiteral("autoUpdates"));
    autoUpdates->setCheckable(true);
    autoUpdates->setChecked(QSettings().value(QStringLiteral("updates/autoCheck"), true).toBool());
    connect(autoUpdates, &QAction::toggled, this, [this](bool on) {
        if (hooks_.setAutoUpdateCheck) {
            hooks_.setAutoUpdateCheck(on);
        }
    });
    QAction* releaseNotes = help->addAction(tr("Release Notes"));
    releaseNotes->setObjectName(QStringLiteral("releaseNotes"));
    connect(releaseNotes, &QAction::triggered, this, &MainWindow::openReleaseNotes);
    help->addSeparator();
    help->addAction(actions_.captureWindow);
    // The folder the crash handler really writes to, with its private fallback.
    connect(help->addAction(tr("Open Crash Reports Folder")), &QAction::triggered, this, [this] {
        const std::string folder = app::crashFolder();
        if (folder.empty()) {
            showToast(tr("There is no folder for crash reports on this computer."));
            return;
        }
        showFolder(QString::fromStdString(folder));
    });
    return menu;
}

void MainWindow::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList recent = QSettings().value(QStringLiteral("recentFiles")).toStringList();
    if (recent.isEmpty()) {
        recentMenu_->addAction(tr("No recent files"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent.at(i);
        connect(recentMenu_->addAction(recentEntryText(i + 1, path)), &QAction::triggered, this,
                [this, path] { openRecent(path); });
    }
    recentMenu_->addSeparator();
    connect(recentMenu_->addAction(tr("Clear Recent")), &QAction::triggered, this,
            [] { QSettings().remove(QStringLiteral("recentFiles")); });
}

void MainWindow::openRecent(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        // The path is shown as it is: a file name may hold markup characters.
        QMessageBox box(QMessageBox::Information, tr("Open Recent"),
                        tr("%1 is no longer there, so it was taken off the list.").arg(path), QMessageBox::Ok,
                        this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        QSettings settings;
        QStringList recent = settings.value(QStringLiteral("recentFiles")).toStringList();
        recent.removeAll(path);
        settings.setValue(QStringLiteral("recentFiles"), recent);
        return;
    }
    if (maybeSave()) {
        openFile(path);
    }
}

void MainWindow::openReleaseNotes()
{
    const QString base = hooks_.updateBaseUrl ? hooks_.updateBaseUrl() : QString::fromLatin1(kMakerSite);
    const std::optional<QUrl> page = releaseNotesUrl(base);
    if (!page) {
        showToast(tr("The release notes address isn't a secure web address, so it was not opened."));
        return;
    }
    QDesktopServices::openUrl(*page);
}

}  // namespace cad::ui
