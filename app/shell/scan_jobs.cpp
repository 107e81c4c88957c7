// The worker threads of heavy scan changes and the window's keeper of them.
#include "app/shell/scan_jobs.h"

#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/shell/main_window.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/features/deadline.h"
#include "core/scan/scan_change_command.h"

namespace cad::ui {
namespace {

/// The worker's answer to the polls of its loops and of the kernel: whether the window asked it
/// to stop.
class StopPoll : public geometry::KernelPoll {
public:
    explicit StopPoll(const ScanJobControl& control) : control_(control) {}
    bool poll() override { return control_.stop.load(std::memory_order_relaxed); }

private:
    const ScanJobControl& control_;
};

}  // namespace

void scanCommandWorker(ScanJob job)
{
    StopPoll stop(*job.control);
    geometry::KernelPoll::onThisThread() = &stop;
    std::string message;
    Result<ScanState> result = [&]() -> Result<ScanState> {
        const geometry::CommandDeadline limit(job.limit);
        return geometry::withKernelGuard(
            [&]() -> Result<ScanState> { return job.compute(job.record, job.state, job.scanName, message); },
            [&](const std::string& text) -> Result<ScanState> {
                return Error{text::excerpt(job.record.name) + " failed: " + text};
            });
    }();
    geometry::KernelPoll::onThisThread() = nullptr;
    if (!job.control->stop.load()) {
        rememberScanChange(job.record, job.state, std::move(result), std::move(message));
    }
    // The scan's meshes are let go here, on the worker, before the finish can run.
    job.state = ScanState();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [window = job.window, record = std::move(job.record), onDone = std::move(job.onDone),
         control = job.control] { MainWindow::finishScanCommand(window, record, onDone, *control); },
        Qt::QueuedConnection);
    job.control->ended.store(true);
}

ScanWorkers::ScanWorkers()
    : compute([](const CommandRecord& record, ScanState start, const std::string& label,
                 std::string& message) { return runScanChange(record, std::move(start), label, message); }),
      makeThread([](std::function<void()> body) { return std::thread(std::move(body)); })
{
}

ScanWorkers::~ScanWorkers()
{
    stopAll();
}

Result<void> ScanWorkers::start(ScanJob job)
{
    reap();
    auto control = std::make_shared<ScanJobControl>();
    job.control = control;
    job.compute = compute;
    try {
        std::thread thread =
            makeThread([job = std::move(job)]() mutable { scanCommandWorker(std::move(job)); });
        workers_.push_back({std::move(thread), std::move(control)});
    } catch (const std::system_error& failure) {
        return Error{geometry::kernelText(failure)};
    }
    return {};
}

void ScanWorkers::reap()
{
    for (auto worker = workers_.begin(); worker != workers_.end();) {
        if (worker->control->ended.load()) {
            if (worker->thread.joinable()) {
                worker->thread.join();
            }
            worker = workers_.erase(worker);
        } else {
            ++worker;
        }
    }
}

void ScanWorkers::stopAll()
{
    for (Worker& worker : workers_) {
        worker.control->stop.store(true);
    }
    for (Worker& worker : workers_) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
    workers_.clear();
}

}  // namespace cad::ui
