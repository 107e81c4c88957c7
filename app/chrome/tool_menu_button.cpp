// The tool menu button: its menu, the default action following the last one used, and the small
// triangle that marks it.
#include "app/chrome/tool_menu_button.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>

namespace cad::ui {

ToolMenuButton::ToolMenuButton(const QList<QAction*>& set, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("toolMenuButton"));
    auto* menu = new QMenu(this);
    menu->addActions(set);
    setMenu(menu);
    setPopupMode(QToolButton::MenuButtonPopup);
    if (!set.isEmpty()) {
        setDefaultAction(set.first());
    }
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    setFixedSize(40, 32);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { setDefaultAction(action); });
    for (QAction* action : set) {
        connect(action, &QAction::triggered, this, [this, action] { setDefaultAction(action); });
    }
}

void ToolMenuButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double cx = width() - 6.5;
    const double cy = height() * 0.5 + 1.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(0x8b, 0x97, 0xa5) : QColor(0x4b, 0x55, 0x63));
    painter.drawPolygon(QPolygonF{{cx - 3.0, cy - 1.5}, {cx + 3.0, cy - 1.5}, {cx, cy + 2.0}});
}

}  // namespace cad::ui
