// The action title.
#include "app/chrome/action_title.h"

#include <QAction>

namespace cad::ui {

QString actionTitle(const QAction* action)
{
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    text.remove(QChar(0x2026));
    return text.trimmed();
}

}  // namespace cad::ui
