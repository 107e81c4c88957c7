// An action's title: how tool groups store actions in the settings and the palette searches them.
#pragma once

#include <QString>

class QAction;

namespace cad::ui {

/// The action's text with every "&" and "…" removed, trimmed ("Save As…" gives "Save As").
QString actionTitle(const QAction* action);

}  // namespace cad::ui
