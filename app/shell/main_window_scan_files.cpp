// Scan import and export from the Scan workspace: the file dialogs with their remembered folder,
// import_scan run under the wait cursor, and the current scan written where it is shown.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include "app/rendering/viewport.h"
#include "app/shell/data_folder.h"
#include "app/shell/main_window.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_object.h"

namespace cad::ui {
namespace {

/// The setting that keeps the folder of the last scan chosen for import.
constexpr const char* kScanFolderKey = "scan/lastDir";

}  // namespace

void MainWindow::importScan(const QString& path)
{
    QString file = path;
    if (file.isEmpty()) {
        QSettings settings;
        const QString folder = settings.value(QLatin1String(kScanFolderKey)).toString();
        file = QFileDialog::getOpenFileName(
            this, tr("Import Scan"), folder,
            tr("Scans (*.stl *.obj *.ply *.xyz *.asc *.txt *.csv *.pts);;All files (*)"));
        if (file.isEmpty()) {
            return;
        }
        // Remembered before reading, so that a file that fails still leaves its folder.
        settings.setValue(QLatin1String(kScanFolderKey), QFileInfo(file).absolutePath());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CommandResult result;
    runResponsive([&] { result = stack_.run(CommandRecord("import_scan").set("path", file.toStdString())); });
    QApplication::restoreOverrideCursor();
    if (result.ok) {
        setScanWorkspace(true);
        viewport_->fitAll();
    }
    showToast(QString::fromStdString(result.message));
}

void MainWindow::exportScan()
{
    const std::string name = currentScanName();
    const auto* scan = name.empty() ? nullptr : document_.findAs<const ScanObject>(name);
    if (scan == nullptr || scan->mesh() == nullptr) {
        showToast(tr("Import a scan first"));
        return;
    }
    const QString folder = QSettings().value(QLatin1String(kScanFolderKey)).toString();
    const QString proposed = QDir(folder).filePath(QString::fromStdString(scan->displayName()) + ".stl");
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Export Scan"), proposed, tr("STL (*.stl);;PLY (*.ply);;OBJ (*.obj);;XYZ points (*.xyz)"));
    // The dialog let events run: the scan is looked up again.
    scan = document_.findAs<const ScanObject>(name);
    if (file.isEmpty() || scan == nullptr || scan->mesh() == nullptr) {
        return;
    }
    // The file holds the scan where the model shows it: a placed copy, unless it stands as read.
    Result<bool> written = [&] {
        if (scan->transform.isIdentity()) {
            return scan::writeMeshFile(*scan->mesh(), localFilePath(file));
        }
        scan::Mesh placed = *scan->mesh();
        placed.transform(scan->transform);
        return scan::writeMeshFile(placed, localFilePath(file));
    }();
    showToast(written ? tr("Exported %1").arg(QFileInfo(file).fileName())
                      : QString::fromStdString(written.error()));
}

}  // namespace cad::ui
