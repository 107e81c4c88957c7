// Real X input for the panel tests: xdotool moves the pointer and clicks on the virtual display,
// so the view gets the events a person's mouse sends, hover included.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QPointF>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace cad::ui::test {

/// Runs xdotool with the arguments and waits for it while the window works.
inline void xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 15000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QTest::qWait(60);
    QApplication::processEvents();
}

/// The screen point of a position in `widget` (logical pixels), rounded.
inline QPoint screenPoint(const QWidget& widget, const QPointF& position)
{
    return widget.mapToGlobal(
        QPoint(static_cast<int>(std::lround(position.x())), static_cast<int>(std::lround(position.y()))));
}

/// The pointer moves onto the position, coming from 3 px to its left.
inline void realMove(const QWidget& widget, const QPointF& position)
{
    const QPoint at = screenPoint(widget, position);
    xdotool({"mousemove", QString::number(at.x() - 3), QString::number(at.y()), "sleep", "0.05", "mousemove",
             QString::number(at.x()), QString::number(at.y()), "sleep", "0.05"});
}

/// A left click at the position, apart in time from the last so that no two make a double-click.
inline void realClick(const QWidget& widget, const QPointF& position)
{
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    realMove(widget, position);
    xdotool({"click", "1"});
}

}  // namespace cad::ui::test
