// Heavy scan changes from the Scan workspace: computed on a worker over the scan's shared state
// while the window stays free, then run as the same command record through the command stack,
// which takes the worker's result when the scan is still the one it was computed from.
#include <utility>

#include <QApplication>

#include "app/shell/main_window.h"
#include "app/shell/scan_jobs.h"
#include "core/scan/scan_change_command.h"
#include "core/scan/scan_object.h"

namespace cad::ui {

void MainWindow::runScanCommand(const CommandRecord& record, std::function<void(const CommandResult&)> onDone)
{
    const std::string name = record.string("scan").value_or(std::string());
    const auto* scan = name.empty() ? nullptr : document_.findAs<const ScanObject>(name);
    if (scan != nullptr && isHeavyScanChange(record)) {
        const std::string shown = scan->displayName();
        QApplication::setOverrideCursor(Qt::BusyCursor);
        showToast(tr("Working on %1...").arg(QString::fromStdString(shown)));
        ScanJob job;
        job.window = this;
        job.record = record;
        job.state = scan->state();
        job.scanName = shown;
        job.onDone = onDone;
        job.limit = stack_.timeLimit();
        if (Result<void> started = scanWorkers_->start(std::move(job)); !started) {
            QApplication::restoreOverrideCursor();
            const CommandResult failed = CommandResult::failure(
                tr("Couldn't start the work on %1: %2")
                    .arg(QString::fromStdString(shown), QString::fromStdString(started.error()))
                    .toStdString());
            showToast(QString::fromStdString(failed.message));
            if (onDone) {
                onDone(failed);
            }
        }
        return;
    }
    CommandResult result;
    runResponsive([&] { result = stack_.run(record); });
    showToast(QString::fromStdString(result.message));
    if (onDone) {
        onDone(result);
    }
}

void MainWindow::finishScanCommand(const QPointer<MainWindow>& window, const CommandRecord& record,
                                   const std::function<void(const CommandResult&)>& onDone,
                                   const ScanJobControl& control)
{
    // Each job pushed one busy cursor: it goes whatever becomes of the job.
    QApplication::restoreOverrideCursor();
    if (window == nullptr || control.stop.load()) {
        return;
    }
    window->scanWorkers_->reap();
    // A command running now (an MCP call keeping the window painted) ends first.
    window->runWhenIdle([window, record, onDone] {
        if (window == nullptr) {
            return;
        }
        CommandResult result;
        window->runResponsive([&] { result = window->stack_.run(record); });
        window->showToast(QString::fromStdString(result.message));
        if (onDone) {
            onDone(result);
        }
    });
}

}  // namespace cad::ui
