// The program's data folder: recovery, backups and the window's settings live there.
#pragma once

#include <QString>

class QWidget;

namespace cad::ui {

/// `KESTRAVACAD_DATA_DIR` when set and not empty, else the per-user generic data location
/// followed by "/KestravaCAD".
QString dataFolder();

/// Restores the window geometry stored under "window/geometry" in the data folder's settings.ini.
void restoreWindowGeometry(QWidget& window);

}  // namespace cad::ui
