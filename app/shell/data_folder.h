// The program's data folder: recovery, backups and the window's settings live there.
#pragma once

#include <filesystem>
#include <memory>

#include <QString>

class QSettings;
class QWidget;

namespace cad::ui {

/// The core's data folder (`cad::userDataFolder`: `KESTRAVACAD_DATA_DIR`, else the XDG data home
/// followed by "/KestravaCAD"), where the tool, machine and post libraries also live.
QString dataFolder();

/// A path as the file system takes it (the local 8-bit encoding of the text).
std::filesystem::path localFilePath(const QString& path);

/// The data folder's settings.ini (INI format): only "window/geometry" lives there.
std::unique_ptr<QSettings> windowSettings();

/// Before the window is shown: the geometry stored under "window/geometry", pulled inside the
/// screen that holds at least half of it (and shrunk to that screen); else 9/10 of the screen
/// under the cursor, at most 1440 x 900 pixels, centred.
void restoreWindowGeometry(QWidget& window);

}  // namespace cad::ui
