// The worker thread of a form card's preview: the part of a preview that needs nothing of the
// document runs there, over the copies it holds, while the window goes on; a newer preview
// supersedes the one computing, whose outcome is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QObject>
#include <QString>

#include <TopoDS_Shape.hxx>

namespace cad::ui {

/// What a preview's work answers: the shape to show (null: none) and the card's note about it.
struct PreviewOutcome {
    TopoDS_Shape shape;
    QString note;
    /// The note says why there is no preview; OK waits.
    bool error = false;
};

/// The part of a preview left for the worker thread. It may read only what it holds (never the
/// document or a widget); it runs under the command's time limit and the kernel guard, and its
/// loops' looks at the clock stop it once it is superseded.
using PreviewWork = std::function<PreviewOutcome()>;

/// Runs one preview's work at a time on a thread of its own. Starting another while one computes
/// asks that one to stop at its next look at the clock and starts the new one once it has ended, so
/// a burst of changes keeps at most one thread busy and the last change's work runs last. Outcomes
/// come back on the GUI thread, through the event loop. Made and used on the GUI thread.
class PreviewWorker : public QObject {
public:
    /// `deliver` receives the outcome of each work that was neither superseded nor abandoned, with
    /// the number `start` gave it.
    explicit PreviewWorker(std::function<void(std::uint64_t, PreviewOutcome)> deliver,
                           QObject* parent = nullptr);
    /// Abandons the work and waits for its thread.
    ~PreviewWorker() override;
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    /// Starts `work` (at once, or when the superseded one has ended); its number.
    std::uint64_t start(PreviewWork work);
    /// Drops the work computing and the one waiting: the first stops at its next look at the clock,
    /// neither delivers.
    void abandon();
    /// Whether a work's outcome is still to come.
    bool busy() const { return awaited_ != 0; }
    /// Abandons and waits for the thread; what a closing window does.
    void stop();

private:
    struct Control {
        std::atomic<bool> stop{false};
    };
    struct Job {
        std::uint64_t number = 0;
        PreviewWork work;
    };

    void launch(Job job);
    /// On the GUI thread, after the thread of job `number` has ended its work.
    void ended(std::uint64_t number, std::optional<PreviewOutcome> outcome);
    void join();

    std::function<void(std::uint64_t, PreviewOutcome)> deliver_;
    std::thread thread_;
    std::shared_ptr<Control> control_;
    /// The number of the work the thread runs; 0 when it runs none.
    std::uint64_t running_ = 0;
    std::optional<Job> waiting_;
    /// The number of the work whose outcome is awaited; 0 when none is.
    std::uint64_t awaited_ = 0;
    std::uint64_t lastNumber_ = 0;
};

}  // namespace cad::ui
