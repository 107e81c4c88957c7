// The thread's toolpath time limit.
#include "core/cam/evaluation_clock.h"

namespace cad::cam {
namespace {

thread_local std::optional<std::chrono::steady_clock::time_point> deadline;

}  // namespace

EvaluationTimeLimit::EvaluationTimeLimit(std::chrono::nanoseconds limit) : previous_(deadline)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    if (!deadline || end < *deadline) {
        deadline = end;
    }
}

EvaluationTimeLimit::~EvaluationTimeLimit()
{
    deadline = previous_;
}

bool evaluationTimeIsUp()
{
    return deadline && std::chrono::steady_clock::now() > *deadline;
}

}  // namespace cad::cam
