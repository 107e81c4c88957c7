// Checks a thread may take later: while a scope is open, a check handed to it waits until the
// thread next runs work that only reads what the check reads, and then runs on a worker beside it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace cad {

/// While one is open on a thread, the checks held by it (`hold`) do not run at once. Each runs on
/// the scope's worker thread during the next stretch of work the thread marks with an `Overlap`,
/// work that writes nothing the check reads, or when the scope finishes. The work between a held
/// check and its verdict goes on as if the check had passed: whoever opens a scope redoes that
/// work without one when `finish` answers false. Scopes nest; the innermost holds the checks.
class DeferredChecks {
public:
    /// What the owner of a scope does again when one of its checks fails.
    enum class Redo {
        /// Only its own run. Work nested in that run that the run's redo would not come back to
        /// (another body built on the way) opens a `Suspend` and makes its checks at once.
        OwnRun,
        /// Everything done while the scope is open (a document built from a file is built again):
        /// a `Suspend` leaves it in place, so nested work hands its checks to it too.
        Everything,
    };

    explicit DeferredChecks(Redo redo = Redo::OwnRun);
    /// Waits for the worker; checks still held are dropped unrun.
    ~DeferredChecks();
    DeferredChecks(const DeferredChecks&) = delete;
    DeferredChecks& operator=(const DeferredChecks&) = delete;

    /// The innermost scope open on the calling thread, or null.
    static DeferredChecks* innermost();

    Redo redo() const { return redo_; }

    /// Keeps `check` (true: passed) for the next overlap. A kernel exception or signal, or a
    /// standard exception, inside it counts as a failure, which the redo then meets at once.
    /// Once a check has failed, later ones are dropped: the work is done again anyway.
    void hold(std::function<bool()> check);

    /// How many checks were handed to the scope so far, those dropped after a failure too.
    std::size_t heldSoFar() const { return heldSoFar_; }

    /// How many of the checks, counted in the order they were held, are known to have passed;
    /// the work done before the first of the others would come out the same in a redo.
    std::size_t passedSoFar() const;

    /// Whether a check has failed so far. Waits for the checks running now.
    bool failed();

    /// Runs the checks still held on the calling thread, waits for the worker and answers
    /// whether every check passed.
    bool finish();

    /// Waits until no check of a scope open on the calling thread runs. For a thread about to
    /// run work in the middle of an overlap that may write shapes (the window's event loop
    /// turning during a kernel poll); checks start again only with the next overlap.
    static void waitForRunningChecks();

    /// While one lives, the checks held by the calling thread's innermost scope run on its
    /// worker; the destructor waits for them. Without a scope it does nothing.
    class Overlap {
    public:
        Overlap();
        ~Overlap();
        Overlap(const Overlap&) = delete;
        Overlap& operator=(const Overlap&) = delete;

    private:
        DeferredChecks* scope_;
    };

    /// While one lives, the innermost scope on the calling thread is the nearest one that redoes
    /// everything, or none: checks made meanwhile go to that one or run at once.
    class Suspend {
    public:
        Suspend();
        ~Suspend();
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

    private:
        DeferredChecks* suspended_;
    };

    struct Worker;

private:
    /// Waits until the worker runs no check; records a failure among them.
    void settle();

    Redo redo_;
    std::unique_ptr<Worker> worker_;
    std::vector<std::function<bool()>> held_;
    std::size_t heldSoFar_ = 0;
    /// Checks held and run here at `finish` that passed.
    std::size_t passedHere_ = 0;
    bool failed_ = false;
    DeferredChecks* outer_ = nullptr;
};

}  // namespace cad
