// How the exchange steps call the geometry kernel's translators: inside one guard that turns the
// kernel's exceptions into the step's message, with its messages kept off standard output.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "core/document/result.h"
#include "core/features/kernel_error.h"

namespace cad {

/// Readies the kernel's translators, once per process (later calls do nothing): their own
/// messages (progress and statistics) go to standard error, alarms and failures only, since
/// standard output carries the MCP replies of a console server; and their one-time set-up is done.
/// In builds with LeakSanitizer that set-up runs with leak detection off: the kernel keeps those
/// allocations for the life of the process where the detector cannot see them.
void prepareKernelTranslators();

/// "(more than 30 s)" for a limit of 30 s: how the time-limit messages name the limit (whole
/// seconds, rounded up).
std::string limitText(std::chrono::nanoseconds limit);

/// The result of `call()`, or `failure` when the kernel (or the standard library) throws; the
/// translators are readied first.
template <class T, class Call>
Result<T> callTranslator(const std::string& failure, Call&& call)
{
    prepareKernelTranslators();
    try {
        return std::forward<Call>(call)();
    } catch (const Standard_Failure&) {
        return Error{failure};
    } catch (const std::exception&) {
        return Error{failure};
    }
}

}  // namespace cad
