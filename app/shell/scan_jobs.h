// Heavy scan changes on worker threads: the job a worker computes, the worker's body, and the
// window's keeper of its workers, which asks them to stop at the checks their loops make and
// waits for them before the window closes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include <QPointer>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/scan/scan_object.h"

namespace cad::ui {

class MainWindow;

/// What the window and a worker share of one job.
struct ScanJobControl {
    /// Set by the window: the worker gives up at its next check and nothing is recorded.
    std::atomic<bool> stop{false};
    /// Set by the worker as its last step: its thread can be joined without waiting.
    std::atomic<bool> ended{false};
};

/// The scan work a job computes: `runScanChange` unless a test puts another in its place.
using ScanCompute = std::function<Result<ScanState>(const CommandRecord& record, ScanState start,
                                                    const std::string& label, std::string& message)>;

/// The block a worker thread runs over: copies of the record and of the completion step, and the
/// scan's state by shared reference (no mesh is copied).
struct ScanJob {
    /// Null once the window is gone.
    QPointer<MainWindow> window;
    CommandRecord record;
    /// The scan's state when the job started.
    ScanState state;
    /// The scan's label, else its name: how messages name it.
    std::string scanName;
    /// Called on the GUI thread with the command's result once the command has run; may be empty.
    std::function<void(const CommandResult&)> onDone;
    /// The command's time limit, which the work shares.
    std::chrono::nanoseconds limit{};
    std::shared_ptr<ScanJobControl> control;
    ScanCompute compute;
};

/// The body of a worker thread: computes the change under the command's time limit and the
/// kernel guard (a throw becomes a failed result), stores it for the command unless the window
/// asked the job to stop, and queues the window's finish on the GUI thread.
void scanCommandWorker(ScanJob job);

/// The worker threads of one window.
class ScanWorkers {
public:
    ScanWorkers();
    /// Stops and joins every worker.
    ~ScanWorkers();
    ScanWorkers(const ScanWorkers&) = delete;
    ScanWorkers& operator=(const ScanWorkers&) = delete;

    /// Starts a thread running `scanCommandWorker` on the job (its control and compute are filled
    /// here); the reason when no thread could be started.
    Result<void> start(ScanJob job);
    /// Joins the workers that have ended.
    void reap();
    /// Asks every worker to stop and waits for all of them.
    void stopAll();
    /// Workers started and not yet joined.
    std::size_t count() const { return workers_.size(); }

    /// What the jobs compute; `runScanChange` at first.
    ScanCompute compute;
    /// Makes the thread; replaced by tests to show a start that fails.
    std::function<std::thread(std::function<void()>)> makeThread;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<ScanJobControl> control;
    };
    std::list<Worker> workers_;
};

}  // namespace cad::ui
