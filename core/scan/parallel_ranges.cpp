// Contiguous ranges of work on threads of their own, with the calling thread as the fallback.
#include "core/scan/parallel_ranges.h"

#include <algorithm>
#include <vector>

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

void runInRanges(std::size_t count, unsigned threads, const std::function<void(std::size_t, std::size_t)>& work,
                 const ThreadStarter& start)
{
    if (count == 0) return;
    const std::size_t n = std::max(threads, 1u);
    const std::size_t chunk = (count + n - 1) / n;
    std::vector<std::thread> started;
    std::vector<std::pair<std::size_t, std::size_t>> left;
    started.reserve(n);
    left.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t begin = i * chunk;
        if (begin >= count) break;
        const std::size_t end = std::min(count, begin + chunk);
        std::optional<std::thread> thread;
        try {
            thread = start([&work, begin, end] { work(begin, end); });
        } catch (...) {
            thread.reset();
        }
        if (thread && thread->joinable()) {
            started.push_back(std::move(*thread));
        } else {
            left.emplace_back(begin, end);
        }
    }
    for (const auto& [begin, end] : left) work(begin, end);
    for (std::thread& thread : started) thread.join();
}

}  // namespace cad::scan
