// The thread's toolpath time limit.
#include "core/cam/evaluation_clock.h"

#include <algorithm>

namespace cad::cam {
namespace {

thread_local const geometry::Deadline* current = nullptr;

}  // namespace

EvaluationTimeLimit::EvaluationTimeLimit(std::chrono::nanoseconds limit) : previous_(current)
{
    if (previous_ != nullptr) {
        limit = std::min(limit, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    previous_->end() - geometry::Deadline::Clock::now()));
    }
    deadline_ = new geometry::Deadline(limit);
    current = deadline_.get();
}

EvaluationTimeLimit::~EvaluationTimeLimit()
{
    current = previous_;
}

bool evaluationTimeIsUp()
{
    return current != nullptr && current->passed();
}

}  // namespace cad::cam
