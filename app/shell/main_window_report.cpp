// The main window's "Report an Issue": what the report dialog attaches (the view's picture, the
// recent command log, the current model) and the submission through the window's report transport.
#include <QApplication>
#include <QFileInfo>
#include <QSysInfo>

#include "app/rendering/viewport.h"
#include "app/services/report_dialog.h"
#include "app/services/report_queue.h"
#include "app/shell/main_window.h"
#include "core/project/program_version.h"

namespace cad::ui {
namespace {

/// The refusal when the window has no transport.
constexpr char kNoReportConnection[] = "this build has no connection to the KestravaCAD server";

}  // namespace

void MainWindow::openReportDialog()
{
    QString version = QApplication::applicationVersion();
    if (version.isEmpty()) {
        version = tr("build");
    }
    ReportContext context;
    context.versionText = QStringLiteral("%1 (%2)").arg(
        version,
        QString::fromUtf8(kProgramBuildDate.data(), static_cast<qsizetype>(kProgramBuildDate.size())));
    context.systemText =
        QStringLiteral("%1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    context.viewPicture = [this] { return viewPicturePng(viewport_); };
    context.commandLog = [this] {
        return hooks_.commandLogText ? lastLines(hooks_.commandLogText(), kReportLogLines) : QString();
    };
    if (!document_.objects().empty()) {
        context.model = [this] { return reportModelBytes(document_); };
        context.modelName =
            currentPath_.isEmpty() ? QStringLiteral("Untitled.ksd") : QFileInfo(currentPath_).fileName();
    }
    ReportSubmit submit = [server = reportServer_](const nlohmann::json& report) {
        if (server == nullptr) {
            ReportResult refused;
            refused.rejected = true;
            refused.message = kNoReportConnection;
            return refused;
        }
        return submitReport(server, report);
    };
    auto* dialog = new ReportDialog(std::move(context), std::move(submit), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace cad::ui
