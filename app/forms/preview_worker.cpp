// The preview's worker thread: one work at a time, a superseded one stopped at its next look at the
// clock, outcomes handed back through the event loop.
#include "app/forms/preview_worker.h"

#include <string>
#include <system_error>
#include <utility>

#include <QMetaObject>
#include <QTimer>

#include "core/base/kernel_error.h"
#include "core/features/deadline.h"

namespace cad::ui {
namespace {

/// The worker's answer to the looks at the clock of its loops and of the kernel: whether its work
/// was superseded or abandoned.
class StopPoll : public geometry::KernelPoll {
public:
    explicit StopPoll(const std::atomic<bool>& stop) : stop_(stop) {}
    bool poll() override { return stop_.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& stop_;
};

}  // namespace

PreviewWorker::PreviewWorker(std::function<void(std::uint64_t, PreviewOutcome)> deliver, QObject* parent)
    : QObject(parent), deliver_(std::move(deliver))
{
    // The guard's set-up gives the thread that makes it first its stack for signals: that is to
    // be this thread, not a worker thread that ends after its preview.
    geometry::installKernelSignals();
}

PreviewWorker::~PreviewWorker()
{
    stop();
}

std::uint64_t PreviewWorker::start(PreviewWork work)
{
    Job job{++lastNumber_, std::move(work)};
    awaited_ = job.number;
    if (running_ != 0) {
        control_->stop.store(true);
        waiting_ = std::move(job);
        return awaited_;
    }
    launch(std::move(job));
    return awaited_;
}

void PreviewWorker::abandon()
{
    awaited_ = 0;
    waiting_.reset();
    if (running_ != 0) {
        control_->stop.store(true);
    }
}

void PreviewWorker::stop()
{
    abandon();
    join();
    // The end the thread posted finds no work running and does nothing.
    running_ = 0;
}

void PreviewWorker::join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

void PreviewWorker::launch(Job job)
{
    join();
    control_ = std::make_shared<Control>();
    running_ = job.number;
    const std::uint64_t number = job.number;
    try {
        thread_ = std::thread([this, control = control_, job = std::move(job)]() mutable {
            StopPoll poll(control->stop);
            geometry::KernelPoll::onThisThread() = &poll;
            std::optional<PreviewOutcome> outcome = geometry::withKernelGuard(
                [&] {
                    const geometry::CommandDeadline limit(geometry::kCommandKernelLimit);
                    return job.work();
                },
                [](const std::string& text) {
                    return PreviewOutcome{{}, QString::fromStdString(text), true};
                });
            geometry::KernelPoll::onThisThread() = nullptr;
            // The copies the work held are let go here, off the GUI thread.
            job.work = nullptr;
            if (control->stop.load()) {
                outcome.reset();
            }
            // The window waits for this thread before the worker goes, so `this` is still there.
            QMetaObject::invokeMethod(
                this,
                [this, number = job.number, outcome = std::move(outcome)]() mutable {
                    ended(number, std::move(outcome));
                },
                Qt::QueuedConnection);
        });
    } catch (const std::system_error& failure) {
        const QString text =
            tr("The preview couldn't be started: %1").arg(QString::fromLocal8Bit(failure.what()));
        QTimer::singleShot(0, this, [this, number, text] { ended(number, PreviewOutcome{{}, text, true}); });
    }
}

void PreviewWorker::ended(std::uint64_t number, std::optional<PreviewOutcome> outcome)
{
    if (number != running_) {
        return;
    }
    join();
    running_ = 0;
    if (waiting_) {
        Job next = std::move(*waiting_);
        waiting_.reset();
        launch(std::move(next));
    }
    if (outcome && number == awaited_) {
        awaited_ = 0;
        deliver_(number, std::move(*outcome));
    }
}

}  // namespace cad::ui
