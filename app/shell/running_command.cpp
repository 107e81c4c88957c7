// The guard around a long command of the window: event-loop turns from the kernel's polls, input
// dropped meanwhile, the busy cursor, and abandoning.
#include "app/shell/running_command.h"

#include <QApplication>
#include <QEvent>

namespace cad::ui {
namespace {

constexpr qint64 kTurnEveryMs = 40;
constexpr qint64 kBusyCursorAfterMs = 400;

/// Input that must not reach the window while a command runs: it could start another edit.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
    }
}

}  // namespace

RunningCommand::RunningCommand() : previous_(geometry::KernelPoll::onThisThread())
{
    geometry::KernelPoll::onThisThread() = this;
    started_.start();
    lastTurn_.start();
    qApp->installEventFilter(this);
}

RunningCommand::~RunningCommand()
{
    qApp->removeEventFilter(this);
    geometry::KernelPoll::onThisThread() = previous_;
    if (busyShown_) {
        QApplication::restoreOverrideCursor();
    }
}

bool RunningCommand::poll()
{
    if (inTurn_ || lastTurn_.elapsed() < kTurnEveryMs) {
        return abandoned_;
    }
    inTurn_ = true;
    if (!busyShown_ && started_.elapsed() >= kBusyCursorAfterMs) {
        busyShown_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastTurn_.restart();
    inTurn_ = false;
    return abandoned_;
}

bool RunningCommand::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
                      type == QEvent::Drop;
    if (drag && watched == dropTarget_ && dropTarget_ != nullptr) {
        return QObject::eventFilter(watched, event);
    }
    if (isUserInput(type)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cad::ui
