// Work over a range of items split into contiguous, disjoint ranges, one thread each; a range
// whose thread cannot be started is worked by the calling thread, so the result is the same.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <thread>

namespace cad::scan {

/// Starts a thread running the task, or gives nothing when no thread can be started.
using ThreadStarter = std::function<std::optional<std::thread>(std::function<void()> task)>;

/// std::thread, with a failure to start (std::system_error, no memory) as nothing.
std::optional<std::thread> startStandardThread(std::function<void()> task);

/// The number of threads for a computation: `requested`, or the hardware's when it is 0, held to
/// 1 to 16.
unsigned workerCount(unsigned requested);

/// Runs work(begin, end) over 0 to count - 1 in `threads` ranges of ceil(count / threads) items,
/// each on a thread of its own, and returns when every range is done. No exception leaves. While
/// it waits, a calling thread that runs a command with a kernel poll (the window's GUI thread)
/// polls it every 40 ms, so the window keeps painting; the ranges always run to their end.
void runInRanges(std::size_t count, unsigned threads,
                 const std::function<void(std::size_t, std::size_t)>& work,
                 const ThreadStarter& start = startStandardThread);

}  // namespace cad::scan
