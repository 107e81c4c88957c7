// Three small services of the main window: the toast at the top of the 3D view, the origin
// display sized to the model, and pictures of the whole window saved as PNG files.
#include <cmath>

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "app/panels/origin_planes.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

constexpr int kToastMs = 5000;
constexpr double kOriginSizeTolerance = 1e-6;  // mm

/// Where window pictures go: the per-user data location's "KestravaCAD/screenshots".
QString screenshotsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/KestravaCAD/screenshots");
}

}  // namespace

void MainWindow::showToast(const QString& text)
{
    toast_->setText(text);
    toast_->show();
    toast_->raise();
    layoutOverlays();
    // Each toast has its own timer, owned by the label: a later toast's text stays until its own
    // timer runs out.
    auto* timer = new QTimer(toast_);
    timer->setObjectName(QStringLiteral("toastTimer"));
    timer->setSingleShot(true);
    timer->setInterval(kToastMs);
    connect(timer, &QTimer::timeout, toast_, [this, timer, text] {
        timer->deleteLater();
        if (toast_->text() == text) {
            toast_->hide();
            layoutOverlays();
        }
    });
    timer->start();
}

void MainWindow::showOrigin(bool show)
{
    const double size = originPlaneSize(document_, &originSizes_);
    if (planePickerActive_) {
        show = false;
    }
    if (show && !origin_.empty() && std::abs(size - originSize_) < kOriginSizeTolerance) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    for (const Handle(AIS_InteractiveObject) & presentation : origin_) {
        context->Remove(presentation, Standard_False);
    }
    origin_.clear();
    if (show) {
        originSize_ = size;
        origin_ = makeOriginPlanePresentations(size, true);
        displayOriginPlanes(context, origin_);
    }
    viewport_->requestRedraw();
}

QString MainWindow::captureWindow()
{
    const QString folder = screenshotsFolder();
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/kestravacad-%1.png")
                                      .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss-zzz"));
    // Written through a temporary file: a picture that cannot be written completely leaves none.
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) && grab().save(&file, "PNG") && file.commit();
    if (!saved) {
        showToast(tr("Couldn't save the screenshot to %1.").arg(QDir::toNativeSeparators(path)));
        return {};
    }
    logComment(tr("Saved screenshot: %1").arg(QDir::toNativeSeparators(path)));
    return path;
}

}  // namespace cad::ui
