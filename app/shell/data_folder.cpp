// The program's data folder and the window geometry kept in its settings.ini.
#include "app/shell/data_folder.h"

#include <algorithm>
#include <optional>

#include <QCursor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include "core/base/data_folder.h"

namespace cad::ui {
namespace {

/// Width times height, without overflow.
qint64 areaOf(const QRect& rect)
{
    return rect.isEmpty() ? 0 : static_cast<qint64>(rect.width()) * rect.height();
}

/// The frame rectangle as the window saved it, before the toolkit moved it onto a screen (Qt's
/// stream: magic number, version, then the frame); empty when the bytes are of another form.
std::optional<QRect> savedFrame(const QByteArray& stored)
{
    QDataStream stream(stored);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    stream >> magic >> major >> minor >> frame;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || !frame.isValid()) {
        return std::nullopt;
    }
    return frame;
}

/// 9/10 of the screen under the cursor (else the primary screen), at most 1440 x 900, centred.
void placeOnCurrentScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect placed(QPoint(), QSize(std::min(available.width() * 9 / 10, 1440),
                                 std::min(available.height() * 9 / 10, 900)));
    placed.moveCenter(available.center());
    window.setGeometry(placed);
}

}  // namespace

QString dataFolder()
{
    const std::string folder = userDataFolder();
    if (!folder.empty()) {
        return QString::fromStdString(folder);
    }
    // Neither HOME nor a data folder is set: the toolkit's own choice stands.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KestravaCAD";
}

std::filesystem::path localFilePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

std::unique_ptr<QSettings> windowSettings()
{
    return std::make_unique<QSettings>(dataFolder() + "/settings.ini", QSettings::IniFormat);
}

void restoreWindowGeometry(QWidget& window)
{
    const QByteArray stored = windowSettings()->value("window/geometry").toByteArray();
    if (stored.isEmpty() || !window.restoreGeometry(stored)) {
        placeOnCurrentScreen(window);
        return;
    }
    if (window.isMaximized() || window.isFullScreen()) {
        return;
    }
    // The screen holding the largest part of the window as it was saved (the first on a tie).
    const QRect frame = savedFrame(stored).value_or(window.frameGeometry());
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const qint64 area = areaOf(screen->availableGeometry().intersected(frame));
        if (area > bestArea) {
            best = screen;
            bestArea = area;
        }
    }
    if (best == nullptr || bestArea < areaOf(frame) / 2) {
        placeOnCurrentScreen(window);
        return;
    }
    const QRect available = best->availableGeometry();
    QRect inside(frame.topLeft(), frame.size().boundedTo(available.size()));
    inside.moveLeft(
        std::max(std::min(inside.left(), available.right() + 1 - inside.width()), available.left()));
    inside.moveTop(
        std::max(std::min(inside.top(), available.bottom() + 1 - inside.height()), available.top()));
    if (inside != frame) {
        const QRect client = window.geometry();
        const QRect restored = window.frameGeometry();
        const QMargins margins(client.left() - restored.left(), client.top() - restored.top(),
                               restored.right() - client.right(), restored.bottom() - client.bottom());
        window.setGeometry(inside.marginsRemoved(margins));
    }
}

}  // namespace cad::ui
