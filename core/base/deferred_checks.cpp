// The worker of deferred checks: one thread per scope, started by the first overlap that has
// checks to run, running them in the order they were held.
#include "core/base/deferred_checks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "core/base/kernel_error.h"

namespace cad {
namespace {

thread_local DeferredChecks* tInnermost = nullptr;
/// Every scope open on the thread, suspended ones too, innermost last.
thread_local std::vector<DeferredChecks*> tOpen;

/// Runs one check inside the kernel guard, as the thread that held it would have run it: the
/// kernel's exceptions and signals, and standard exceptions, are a failure.
bool passes(const std::function<bool()>& check)
{
    try {
        return geometry::withKernelGuard([&] { return check(); }, [](const std::string&) { return false; });
    } catch (...) {
        return false;
    }
}

}  // namespace

struct DeferredChecks::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<bool()>> queued;
    /// Checks queued or running.
    int pending = 0;
    /// Checks that passed, all before any that failed.
    std::size_t passed = 0;
    bool failed = false;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || !queued.empty(); });
            if (queued.empty()) return;
            std::function<bool()> check = std::move(queued.front());
            queued.pop_front();
            const bool skip = failed || stopping;
            lock.unlock();
            const bool ok = !skip && passes(check);
            check = nullptr;  // what the check holds is let go of here
            lock.lock();
            if (ok) {
                ++passed;
            } else if (!skip) {
                failed = true;
            }
            --pending;
            changed.notify_all();
        }
    }

    void add(std::function<bool()> check)
    {
        {
            const std::lock_guard lock(mutex);
            ++pending;
            queued.push_back(std::move(check));
        }
        if (!thread.joinable()) thread = std::thread([this] { run(); });
        changed.notify_all();
    }

    /// Waits until no check is queued or running; whether one failed.
    bool wait()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return pending == 0; });
        return failed;
    }

    std::size_t passedSoFar()
    {
        const std::lock_guard lock(mutex);
        return passed;
    }

    ~Worker()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        if (thread.joinable()) thread.join();
    }
};

DeferredChecks::DeferredChecks(Redo redo)
    : redo_(redo), worker_(std::make_unique<Worker>()), outer_(tInnermost)
{
    // The guard's set-up gives the thread that makes it first its stack for signals: that is to
    // be this thread, not a worker that ends with its scope.
    geometry::installKernelSignals();
    tInnermost = this;
    tOpen.push_back(this);
}

DeferredChecks::~DeferredChecks()
{
    worker_.reset();
    tInnermost = outer_;
    tOpen.pop_back();
}

DeferredChecks* DeferredChecks::innermost()
{
    return tInnermost;
}

void DeferredChecks::hold(std::function<bool()> check)
{
    ++heldSoFar_;
    if (!failed_) held_.push_back(std::move(check));
}

std::size_t DeferredChecks::passedSoFar() const
{
    return worker_->passedSoFar() + passedHere_;
}

void DeferredChecks::settle()
{
    if (worker_->wait()) failed_ = true;
}

bool DeferredChecks::failed()
{
    settle();
    return failed_;
}

bool DeferredChecks::finish()
{
    settle();
    std::vector<std::function<bool()>> held = std::move(held_);
    held_.clear();
    for (const std::function<bool()>& check : held) {
        if (failed_) break;
        if (passes(check)) {
            ++passedHere_;
        } else {
            failed_ = true;
        }
    }
    return !failed_;
}

void DeferredChecks::waitForRunningChecks()
{
    for (DeferredChecks* scope : tOpen) scope->settle();
}

DeferredChecks::Overlap::Overlap() : scope_(tInnermost)
{
    if (scope_ == nullptr) return;
    // A window left without its destructor (a signal the kernel guard caught jumps past it) may
    // still have checks running: they end before new ones start.
    scope_->settle();
    std::vector<std::function<bool()>> held = std::move(scope_->held_);
    scope_->held_.clear();
    if (scope_->failed_) return;
    for (std::function<bool()>& check : held) scope_->worker_->add(std::move(check));
}

DeferredChecks::Overlap::~Overlap()
{
    if (scope_ != nullptr) scope_->settle();
}

DeferredChecks::Suspend::Suspend() : suspended_(tInnermost)
{
    DeferredChecks* kept = tInnermost;
    while (kept != nullptr && kept->redo_ != Redo::Everything) kept = kept->outer_;
    tInnermost = kept;
}

DeferredChecks::Suspend::~Suspend()
{
    tInnermost = suspended_;
}

}  // namespace cad
