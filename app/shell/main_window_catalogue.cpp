// Parts from a supplier's online catalogue: the catalogue opens in the user's browser, and each
// STEP file saved into the download folder while the watch runs is imported once it is complete.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QSignalBlocker>
#include <QUrl>

#include "app/services/download_watcher.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

/// The supplier's online parts catalogue. Fixed here: no setting or environment steers where the
/// browser goes.
constexpr const char* kCatalogueAddress = "https://www.mcmaster.com/";

/// Watched a while for each start, minutes.
constexpr int kCatalogueWatchMinutes = 30;

}  // namespace

void MainWindow::setupCatalogImport()
{
    hooks_.importCatalogPart = [this](const QString& folder, bool openCatalogue) {
        importCatalogPart(folder, openCatalogue);
    };
    hooks_.stopPartDownload = [this] { stopPartDownload(); };
}

QUrl MainWindow::catalogueAddress()
{
    return QUrl(QString::fromLatin1(kCatalogueAddress));
}

void MainWindow::importCatalogPart(const QString& folder, bool openCatalogue)
{
    if (partWatcher_ == nullptr) {
        partWatcher_ = new DownloadWatcher(this);
        connect(partWatcher_, &DownloadWatcher::fileReady, this, [this](const QString& path) {
            // The file came from no dialog of ours: the toast names it.
            importModelFile(path, true);
            raise();
            activateWindow();
        });
        connect(partWatcher_, &DownloadWatcher::stopped, this, [this] {
            QAction* action = actions_.insertCatalogPart;
            if (action != nullptr) {
                const QSignalBlocker blocker(action);
                action->setChecked(false);
            }
        });
    }
    partWatcher_->start(
        folder,
        {QStringLiteral("step"), QStringLiteral("stp"), QStringLiteral("STEP"), QStringLiteral("STP")},
        kCatalogueWatchMinutes);
    if (QAction* action = actions_.insertCatalogPart) {
        const QSignalBlocker blocker(action);
        action->setChecked(true);
    }
    if (openCatalogue) {
        // A browser that can't be opened leaves the watch running and the toast saying where to save.
        QDesktopServices::openUrl(catalogueAddress());
    }
    showToast(tr("Find the part, open its CAD, choose STEP and save it to %1: it comes in here when it's "
                 "downloaded. The supplier's terms cover how their models may be used.")
                  .arg(QDir::toNativeSeparators(folder)));
}

void MainWindow::stopPartDownload()
{
    if (partWatcher_ != nullptr) {
        partWatcher_->stop();
    }
}

}  // namespace cad::ui
