// The baseline of the start-up benchmark: a bare Qt window holding one QOpenGLWidget with the 3D
// view's surface format, at the size the desktop program takes on a first start. It clears its
// picture to grey and, when KESTRAVACAD_LOG names a file, writes one line there at its first
// presented frame, timed as the desktop program's log lines are ("hh:mm:ss.zzz first frame").
#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTime>

#include "app/shell/session_bus.h"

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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new BareView();
    window.setCentralWidget(view);
    // The desktop program's first-start size: nine tenths of the screen, at most 1440 x 900.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        const QRect available = screen->availableGeometry();
        QRect placed(QPoint(), QSize(std::min(available.width() * 9 / 10, 1440),
                                     std::min(available.height() * 9 / 10, 900)));
        placed.moveCenter(available.center());
        window.setGeometry(placed);
    }
    QFile log(qEnvironmentVariable("KESTRAVACAD_LOG"));
    const bool logging = !log.fileName().isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    bool first = true;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, view, [&] {
        if (!first) return;
        first = false;
        if (logging) {
            log.write((QTime::currentTime().toString("hh:mm:ss.zzz") + " first frame\n").toUtf8());
            log.flush();
        }
    });
    window.show();
    return QApplication::exec();
}
