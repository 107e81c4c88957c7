// The entry point of the desktop program: process services, the application object, the one
// main window, the report transport and the walk of kept reports, the event loop, and the shutdown
// order.
#include <cstddef>
#include <memory>

#include <QSurfaceFormat>
#include <QThreadPool>

#include "app/rendering/opengl_setup.h"
#include "app/services/report_queue.h"
#include "app/services/service_transport.h"
#include "app/shell/application.h"
#include "app/shell/crash_reports.h"
#include "app/shell/data_folder.h"
#include "app/shell/heap_warm_up.h"
#include "app/shell/main_window.h"
#include "app/shell/session_bus.h"
#include "app/shell/theme.h"
#include "core/base/kernel_error.h"
#include "core/document/fault_reports.h"
#include "core/features/kernel_log.h"
#include "core/project/program_version.h"
#include "core/sketch/fonts.h"

namespace {

/// What the first frames take from the heap at the first-start size: Qt's buffers for the window
/// and the view, the view's multisampled buffers and those of its highlight copy, the text atlas.
constexpr std::size_t kFirstFramesHeapBytes = std::size_t{120} << 20;

}  // namespace

int main(int argc, char** argv)
{
    cad::app::HeapWarmUp firstFramesHeap(kFirstFramesHeapBytes);
    cad::app::installCrashHandler();
    cad::setFaultReporter(cad::app::reportCaughtFault);
    // After the crash handler: a fault outside the kernel guard still reaches it.
    cad::geometry::installKernelSignals();
    cad::app::installLogFile(qEnvironmentVariable("KESTRAVACAD_LOG").toStdString());
    cad::geometry::routeStandardOutputToLog();
    cad::rendering::prepareOpenGl();
    // Before anything asks for the session bus: a fork to try a launcher that is not there would
    // make every page the process has written so far copy-on-write again.
    cad::app::skipUnreachableSessionBus();
    // The kernel's scan of the system fonts runs while Qt loads the OpenGL driver and the window
    // is built; the view's first frame, whose view cube has text, waits for it.
    cad::geometry::startFontManagerInBackground();

    int result = 0;
    {
        cad::app::Application application(argc, argv);
        QApplication::setOrganizationName("KestravaCAD");
        QApplication::setApplicationName("KestravaCAD");
        QApplication::setApplicationVersion(
            QString::fromUtf8(cad::kProgramVersion.data(), cad::kProgramVersion.size()));
        cad::ui::applyTheme(application);

        // The one road to the report service; it outlives the window and the walk of kept reports.
        auto reportServer = cad::makeServiceServer(
            cad::reportServiceBaseUrl(), "KestravaCAD/" + QApplication::applicationVersion().toStdString());
        // The window's widgets take their memory from the blocks the warm-up has already written.
        firstFramesHeap.releaseWarmed();
        auto window = std::make_unique<cad::ui::MainWindow>();
        window->setReportServer(reportServer.get());
        cad::ui::restoreWindowGeometry(*window);
        firstFramesHeap.release();
        window->show();
        window->startUpdateChecks();
        // Reports kept while the service was unreachable go out once, on a thread of their own.
        QThreadPool reportWalk;
        reportWalk.setMaxThreadCount(1);
        reportWalk.start([server = reportServer.get()] { cad::sendPendingReports(server); });
        const QStringList arguments = QApplication::arguments();
        window->startUp(arguments.size() >= 2 ? arguments.at(1) : QString());
        result = QApplication::exec();
        cad::rendering::pinOpenGlDrivers();
        // The window (and with it the MCP bridge, the presenter and the document) goes before the
        // application object.
        window.reset();
        reportWalk.waitForDone();
        // A report sent from the dialog still uses the transport on the global pool until its
        // upload ends (the application object would wait for that pool anyway).
        QThreadPool::globalInstance()->waitForDone();
        reportServer.reset();
    }
    QSurfaceFormat::setDefaultFormat(QSurfaceFormat());
    return result;
}
