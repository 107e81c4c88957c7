// The baseline of the start-up benchmark: a bare Qt window holding one QOpenGLWidget with the 3D
// view's surface format, at the size the desktop program takes on a first start. It clears its
// picture to grey and, when KESTRAVACAD_LOG names a file, writes one line there at its first
// presented frame, timed as the desktop program's log lines are ("hh:mm:ss.zzz first frame").

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>

#include "app/shell/session_bus.h"
#include "bench/bare_window_start.h"

namespace {

class BareView : public QOpenGLWidget, protected QOpenGLFunctions {
protected:
    void initializeGL() override { initializeOpenGLFunctions(); }
    void paintGL() override
    {
        glClearColor(0.5F, 0.5F, 0.5F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // As the desktop program does: no fork to run a D-Bus launcher that is not installed.
    cad::app::skipUnreachableSessionBus();
    cad::bench::setBareViewFormat();

    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new BareView();
    window.setCentralWidget(view);
    cad::bench::placeAtFirstStartSize(window);
    const cad::bench::FirstFrameLog firstFrame(*view);
    window.show();
    return QApplication::exec();
}
