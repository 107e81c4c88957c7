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

/// The window's outer and inner rectangles as it saved them, before the toolkit moved them onto a
/// screen.
struct SavedPlacement {
    QRect frame;   ///< with the window manager's title bar and borders
    QRect client;  ///< without them
};

/// The placement in Qt's geometry bytes (magic number, version, frame, normal geometry, screen,
/// maximized and full-screen flags, then from version 2 the screen width and from version 3 the
/// geometry); none when the bytes are of another form.
std::optional<SavedPlacement> savedPlacement(const QByteArray& stored)
{
    QDataStream stream(stored);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    SavedPlacement saved;
    QRect normal;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> magic >> major >> minor >> saved.frame >> normal >> screen >> maximized >> fullScreen;
    qint32 screenWidth = 0;
    if (major > 1) {
        stream >> screenWidth;
    }
    saved.client = normal;
    if (major > 2) {
        stream >> saved.client;
    }
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || !saved.frame.isValid()) {
        return std::nullopt;
    }
    return saved;
}

/// The room between a frame and the client area inside it; none where the client is not inside.
QMargins marginsBetween(const QRect& frame, const QRect& client)
{
    if (!client.isValid() || !frame.contains(client)) {
        return {};
    }
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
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
    const std::optional<SavedPlacement> saved = savedPlacement(stored);
    // The screen holding the largest part of the window as it was saved (the first on a tie).
    const QRect frame = saved ? saved->frame : window.frameGeometry();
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
        // A window not shown yet has no frame: the window manager's title bar and borders are
        // those it had when it was saved. The client area goes inside them, so that the frame
        // the window manager puts around it, title bar and all, is the rectangle on the screen.
        QMargins margins = marginsBetween(window.frameGeometry(), window.geometry());
        if (margins.isNull() && saved) {
            margins = marginsBetween(saved->frame, saved->client);
        }
        window.setGeometry(inside.marginsRemoved(margins));
    }
}

}  // namespace cad::ui
