// How the exchange steps call the geometry kernel's translators: inside the kernel guard, which
// turns the kernel's exceptions and signals into the step's message, with its messages in the log.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "core/base/kernel_error.h"
#include "core/base/result.h"

namespace cad {

/// Readies the kernel's translators, once per process (later calls do nothing): their own
/// messages go to the log (alarms and failures as warnings, progress and statistics as debug lines),
/// never to standard output, which carries the MCP replies of a console server. The STEP
/// translator's own set-up is done by its module (step_translation.h).
void prepareKernelTranslators();

/// "(more than 30 s)" for a limit of 30 s: how the time-limit messages name the limit (whole
/// seconds, rounded up).
std::string limitText(std::chrono::nanoseconds limit);

/// The result of `call()` under the kernel guard, or `failure` when the kernel (or the standard
/// library) throws or the kernel raises a signal; the translators are readied first.
template <class T, class Call>
Result<T> callTranslator(const std::string& failure, Call&& call)
{
    prepareKernelTranslators();
    return geometry::withKernelGuard([&]() -> Result<T> { return std::forward<Call>(call)(); },
                                     [&](const std::string&) -> Result<T> { return Error{failure}; });
}

}  // namespace cad
