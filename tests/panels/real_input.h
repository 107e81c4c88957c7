// Real X input for the panel tests: xdotool moves the pointer and clicks on the virtual display,
// so the view gets the events a person's mouse sends, hover included.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QPointF>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "tests/rendering/support/x_input.h"

namespace cad::ui::test {

/// Runs xdotool with the arguments and waits until the window has received the input.
inline void xdotool(const QStringList& arguments)
{
    const QString failed = cad::test::runXdotool(arguments);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
}

/// The screen point of a position in `widget` (logical pixels), rounded.
inline QPoint screenPoint(const QWidget& widget, const QPointF& position)
{
    return widget.mapToGlobal(
        QPoint(static_cast<int>(std::lround(position.x())), static_cast<int>(std::lround(position.y()))));
}

/// The pointer moves onto the position, coming from 3 px to its left; the window has handled
/// each move when it returns.
inline void realMove(const QWidget& widget, const QPointF& position)
{
    const QPoint at = screenPoint(widget, position);
    xdotool({"mousemove", QString::number(at.x() - 3), QString::number(at.y())});
    xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

/// A left click at the position, apart in time from the last so that no two make a double-click.
inline void realClick(const QWidget& widget, const QPointF& position)
{
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    realMove(widget, position);
    xdotool({"click", "1"});
}

}  // namespace cad::ui::test
