// The time limit of toolpath evaluation: while a limit is set on this thread, the generators'
// long loops ask whether it has passed and give up with one message. The limit is a kernel
// deadline: it ends no later than the running command's, and each question is a poll of the
// thread's kernel poll, so a window keeps painting while toolpaths are computed.
#pragma once

#include <chrono>

#include "core/features/deadline.h"

namespace cad::cam {

/// The message of a toolpath abandoned at the time limit.
inline constexpr const char* kToolpathTooLong =
    "The toolpath took too long to compute (more than 30 s): use a bigger stepover or stepdown, or pick "
    "less.";

/// Sets the time limit of this thread's toolpath evaluation while it lives: `limit` from now, or
/// sooner when an outer limit or the running command's deadline ends first. Restores the previous
/// limit on destruction.
class EvaluationTimeLimit {
public:
    explicit EvaluationTimeLimit(std::chrono::nanoseconds limit);
    ~EvaluationTimeLimit();
    EvaluationTimeLimit(const EvaluationTimeLimit&) = delete;
    EvaluationTimeLimit& operator=(const EvaluationTimeLimit&) = delete;

private:
    Handle(geometry::Deadline) deadline_;
    const geometry::Deadline* previous_;
};

/// True once this thread's time limit has passed, or its kernel poll abandoned the work; false
/// when no limit is set.
bool evaluationTimeIsUp();

}  // namespace cad::cam
