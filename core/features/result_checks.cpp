// Checks of boolean results at once, or deferred to a worker thread that checks copies of the
// results while the build that made them goes on.
#include "core/features/result_checks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_Copy.hxx>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"

namespace cad::geometry {
namespace {

thread_local DeferredResultChecks* tOpenScope = nullptr;

/// How many copies may wait for their check at once.
constexpr std::size_t kMostWaiting = 8;

/// A copy that shares nothing with the shape, not even its curves and surfaces, so that the
/// build may go on changing the original (a boolean widens tolerances of its arguments in place)
/// while the copy is checked; null when the kernel cannot copy it.
TopoDS_Shape independentCopy(const TopoDS_Shape& shape)
{
    return withKernelGuard(
        [&] {
            BRepBuilderAPI_Copy copier(shape, Standard_True, Standard_False);
            return copier.IsDone() ? copier.Shape() : TopoDS_Shape();
        },
        [](const std::string&) { return TopoDS_Shape(); });
}

}  // namespace

/// The queue of copies waiting for their check and the thread that checks them in turn.
struct DeferredResultChecks::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    /// A copy waiting with the faces to check in it and the end of the step that made it.
    struct Waiting {
        TopoDS_Shape shape;
        std::vector<FaceToCheck> faces;
        Deadline::Clock::time_point end;
    };
    std::deque<Waiting> waiting;
    /// Whether a check is running on the thread now.
    bool checking = false;
    bool failed = false;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (waiting.empty()) return;
            Waiting next = std::move(waiting.front());
            waiting.pop_front();
            if (failed || stopping) continue;
            checking = true;
            lock.unlock();
            const Handle(Deadline) deadline = new Deadline(next.end - Deadline::Clock::now());
            const bool valid = checkValidity(next.shape, *deadline, next.faces) == Validity::Valid;
            next.shape.Nullify();
            lock.lock();
            checking = false;
            if (!valid) failed = true;
            changed.notify_all();
        }
    }

    void add(TopoDS_Shape shape, std::vector<FaceToCheck> faces, Deadline::Clock::time_point end)
    {
        {
            // A build that outruns its checks waits rather than holding ever more copies.
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return failed || waiting.size() < kMostWaiting; });
            waiting.push_back({std::move(shape), std::move(faces), end});
        }
        if (!thread.joinable()) thread = std::thread([this] { run(); });
        changed.notify_all();
    }

    bool hasFailed()
    {
        const std::lock_guard lock(mutex);
        return failed;
    }

    bool waitForAll()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return failed || (waiting.empty() && !checking); });
        return !failed;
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

DeferredResultChecks::DeferredResultChecks() : worker_(std::make_unique<Worker>()), outer_(tOpenScope)
{
    tOpenScope = this;
}

DeferredResultChecks::~DeferredResultChecks()
{
    tOpenScope = outer_;
}

bool DeferredResultChecks::allPassed()
{
    return worker_->waitForAll();
}

Validity checkResult(const TopoDS_Shape& shape, const Deadline& deadline, const TopoDS_Shape& checkedBefore)
{
    if (shape.IsNull()) return checkValidity(shape, deadline);
    DeferredResultChecks* scope = tOpenScope;
    // After a failed check the build is done again at once, so its later results need none.
    if (scope != nullptr && scope->worker_->hasFailed()) return Validity::Valid;
    if (DeferredChecks* later = DeferredChecks::innermost(); scope == nullptr && later != nullptr) {
        // Checked beside the next boolean, which only reads the two shapes, like the check.
        later->hold([shape, checkedBefore, end = deadline.end()] {
            const Handle(Deadline) left = new Deadline(end - Deadline::Clock::now());
            const std::optional<std::vector<FaceToCheck>> faces =
                withKernelGuard([&] { return std::optional(changedFaces(shape, checkedBefore)); },
                                [](const std::string&) { return std::optional<std::vector<FaceToCheck>>(); });
            return faces && checkValidity(shape, *left, *faces) == Validity::Valid;
        });
        return Validity::Valid;
    }
    std::optional<std::vector<FaceToCheck>> listed = withKernelGuard(
        [&] { return std::optional(changedFaces(shape, checkedBefore)); },
        [](const std::string&) { return std::optional<std::vector<FaceToCheck>>(); });
    if (!listed) return Validity::Invalid;  // kernel faults count as invalid, as in the check
    std::vector<FaceToCheck> faces = std::move(*listed);
    if (scope == nullptr) return checkValidity(shape, deadline, faces);
    // The copy holds the same faces in the same order as the shape, and the same wires in each.
    TopoDS_Shape copy = independentCopy(shape);
    if (copy.IsNull()) return checkValidity(shape, deadline, faces);
    scope->worker_->add(std::move(copy), std::move(faces), deadline.end());
    return Validity::Valid;
}

}  // namespace cad::geometry
