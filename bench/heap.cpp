// The heap that one call holds at its peak, which no reading of the heap's totals after it can tell. Outside
// a measure, each allocation costs one load more.

#include "heap.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>

// Replaces malloc, calloc, realloc and free, passes each call on to glibc's own functions, and
// counts usable sizes while peakHeapOf runs its action. gained and lost keep the balance in held,
// and gained raises peak with it. This state is global, so allocations of other threads count too,
// and measures must not overlap.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void __libc_free(void* block);

namespace {

std::atomic<bool> measuring{false};
std::atomic<long> held{0};
std::atomic<long> peak{0};

void gained(void* block) {
    if (!block || !measuring.load(std::memory_order_relaxed))
        return;
    const long now = held += static_cast<long>(malloc_usable_size(block));
    long before = peak.load();
    // A failed exchange reloads before, so the loop ends once peak is at least now, whichever
    // thread raised it.
    while (now > before && !peak.compare_exchange_weak(before, now)) {
    }
}

void lost(void* block) {
    if (block && measuring.load(std::memory_order_relaxed))
        held -= static_cast<long>(malloc_usable_size(block));
}

}  // namespace

extern "C" void* malloc(std::size_t size) noexcept {
    void* block = __libc_malloc(size);
    gained(block);
    return block;
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    void* block = __libc_calloc(count, size);
    gained(block);
    return block;
}

extern "C" void* realloc(void* block, std::size_t size) noexcept {
    lost(block);
    void* moved = __libc_realloc(block, size);
    gained(moved ? moved : block);
    return moved;
}

extern "C" void free(void* block) noexcept {
    // Comes first, since the size of a block cannot be read once it is released.
    lost(block);
    __libc_free(block);
}

std::size_t bench::peakHeapOf(const std::function<void()>& action) {
    held = 0;
    peak = 0;
    measuring = true;
    action();
    measuring = false;
    return static_cast<std::size_t>(std::max(peak.load(), 0L));
}
