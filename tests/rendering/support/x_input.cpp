// Waits for real X input by a mark: once xdotool has sent the input (it ends by waiting until the
// X server has carried out all it asked), a second xdotool resizes a window of the program's own
// that is never shown. The server sends the program its events in the order it makes them, and Qt
// delivers them in that order, so once the window has its new size every event of the input has
// been delivered.
#include "tests/rendering/support/x_input.h"

#include <QtCore/qtestsupport_core.h>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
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

QString runXdotoolSteps(const std::vector<QStringList>& steps)
{
    // Driven from a timer, so that the steps go on while the program waits in an event loop of its
    // own that an earlier step opened (a drag's, until a later step lets the button go).
    std::size_t next = 0;
    std::unique_ptr<QProcess> running;
    std::optional<XInputMark> mark;
    QString failure;
    bool done = steps.empty();
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (done) {
            return;
        }
        if (running) {
            if (running->state() != QProcess::NotRunning) {
                return;
            }
            failure = failureOf(*running);
            running.reset();
            if (failure.isEmpty()) {
                // Commands such as key and type take every argument after them: the mark is a run of
                // its own.
                mark.emplace();
                failure = mark->failure();
            }
            done = !failure.isEmpty();
            return;
        }
        if (mark) {
            if (!mark->arrived()) {
                return;
            }
            mark.reset();
            if (next == steps.size()) {
                done = true;
                return;
            }
        }
        running = std::make_unique<QProcess>();
        running->start("xdotool", steps[next++]);
    });
    driver.start();
    const bool finished = QTest::qWaitFor([&] { return done; }, kStateWaitMs);
    driver.stop();
    if (running) {
        running->kill();
        running->waitForFinished();
    }
    if (!failure.isEmpty()) {
        return failure;
    }
    if (!finished) {
        return "the program did not receive the X input";
    }
    // What handling the input posted (a zero-time call, say) runs before the test goes on.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return {};
}

QString runXdotool(const QStringList& arguments)
{
    return runXdotoolSteps({arguments});
}

}  // namespace cad::test
