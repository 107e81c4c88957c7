// The kernel guard: the kernel's own signal-to-exception mechanism (its signal handlers and an
// error handler on the guard's frame) reached only from inside a guard, and the texts of kernel
// exceptions.
//
// The kernel library is built to turn signals into exceptions by a long jump to the nearest
// error handler; that handler is set up here and nowhere else.
#ifndef OCC_CONVERT_SIGNALS
#define OCC_CONVERT_SIGNALS
#endif
#include "core/base/kernel_error.h"

#include <signal.h>

#include <array>
#include <cstring>
#include <mutex>

#include <BRepAlgoAPI_Algo.hxx>
#include <Message_Report.hxx>
#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <Standard_Type.hxx>

#include "core/base/text_utils.h"

namespace cad::geometry {
namespace {

/// The signals a fault inside a kernel algorithm raises.
constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

/// How deep the calling thread is inside guards; read by the signal handler.
thread_local int tGuardDepth = 0;

/// Per fault signal: the kernel's handler, and the handler that was there before (the crash
/// report, or the default).
struct sigaction gKernelActions[NSIG];
struct sigaction gPreviousActions[NSIG];

/// A stack for the handler of the thread that installed it, so that a kernel recursion that
/// ran out of stack still reaches the guard.
alignas(16) char gSignalStack[1 << 16];

void callAction(const struct sigaction& action, int signal, siginfo_t* info, void* context)
{
    if ((action.sa_flags & SA_SIGINFO) != 0) {
        if (action.sa_sigaction != nullptr) action.sa_sigaction(signal, info, context);
        return;
    }
    if (action.sa_handler == SIG_IGN) return;
    if (action.sa_handler == SIG_DFL) {
        // The default action ends the process, as it would have without this handler.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    action.sa_handler(signal);
}

/// Inside a guard the kernel's handler turns the signal into an exception thrown from the
/// guard's frame; anywhere else the signal goes where it went before.
void routeSignal(int signal, siginfo_t* info, void* context)
{
    if (signal <= 0 || signal >= NSIG) return;
    callAction(tGuardDepth > 0 ? gKernelActions[signal] : gPreviousActions[signal], signal, info, context);
}

struct GuardDepth {
    GuardDepth() { ++tGuardDepth; }
    ~GuardDepth() { --tGuardDepth; }
    GuardDepth(const GuardDepth&) = delete;
    GuardDepth& operator=(const GuardDepth&) = delete;
};

void installOnce()
{
    // The kernel sets handlers for more signals than faults (interrupts, hang-ups): every one goes
    // back to what it was, and only the fault signals are routed.
    static struct sigaction before[NSIG];
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, nullptr, &before[signal]);
    OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
    for (const int signal : kFaultSignals) {
        ::sigaction(signal, nullptr, &gKernelActions[signal]);
        gPreviousActions[signal] = before[signal];
    }
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP) ::sigaction(signal, &before[signal], nullptr);
    }
    stack_t stack{};
    stack.ss_sp = gSignalStack;
    stack.ss_size = sizeof gSignalStack;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);
    struct sigaction route {};
    route.sa_sigaction = routeSignal;
    sigemptyset(&route.sa_mask);
    route.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (const int signal : kFaultSignals) ::sigaction(signal, &route, nullptr);
}

}  // namespace

void installKernelSignals()
{
    static std::once_flag once;
    std::call_once(once, installOnce);
}

bool insideKernelGuard()
{
    return tGuardDepth > 0;
}

namespace detail {

std::optional<std::string> runKernelWork(KernelWork work)
{
    installKernelSignals();
    const GuardDepth depth;
    try {
        OCC_CATCH_SIGNALS
        work.call(work.object);
        return std::nullopt;
    } catch (const Standard_Failure& failure) {
        return kernelText(failure);
    } catch (const std::exception& failure) {
        return kernelText(failure);
    }
}

}  // namespace detail

std::string kernelText(const Standard_Failure& failure)
{
    const Handle(Standard_Type) type = failure.DynamicType();
    if (failure.IsKind(STANDARD_TYPE(OSD_Signal)) && !type.IsNull()) {
        // The kernel's own text holds an address, which differs from run to run.
        std::string name = type->Name();
        if (name.starts_with("OSD_")) name.erase(0, 4);
        return "the geometry kernel crashed inside (" + text::toValidUtf8(name) + ")";
    }
    const char* text = failure.GetMessageString();
    if (text != nullptr && *text != '\0') {
        return text::toValidUtf8(text);
    }
    return type.IsNull() ? std::string("unknown error") : text::toValidUtf8(type->Name());
}

std::string kernelText(const std::exception& failure)
{
    const char* text = failure.what();
    if (text == nullptr || *text == '\0') {
        return "unknown error";
    }
    return text::toValidUtf8(text);
}

bool algorithmFailed(const BRepAlgoAPI_Algo& algorithm)
{
    if (!algorithm.IsDone()) return true;
    const Handle(Message_Report)& report = algorithm.GetReport();
    return !report.IsNull() && report->GetAlerts(Message_Fail).Extent() > 0;
}

}  // namespace cad::geometry
