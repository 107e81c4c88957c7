// The one guard around geometry-kernel calls: the kernel's exceptions, and the signals it raises
// (a memory fault inside an algorithm), become the text of a message instead of ending the
// process. Also the text of kernel exceptions and the failure test of the kernel's algorithms.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <Standard_Failure.hxx>

#include "core/base/result.h"

class BRepAlgoAPI_Algo;

namespace cad::geometry {

/// The exception's own message as valid UTF-8; its type name when the message is empty. A signal
/// the kernel turned into an exception gives a fixed text naming the signal.
std::string kernelText(const Standard_Failure& failure);
/// what() as valid UTF-8; "unknown error" when it is empty.
std::string kernelText(const std::exception& failure);

/// Whether a kernel algorithm did not finish or reported an alert of the Fail gravity (warnings
/// do not count).
bool algorithmFailed(const BRepAlgoAPI_Algo& algorithm);

/// Sets up, once per process, what the guard needs: the kernel's signal handlers, reached only
/// while the signalling thread runs inside a guard (a fault anywhere else goes to the handler
/// that was there before, the crash report or the default). The first guard calls it; programs
/// call it at start-up, before any thread of theirs starts.
void installKernelSignals();

/// Whether the calling thread runs inside the kernel guard now.
bool insideKernelGuard();

namespace detail {

/// A call by reference, without allocating: the work the guard runs.
struct KernelWork {
    void (*call)(void*) = nullptr;
    void* object = nullptr;
};

/// Runs the work with the kernel's signals turned into its exceptions; nothing when it returned,
/// else the text (kernelText) of the kernel or standard exception that ended it.
std::optional<std::string> runKernelWork(KernelWork work);

template <class Call>
void callWork(void* object)
{
    (*static_cast<Call*>(object))();
}

}  // namespace detail

/// The guard every kernel call goes through: the value of `work()`, or, when the kernel threw or
/// raised a signal inside it (or a standard exception escaped it), the value of
/// `onFailure(text)`. For work without a value, `onFailure` is called for its effect.
template <class Work, class OnFailure>
auto withKernelGuard(Work&& work, OnFailure&& onFailure) -> std::invoke_result_t<Work&>
{
    using Value = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Value>) {
        auto call = [&work] { work(); };
        if (std::optional<std::string> failure =
                detail::runKernelWork({&detail::callWork<decltype(call)>, &call})) {
            std::forward<OnFailure>(onFailure)(*failure);
        }
    } else {
        std::optional<Value> value;
        auto call = [&work, &value] { value.emplace(work()); };
        if (std::optional<std::string> failure =
                detail::runKernelWork({&detail::callWork<decltype(call)>, &call})) {
            return std::forward<OnFailure>(onFailure)(*failure);
        }
        return std::move(*value);
    }
}

/// The result of `build()`, or `leadIn` followed by the text of what the kernel guard caught:
/// the guard every builder puts around its kernel calls.
template <class T, class Build>
Result<T> guardKernel(const char* leadIn, Build&& build)
{
    return withKernelGuard([&build]() -> Result<T> { return std::forward<Build>(build)(); },
                           [leadIn](const std::string& text) -> Result<T> { return Error{leadIn + text}; });
}

}  // namespace cad::geometry
