// The time limit of long kernel steps: a steady-clock deadline that the kernel's algorithms poll
// through their progress indicator, and that loops of our own test between steps. While a command
// runs, every deadline made on its thread ends no later than the command's own, so all its kernel
// work shares one limit.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include <Message_ProgressIndicator.hxx>

namespace cad::geometry {

/// How long one long kernel step of a command may run before it is abandoned.
inline constexpr std::chrono::nanoseconds kKernelStepLimit = std::chrono::seconds(30);

/// How long all the kernel work of one command may take together: the two runs one boolean was
/// always allowed.
inline constexpr std::chrono::nanoseconds kCommandKernelLimit = 2 * kKernelStepLimit;

/// The deadline of the command running on this thread while the scope lives: every `Deadline`
/// made meanwhile ends no later. Scopes nest; an inner one never extends an outer one.
class CommandDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit CommandDeadline(std::chrono::nanoseconds limit)
        : previous_(current()), previousAbandoned_(abandoned()), outer_(innermost())
    {
        const Clock::time_point end = Clock::now() + limit;
        current() = previous_ ? std::min(*previous_, end) : end;
        abandoned() = false;
        innermost() = this;
    }
    ~CommandDeadline()
    {
        current() = previous_;
        abandoned() = previousAbandoned_ || abandoned();
        innermost() = outer_;
    }
    CommandDeadline(const CommandDeadline&) = delete;
    CommandDeadline& operator=(const CommandDeadline&) = delete;

    /// The running command's deadline on this thread, if a scope is open.
    static std::optional<Clock::time_point> running() { return current(); }

    /// Whether the running command's time is up: its deadline has passed, or the thread's poll
    /// abandoned some of its work (see `KernelPoll`). False when no command runs.
    static bool timeIsUp() { return current() && (abandoned() || Clock::now() > *current()); }

    /// Records that the thread's poll abandoned work of the running command.
    static void noteAbandoned() { abandoned() = true; }

    /// Refuses the running command because work its change set off outside its own code (drawing
    /// its bodies in a view, say) could not be done within its limits: before the deadline, or
    /// within the memory that work may take. `message` says why. The innermost scope on this
    /// thread keeps the first refusal; without a scope it is dropped.
    static void refuse(std::string message)
    {
        if (CommandDeadline* scope = innermost(); scope != nullptr && !scope->refusal_) {
            scope->refusal_ = std::move(message);
        }
    }

    /// Whether the running command on this thread was refused (`refuse`) so far.
    static bool refused()
    {
        const CommandDeadline* scope = innermost();
        return scope != nullptr && scope->refusal_.has_value();
    }

    /// The first refusal made while this scope was the innermost one.
    const std::optional<std::string>& refusal() const { return refusal_; }

private:
    static std::optional<Clock::time_point>& current()
    {
        thread_local std::optional<Clock::time_point> deadline;
        return deadline;
    }
    static bool& abandoned()
    {
        thread_local bool flag = false;
        return flag;
    }
    static CommandDeadline*& innermost()
    {
        thread_local CommandDeadline* scope = nullptr;
        return scope;
    }

    std::optional<Clock::time_point> previous_;
    bool previousAbandoned_;
    CommandDeadline* outer_;
    std::optional<std::string> refusal_;
};

/// What the thread that runs a command does while the kernel works for it, such as keeping a
/// window painted. The kernel's polls of every deadline reach it, but only on the thread that
/// installed it, never on the kernel's own worker threads; answering true abandons the kernel work
/// as a passed deadline does.
class KernelPoll {
public:
    virtual ~KernelPoll() = default;
    virtual bool poll() = 0;
    /// Asked instead of `poll` while the thread waits for kernel work that a worker thread does
    /// for it over data nothing else may touch meanwhile: only what keeps the display up to date
    /// may run (no timers, no queued calls). By default the same as `poll`.
    virtual bool pollWhileWaiting() { return poll(); }

    /// The poll installed on this thread, null when none; assign to install or remove one.
    static KernelPoll*& onThisThread()
    {
        thread_local KernelPoll* installed = nullptr;
        return installed;
    }
};

/// Progress indicator the kernel polls: asks it to stop once the deadline has passed. Hand the
/// kernel `deadline->Start()`; loops of our own ask `passed()`.
class Deadline : public Message_ProgressIndicator {
public:
    using Clock = std::chrono::steady_clock;

    /// Ends `limit` from now, or at the running command's deadline when that comes first.
    explicit Deadline(std::chrono::nanoseconds limit) : deadline_(Clock::now() + limit)
    {
        if (const std::optional<Clock::time_point> command = CommandDeadline::running()) {
            deadline_ = std::min(deadline_, *command);
        }
    }

    Standard_Boolean UserBreak() override { return passed(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
    void Reset() override {}

    /// True once the steady clock reads strictly later than the deadline, or the thread's poll
    /// abandoned the work. Each call is a poll of the thread's `KernelPoll`.
    bool passed() const
    {
        if (KernelPoll* poll = KernelPoll::onThisThread(); poll != nullptr && poll->poll()) {
            abandoned_ = true;
            CommandDeadline::noteAbandoned();
        }
        return abandoned_ || Clock::now() > deadline_;
    }

    /// `passed` for the thread that waits while a worker thread does the kernel work under this
    /// deadline: its poll is asked through `KernelPoll::pollWhileWaiting`.
    bool passedWhileWaiting() const
    {
        if (KernelPoll* poll = KernelPoll::onThisThread(); poll != nullptr && poll->pollWhileWaiting()) {
            abandoned_ = true;
            CommandDeadline::noteAbandoned();
        }
        return abandoned_ || Clock::now() > deadline_;
    }

    /// When the deadline passes, by the steady clock.
    Clock::time_point end() const { return deadline_; }

    /// Stops the work under this deadline at its next poll, as a poll that abandons it does.
    void abandon() { abandoned_ = true; }

    /// Whether the work was abandoned, by `abandon` or by the thread's poll.
    bool abandoned() const { return abandoned_; }

private:
    Clock::time_point deadline_;
    mutable std::atomic<bool> abandoned_{false};  // the kernel may poll from several threads at once
};

/// Runs a kernel algorithm's Build under the deadline (the kernel polls it); true when the
/// deadline had not passed by the time Build returned.
template <class Algorithm>
bool buildBefore(Algorithm& algorithm, Deadline& deadline)
{
    algorithm.Build(deadline.Start());
    return !deadline.passed();
}

}  // namespace cad::geometry
