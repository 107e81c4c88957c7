// Contiguous ranges of work on threads of their own, with the calling thread as the fallback.
#include "core/scan/parallel_ranges.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/features/deadline.h"

namespace cad::scan {

std::optional<std::thread> startStandardThread(std::function<void()> task)
{
    try {
        return std::thread(std::move(task));
    } catch (...) {
        // std::system_error when the system has no thread to give, std::bad_alloc without memory.
        return std::nullopt;
    }
}

unsigned workerCount(unsigned requested)
{
    const unsigned wanted = requested != 0 ? requested : std::thread::hardware_concurrency();
    return std::clamp(wanted, 1u, 16u);
}

void runInRanges(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t, std::size_t)>& work, const ThreadStarter& start)
{
    if (count == 0) return;
    const std::size_t n = std::max(threads, 1u);
    const std::size_t chunk = (count + n - 1) / n;
    // How many started ranges are still running; the threads count down as they end.
    struct Running {
        std::mutex mutex;
        std::condition_variable ended;
        std::size_t count = 0;
    };
    const auto running = std::make_shared<Running>();
    std::vector<std::thread> started;
    std::vector<std::pair<std::size_t, std::size_t>> left;
    started.reserve(n);
    left.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t begin = i * chunk;
        if (begin >= count) break;
        const std::size_t end = std::min(count, begin + chunk);
        std::optional<std::thread> thread;
        {
            const std::lock_guard<std::mutex> lock(running->mutex);
            ++running->count;
        }
        try {
            thread = start([&work, begin, end, running] {
                work(begin, end);
                const std::lock_guard<std::mutex> lock(running->mutex);
                --running->count;
                running->ended.notify_all();
            });
        } catch (...) {
            thread.reset();
        }
        if (thread && thread->joinable()) {
            started.push_back(std::move(*thread));
        } else {
            const std::lock_guard<std::mutex> lock(running->mutex);
            --running->count;
            left.emplace_back(begin, end);
        }
    }
    for (const auto& [begin, end] : left) work(begin, end);
    if (geometry::KernelPoll* poll = geometry::KernelPoll::onThisThread(); poll != nullptr) {
        std::unique_lock<std::mutex> lock(running->mutex);
        while (!running->ended.wait_for(lock, std::chrono::milliseconds(40),
                                        [&] { return running->count == 0; })) {
            lock.unlock();
            // The ranges can't be cut short: an abandoned command still waits for them to end.
            poll->poll();
            lock.lock();
        }
    }
    for (std::thread& thread : started) thread.join();
}

}  // namespace cad::scan
