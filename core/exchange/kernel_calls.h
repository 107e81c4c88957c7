// How the exchange steps call the geometry kernel's translators: inside one guard that turns the
// kernel's exceptions into the step's message, with its messages kept off standard output.
#pragma once

#include <chrono>
#include <string>
#include <utility>

#include "core/document/result.h"
#include "core/features/kernel_error.h"

namespace cad {

/// Sends the kernel's own messages (its translators report progress and statistics) to standard
/// error, alarms and failures only: standard output carries the MCP replies of a console server.
/// Done once per process; later calls do nothing.
void keepKernelMessagesOffStandardOutput();

/// "(more than 30 s)" for a limit of 30 s: how the time-limit messages name the limit (whole
/// seconds, rounded up).
std::string limitText(std::chrono::nanoseconds limit);

/// The result of `call()`, or `failure` when the kernel (or the standard library) throws; the
/// kernel's messages are kept off standard output first.
template <class T, class Call>
Result<T> callTranslator(const std::string& failure, Call&& call)
{
    keepKernelMessagesOffStandardOutput();
    try {
        return std::forward<Call>(call)();
    } catch (const Standard_Failure&) {
        return Error{failure};
    } catch (const std::exception&) {
        return Error{failure};
    }
}

}  // namespace cad
