// Faulting in, on a thread of its own, the heap memory that the window's first frames take, while
// the main thread loads the OpenGL driver and builds the window.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace cad::app {

/// Heap blocks reserved on the calling thread's heap and written once per page by a worker, then
/// handed back to that heap with their pages. Mesa's software renderer clears every buffer it
/// makes (the view's multisampled colour and depth buffers alone take 37 MB at 1392 x 828), and
/// the first write to each page is a fault that costs tens of microseconds on a virtual machine;
/// the buffers come from the main thread's heap and find these pages already present.
class HeapWarmUp {
public:
    /// Reserves `bytes` (in blocks below the size the heap would map instead) and starts faulting
    /// them in on a worker thread.
    explicit HeapWarmUp(std::size_t bytes);
    ~HeapWarmUp();
    HeapWarmUp(const HeapWarmUp&) = delete;
    HeapWarmUp& operator=(const HeapWarmUp&) = delete;

    /// Whether the worker has written every block.
    bool finished() const { return finished_.load(std::memory_order_acquire); }

    /// Frees to the heap the blocks the worker has written so far (never the last), while it goes
    /// on with the others: what the calling thread allocates next finds those pages present. Call
    /// it on the thread that made this object.
    void releaseWarmed();

    /// Stops the worker at the page it has reached and frees the blocks to the heap, which keeps
    /// them (all but the last, of which a few bytes stay allocated until destruction). Call it on
    /// the thread that made this object, before the first frame buffers are made.
    void release();

private:
    std::vector<char*> blocks_;
    void* guard_ = nullptr;  // keeps the freed blocks from the heap's top until destruction
    std::size_t blockBytes_ = 0;
    std::size_t freedBlocks_ = 0;  // blocks_[0, freedBlocks_) are back with the heap
    std::atomic<std::size_t> warmedBlocks_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread worker_;
};

}  // namespace cad::app
