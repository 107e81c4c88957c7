// The time limit of toolpath evaluation: while a limit is set on this thread, the generators'
// long loops ask whether it has passed and give up with one message.
#pragma once

#include <chrono>
#include <optional>

namespace cad::cam {

/// The message of a toolpath abandoned at the time limit.
inline constexpr const char* kToolpathTooLong =
    "The toolpath took too long to compute (more than 30 s): use a bigger stepover or stepdown, or pick "
    "less.";

/// Sets the time limit of this thread's toolpath evaluation while it lives; an outer limit that
/// ends sooner stays in force. Restores the previous limit on destruction.
class EvaluationTimeLimit {
public:
    explicit EvaluationTimeLimit(std::chrono::nanoseconds limit);
    ~EvaluationTimeLimit();
    EvaluationTimeLimit(const EvaluationTimeLimit&) = delete;
    EvaluationTimeLimit& operator=(const EvaluationTimeLimit&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> previous_;
};

/// True once this thread's time limit has passed; false when none is set.
bool evaluationTimeIsUp();

}  // namespace cad::cam
