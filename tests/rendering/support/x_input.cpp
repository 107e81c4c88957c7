// Waits for real X input by a mark: once xdotool has sent the input (it ends by waiting until the
// X server has carried out all it asked), a second xdotool resizes a window of the program's own
// that is never shown. The server sends the program its events in the order it makes them, and Qt
// delivers them in that order, so once the window has its new size every event of the input has
// been delivered.
#include "tests/rendering/support/x_input.h"

#include <QtCore/qtestsupport_core.h>
#include <QCoreApplication>
#include <QProcess>
#include <QWindow>

#include "tests/support/state_wait.h"

namespace cad::test {
namespace {

/// The marker window, made on first use and kept until the program ends.
QWindow& marker()
{
    static QWindow* const window = [] {
        auto* made = new QWindow();
        made->setFlag(Qt::WindowDoesNotAcceptFocus);
        made->resize(2, 2);
        made->create();
        return made;
    }();
    return *window;
}

/// What went wrong with a finished run of xdotool; empty when nothing did.
QString failureOf(QProcess& process)
{
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return "xdotool failed: " + QString::fromLocal8Bit(process.readAllStandardError());
    }
    return {};
}

}  // namespace

XInputMark::XInputMark()
{
    QWindow& window = marker();
    size_ = window.size() == QSize(2, 2) ? QSize(3, 3) : QSize(2, 2);
    QProcess process;
    process.start("xdotool", {"windowsize", QString::number(window.winId()), QString::number(size_.width()),
                              QString::number(size_.height())});
    if (!process.waitForFinished(kStateWaitMs)) {
        process.kill();
        process.waitForFinished();
        failure_ = "xdotool did not finish";
        return;
    }
    failure_ = failureOf(process);
}

bool XInputMark::arrived() const
{
    return failure_.isEmpty() && marker().size() == size_;
}

QString runXdotool(const QStringList& arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    // The input may open something that waits in an event loop of its own (a drag, say) until
    // later input of the same run ends it: the event loop turns meanwhile.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kStateWaitMs)) {
        process.kill();
        process.waitForFinished();
        return "xdotool did not finish";
    }
    if (QString failed = failureOf(process); !failed.isEmpty()) {
        return failed;
    }
    // Commands such as key and type take every argument after them: the mark is a run of its own.
    const XInputMark mark;
    if (!mark.failure().isEmpty()) {
        return mark.failure();
    }
    if (!QTest::qWaitFor([&] { return mark.arrived(); }, kStateWaitMs)) {
        return "the program did not receive the X input";
    }
    // What handling the input posted (a zero-time call, say) runs before the test goes on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return {};
}

}  // namespace cad::test
