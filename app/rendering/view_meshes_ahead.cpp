// The worker that meshes a loaded document's bodies for the view before the window shows them.
#include "app/rendering/view_meshes_ahead.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/deadline.h"

namespace cad::ui {
namespace {

/// How often the waiting thread looks at its poll.
constexpr std::chrono::milliseconds kAheadWaitSlice{5};

/// The worker's answer to the kernel's polls: whether it was told to stop.
class StopOnRequest : public geometry::KernelPoll {
public:
    explicit StopOnRequest(const std::atomic<bool>& stop) : stop_(stop) { onThisThread() = this; }
    ~StopOnRequest() override { onThisThread() = nullptr; }
    StopOnRequest(const StopOnRequest&) = delete;
    StopOnRequest& operator=(const StopOnRequest&) = delete;

    bool poll() override { return stop_.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& stop_;
};

}  // namespace

ViewMeshesAhead::ViewMeshesAhead(const Document& document, const ViewMeshOptions& options)
{
    for (const auto& object : document.objects()) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            shapes_.push_back(displayableShape(body->shape().shape));
        }
    }
    made_.resize(shapes_.size());
    // The worker has no command of its own: it gets what is left of this thread's.
    ViewMeshOptions bounded = options;
    if (const auto end = geometry::CommandDeadline::running()) {
        bounded.limit = std::min(
            bounded.limit,
            std::max(std::chrono::nanoseconds::zero(), std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                           *end - geometry::CommandDeadline::Clock::now())));
    }
    if (shapes_.empty()) {
        return;
    }
    std::promise<void> finished;
    done_ = finished.get_future();
    auto work = [this, bounded, finished = std::move(finished)]() mutable {
        {
            const StopOnRequest poll(stop_);
            for (std::size_t i = 0; i < shapes_.size() && !stop_.load(std::memory_order_relaxed); ++i) {
                made_[i].fine = meshDeviation(shapes_[i]);
                made_[i].mesh = meshForView(shapes_[i], made_[i].fine, bounded);
            }
        }
        finished.set_value();
    };
    try {
        worker_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
        // No worker: the view meshes the bodies itself when it takes them over.
        made_.clear();
        shapes_.clear();
    }
}

ViewMeshesAhead::~ViewMeshesAhead()
{
    stop_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ViewMeshesAhead::wait()
{
    if (worker_.joinable()) {
        // Past the running command's deadline the worker has stopped by itself.
        const geometry::Deadline command(std::chrono::hours(24));
        while (done_.wait_for(kAheadWaitSlice) != std::future_status::ready) {
            if (command.passedWhileWaiting()) {
                stop_ = true;
            }
        }
        worker_.join();
    }
    waited_ = true;
}

std::optional<ViewMeshesAhead::Made> ViewMeshesAhead::made(const TopoDS_Shape& shape) const
{
    if (!waited_) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        if (shapes_[i].IsEqual(shape) &&
            (made_[i].mesh.level == ViewMeshLevel::Fine || made_[i].mesh.level == ViewMeshLevel::Coarse)) {
            return made_[i];
        }
    }
    return std::nullopt;
}

}  // namespace cad::ui
