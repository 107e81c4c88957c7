// The time limit of long kernel steps: a steady-clock deadline that the kernel's algorithms poll
// through their progress indicator, and that loops of our own test between steps.
#pragma once

#include <chrono>

#include <Message_ProgressIndicator.hxx>

namespace cad::geometry {

/// How long one long kernel step of a command may run before it is abandoned.
inline constexpr std::chrono::nanoseconds kKernelStepLimit = std::chrono::seconds(30);

/// Progress indicator the kernel polls: asks it to stop once the deadline has passed. Hand the
/// kernel `deadline->Start()`; loops of our own ask `passed()`.
class Deadline : public Message_ProgressIndicator {
public:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::chrono::nanoseconds limit) : deadline_(Clock::now() + limit) {}

    Standard_Boolean UserBreak() override { return passed(); }
    void Show(const Message_ProgressScope&, const Standard_Boolean) override {}
    void Reset() override {}

    /// True once the steady clock reads strictly later than the deadline.
    bool passed() const { return Clock::now() > deadline_; }

private:
    Clock::time_point deadline_;
};

}  // namespace cad::geometry
