// The guard around a long command of the window: event-loop turns from the kernel's polls, input
// dropped meanwhile (keys typed into a text field held for it), the busy cursor, and abandoning.
#include "app/shell/running_command.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "core/base/deferred_checks.h"

namespace cad::ui {
namespace {

constexpr qint64 kTurnEveryMs = 40;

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

/// A widget that takes typed text: what is typed into it changes only its own text, and the
/// person expects every key of it to count.
bool isTextField(const QWidget* widget)
{
    if (widget == nullptr || !widget->isEnabled()) {
        return false;
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return !line->isReadOnly();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return !spin->isReadOnly();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return !text->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return !plain->isReadOnly();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->isEditable();
    }
    return false;
}

/// The text field a key event seen by `watched` is bound for: the window's focus widget while
/// the event is at its window, else `watched` itself; null when it is not a text field.
QWidget* keyTarget(QObject* watched)
{
    QWidget* target = nullptr;
    if (auto* window = qobject_cast<QWindow*>(watched)) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && focus->window()->windowHandle() == window &&
            QWidget::keyboardGrabber() == nullptr && QApplication::activePopupWidget() == nullptr) {
            target = focus;
        }
    } else {
        target = qobject_cast<QWidget*>(watched);
    }
    return isTextField(target) ? target : nullptr;
}

}  // namespace

RunningCommand::RunningCommand() : previous_(geometry::KernelPoll::onThisThread())
{
    geometry::KernelPoll::onThisThread() = this;
    lastTurn_.start();
    qApp->installEventFilter(this);
    // Before the work starts: the GUI thread may not come back to the event loop for a while, and
    // a command that ends at once restores it before the window system shows it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

RunningCommand::~RunningCommand()
{
    qApp->removeEventFilter(this);
    geometry::KernelPoll::onThisThread() = previous_;
    QApplication::restoreOverrideCursor();
    deliverHeldKeys();
}

bool RunningCommand::holdKey(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) {
        return false;
    }
    QWidget* field = keyTarget(watched);
    if (field == nullptr) {
        return false;
    }
    heldKeys_.push_back(HeldKey{field, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void RunningCommand::deliverHeldKeys()
{
    // Posted in order, they are handled after what the command's end itself posts, and a command
    // started meanwhile holds them again in the same order.
    for (HeldKey& held : heldKeys_) {
        if (!held.field.isNull() && held.field->isEnabled() && held.field->isVisible()) {
            QCoreApplication::postEvent(held.field, held.event.release());
        }
    }
    heldKeys_.clear();
}

template <class Handle>
bool RunningCommand::turn(Handle handle)
{
    if (inTurn_ || lastTurn_.elapsed() < kTurnEveryMs) {
        return abandoned_;
    }
    inTurn_ = true;
    handle();
    lastTurn_.restart();
    inTurn_ = false;
    return abandoned_;
}

bool RunningCommand::poll()
{
    return turn([] {
        // What the turn runs may mesh bodies, writing into shapes a deferred check may be reading.
        DeferredChecks::waitForRunningChecks();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
}

bool RunningCommand::pollWhileWaiting()
{
    // A widget's update is a posted request of its window; painting runs no timer or queued call
    // that could reach the data the worker holds.
    return turn([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); });
}

bool RunningCommand::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
                      type == QEvent::Drop;
    if (drag && watched == dropTarget_ && dropTarget_ != nullptr) {
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::ShortcutOverride && keyTarget(watched) != nullptr) {
        // A text field claims its keys (text, its own editing keys) from the window's shortcuts
        // as it does between commands; a key it leaves to a shortcut is dropped as a shortcut.
        return QObject::eventFilter(watched, event);
    }
    if (holdKey(watched, event)) {
        return true;
    }
    if (isUserInput(type)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cad::ui
