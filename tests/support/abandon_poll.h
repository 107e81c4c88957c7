// A kernel poll for tests: it abandons a command's kernel work from a chosen poll on and counts
// every poll, so a test can stop the work at any step without waiting for a clock.
#pragma once

#include "core/features/deadline.h"

namespace cad::test {

/// Answers that the kernel work is to be abandoned from its nth poll on (every poll after it
/// too), counting the polls; installed on this thread while it lives.
class AbandonFrom : public geometry::KernelPoll {
public:
    explicit AbandonFrom(int from) : from_(from) { onThisThread() = this; }
    ~AbandonFrom() override { onThisThread() = nullptr; }
    AbandonFrom(const AbandonFrom&) = delete;
    AbandonFrom& operator=(const AbandonFrom&) = delete;

    bool poll() override { return ++polls >= from_; }

    int polls = 0;

private:
    int from_;
};

}  // namespace cad::test
