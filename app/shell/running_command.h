// While the window runs a long command: the kernel's polls of the command's deadlines keep the
// window painted and its close button answered, user input waits, and the command's kernel work
// can be abandoned (as when its time runs out) so that a close asked for meanwhile can follow.
#pragma once

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/features/deadline.h"

namespace cad::ui {

/// Installs itself as the GUI thread's kernel poll for its lifetime. At most every 40 ms of kernel
/// work it lets the event loop run once: paints, timers, window-system and posted events are
/// handled, while mouse, wheel, drag and shortcut input and keys for anything but a text field
/// are dropped. Keys typed into a text field are held and reach it, in order, once the command
/// has ended. The busy cursor shows from its construction, before the work starts, until the
/// command ends. While the kernel work runs on a worker thread (the view's meshing), only the
/// window is painted: timers, queued calls and a close wait for the worker. Build it on the GUI
/// thread, around one command.
class RunningCommand : public QObject, public geometry::KernelPoll {
public:
    RunningCommand();
    ~RunningCommand() override;
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;

    bool poll() override;
    /// Every 40 ms at most: paints the window, nothing else (timers, queued calls, window-system
    /// events and input wait).
    bool pollWhileWaiting() override;
    /// Abandons the command's kernel work at the kernel's next poll.
    void abandon() { abandoned_ = true; }
    /// Lets files dragged onto `target` reach it while the command runs (its owner then holds
    /// what was dropped until the command has ended); other drags wait like all input.
    void acceptDropsOn(QObject* target) { dropTarget_ = target; }
    bool abandoned() const { return abandoned_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QWidget> field;
        std::unique_ptr<QEvent> event;
    };
    /// Whether a key event seen by `watched` is one typed into a text field; then holds it.
    bool holdKey(QObject* watched, QEvent* event);
    /// Hands the held keys to their fields, in order, from the event loop's next turn.
    void deliverHeldKeys();
    /// One turn of `poll` or `pollWhileWaiting` when 40 ms have passed since the last: runs `handle`.
    template <class Handle>
    bool turn(Handle handle);

    std::vector<HeldKey> heldKeys_;
    geometry::KernelPoll* previous_;
    QElapsedTimer lastTurn_;
    bool inTurn_ = false;
    bool abandoned_ = false;
    QObject* dropTarget_ = nullptr;
};

}  // namespace cad::ui
