// Moving the real pointer in a window test. The display reports the move a moment after the
// pointer is placed, so a test waits for the move to arrive before reading what it does.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include "tests/support/state_wait.h"

namespace cad::ui::test {

/// Moves the pointer to `position` in `widget` and lets the move arrive: returns once the window
/// has had it (or `timeoutMs` later, false). A pointer already resting there makes no move on
/// the display, so the move is then given to the widget directly.
inline bool movePointer(QWidget* widget, QPoint position, int timeoutMs = cad::test::kStateWaitMs)
{
    struct Watch : QObject {
        QPoint global;
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseMove &&
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == global) {
                seen = true;
            }
            return false;
        }
    } watch;
    watch.global = widget->mapToGlobal(position);
    if (QCursor::pos() == watch.global) {
        QMouseEvent move(QEvent::MouseMove, QPointF(position), QPointF(watch.global), Qt::NoButton,
                         QApplication::mouseButtons(), QApplication::keyboardModifiers());
        QApplication::sendEvent(widget, &move);
        QApplication::processEvents();
        return true;
    }
    qApp->installEventFilter(&watch);
    QTest::mouseMove(widget, position);
    static_cast<void>(QTest::qWaitFor([&] { return watch.seen; }, timeoutMs));
    qApp->removeEventFilter(&watch);
    QApplication::processEvents();
    return watch.seen;
}

}  // namespace cad::ui::test
