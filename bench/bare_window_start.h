// What the start-up benchmark's bare baseline programs share with each other: the 3D view's surface
// format, the desktop program's first-start window size, and the log line at the first frame.
#pragma once

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QObject>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTime>

namespace cad::bench {

/// Before the application object: the 3D view's surface format as the default, contexts shared.
inline void setBareViewFormat()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

/// The desktop program's first-start size: nine tenths of the screen, at most 1440 x 900, centred.
inline void placeAtFirstStartSize(QMainWindow& window)
{
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        const QRect available = screen->availableGeometry();
        QRect placed(QPoint(), QSize(std::min(available.width() * 9 / 10, 1440),
                                     std::min(available.height() * 9 / 10, 900)));
        placed.moveCenter(available.center());
        window.setGeometry(placed);
    }
}

/// Writes "hh:mm:ss.zzz first frame" to the file KESTRAVACAD_LOG names, when it names one, as the
/// desktop program's view does, once: at the first frame `view` presents.
class FirstFrameLog {
public:
    explicit FirstFrameLog(QOpenGLWidget& view) : log_(qEnvironmentVariable("KESTRAVACAD_LOG"))
    {
        const bool logging =
            !log_.fileName().isEmpty() && log_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [this, logging] {
            if (!first_) return;
            first_ = false;
            if (logging) {
                log_.write((QTime::currentTime().toString("hh:mm:ss.zzz") + " first frame\n").toUtf8());
                log_.flush();
            }
        });
    }

private:
    QFile log_;
    bool first_ = true;
};

}  // namespace cad::bench
