// The program's data folder and the window geometry kept in its settings.ini.
#include "app/shell/data_folder.h"

#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace cad::ui {

QString dataFolder()
{
    const QString given = qEnvironmentVariable("KESTRAVACAD_DATA_DIR");
    if (!given.isEmpty()) {
        return given;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KestravaCAD";
}

void restoreWindowGeometry(QWidget& window)
{
    QSettings settings(dataFolder() + "/settings.ini", QSettings::IniFormat);
    const QByteArray stored = settings.value("window/geometry").toByteArray();
    if (stored.isEmpty() || !window.restoreGeometry(stored)) {
        window.resize(1280, 800);
    }
}

}  // namespace cad::ui
