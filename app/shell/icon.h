// The program's named icons, by name ("undo", "extrude", "home", ...).
#pragma once

#include <QIcon>
#include <QString>

namespace cad::ui {

/// The named icon of the program's icon set; a null icon while the set has no such icon (tool
/// buttons then show their text).
QIcon icon(const QString& name);

}  // namespace cad::ui
