// Faulting in heap pages on a worker thread for the first frames' buffers.
#include "app/shell/heap_warm_up.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace cad::app {
namespace {

/// Below the 32 MB from which the heap maps a block of its own (core/document/release_memory.cpp):
/// a mapped block would be unmapped again when freed, pages and all.
constexpr std::size_t kBlockBytes = std::size_t{24} << 20;
constexpr std::size_t kPageBytes = 4096;
/// The worker looks whether it should stop after each step of this many bytes.
constexpr std::size_t kStepBytes = std::size_t{1} << 20;

/// Asks the kernel to map the whole pages of [begin, begin + bytes) in one call, which costs far
/// less than a fault for each; a kernel without that request leaves the pages to the writes.
void mapPages(char* begin, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const auto first =
        (reinterpret_cast<std::uintptr_t>(begin) + kPageBytes - 1) & ~std::uintptr_t{kPageBytes - 1};
    const auto last = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~std::uintptr_t{kPageBytes - 1};
    if (last > first) {
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#else
    (void)begin;
    (void)bytes;
#endif
}

}  // namespace

HeapWarmUp::HeapWarmUp(std::size_t bytes) : blockBytes_(kBlockBytes)
{
    for (std::size_t reserved = 0; reserved < bytes; reserved += blockBytes_) {
        // Reserved here, on the heap of the thread that later makes the buffers.
        auto* block = static_cast<char*>(std::malloc(blockBytes_));
        if (block == nullptr) break;
        blocks_.push_back(block);
    }
    if (blocks_.empty()) return;
    worker_ = std::thread([this] {
        for (char* block : blocks_) {
            for (std::size_t step = 0; step < blockBytes_; step += kStepBytes) {
                if (stop_.load(std::memory_order_relaxed)) return;
                const std::size_t stepBytes = std::min(kStepBytes, blockBytes_ - step);
                mapPages(block + step, stepBytes);
                // Each page is still written once: on a virtual machine the hypervisor's own
                // tables learn of a page only when it is touched.
                for (std::size_t offset = 0; offset < stepBytes; offset += kPageBytes) {
                    static_cast<volatile char*>(block)[step + offset] = 0;
                }
            }
            warmedBlocks_.fetch_add(1, std::memory_order_release);
        }
        finished_.store(true, std::memory_order_release);
    });
}

HeapWarmUp::~HeapWarmUp()
{
    release();
    std::free(guard_);
}

void HeapWarmUp::releaseWarmed()
{
    // The worker never looks at a block again once it has counted it.
    const std::size_t warmed = std::min(warmedBlocks_.load(std::memory_order_acquire), blocks_.size());
    for (; freedBlocks_ < warmed && freedBlocks_ + 1 < blocks_.size(); ++freedBlocks_)
        std::free(blocks_[freedBlocks_]);
}

void HeapWarmUp::release()
{
    stop_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
    if (blocks_.empty()) return;
    // The last block, faulted in last, shrinks in place to a few bytes that stay allocated: the
    // blocks before it can then never join the free space at the heap's top, which the heap hands
    // back to the system once it passes 64 MB.
    for (std::size_t i = freedBlocks_; i + 1 < blocks_.size(); ++i) std::free(blocks_[i]);
    guard_ = std::realloc(blocks_.back(), 64);
    if (guard_ == nullptr) guard_ = blocks_.back();
    blocks_.clear();
    freedBlocks_ = 0;
}

}  // namespace cad::app
