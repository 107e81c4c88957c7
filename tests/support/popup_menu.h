// Test equipment for pop-up menus: opens one, notes what it offers, and picks an entry with a real
// click (or closes it), while the code that opened it waits in the menu's own event loop.
#pragma once

#include <functional>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace cad::test {

/// Runs `open`, which pops up a menu and waits in it. In that menu notes the entries
/// ("objectName=text", "-" for a separator), hands the menu to `inspect` when given, and clicks
/// the entry whose object name is `choice`, or closes the menu when none has that name. Empty
/// when no menu popped up.
inline QStringList chooseInMenu(const std::function<void()>& open, const QString& choice,
                                const std::function<void(QMenu&)>& inspect = {})
{
    QStringList entries;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible()) {
            return;
        }
        poll.stop();
        if (inspect) {
            inspect(*menu);
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            entries.append(action->isSeparator() ? QStringLiteral("-")
                                                 : action->objectName() + "=" + action->text());
            if (!choice.isEmpty() && action->objectName() == choice) {
                chosen = action;
            }
        }
        if (chosen != nullptr) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        } else {
            menu->close();
        }
    });
    poll.start();
    open();
    QApplication::processEvents();
    return entries;
}

}  // namespace cad::test
