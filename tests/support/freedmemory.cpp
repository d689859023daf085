/*
 * Watches the heap, either through the sanitizers' hooks or by replacing malloc, free and realloc,
 * to find secrets left in freed blocks and to total allocations. Both entry points reset a
 * counter, switch the watch on and run the action, and a guard switches it off. The state is
 * global to the process, so two measurements of one kind must not overlap.
 */
#include "support/freedmemory.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SANITIZER_OWNS_THE_HEAP
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

// Points at the caller's list, which lives only as long as the call to freedBlocksHolding. Null
// means that nothing is watched.
std::atomic<const std::initializer_list<VEXASNCBuffer>*> watched{nullptr};
std::atomic<int> sightings{0};
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocated{0};

void count(std::size_t size) {
    if (counting)
        allocated += size;
}

// A secret counts only when it lies whole and contiguous in the block, and a block holding several
// counts once.
bool holdsSecret(const void* block, std::size_t size) {
    const auto* secrets = watched.load();
    return secrets && std::any_of(secrets->begin(), secrets->end(), [&](const VEXASNCBuffer& secret) {
               return memmem(block, size, secret.data(), secret.size()) != nullptr;
           });
}

// What an earlier owner left in a block must not be blamed on the next, who may never write that far.
void blank(void* block, std::size_t size) {
    if (watched)
        std::memset(block, 0, size);
}

}  // namespace

#ifdef SANITIZER_OWNS_THE_HEAP

extern "C" void __sanitizer_malloc_hook(const volatile void* block, std::size_t size) {
    count(size);
    if (holdsSecret(const_cast<void*>(block), size))
        blank(const_cast<void*>(block), size);
}

extern "C" void __sanitizer_free_hook(const volatile void* block) {
    // The allocated size may be asked only of a block that the sanitizer's allocator owns.
    if (watched && __sanitizer_get_ownership(block))
        sightings += holdsSecret(const_cast<void*>(block), __sanitizer_get_allocated_size(block));
}

#else

// glibc's own entry points, which let the replacements below reach the heap without calling
// themselves.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_realloc(void* block, std::size_t size);
extern "C" void __libc_free(void* block);

extern "C" void* malloc(std::size_t size) noexcept {
    count(size);
    void* block = __libc_malloc(size);
    // Clears the usable size, which can exceed the request, because free() searches that far.
    if (block)
        blank(block, malloc_usable_size(block));
    return block;
}

extern "C" void free(void* block) noexcept {
    if (block)
        sightings += holdsSecret(block, malloc_usable_size(block));
    __libc_free(block);
}

// While watching, every block moves, as any block may.
extern "C" void* realloc(void* block, std::size_t size) noexcept {
    // __libc_realloc could release the old block without passing through free() above, and the
    // search would miss it.
    if (!watched || !block) {
        if (!block)
            return malloc(size);
        count(size);
        return __libc_realloc(block, size);
    }
    void* moved = malloc(size);
    // On failure the old block stays as it was, which realloc promises.
    if (moved) {
        std::memcpy(moved, block, std::min(size, malloc_usable_size(block)));
        free(block);
    }
    return moved;
}

#endif

int test::freedBlocksHolding(std::initializer_list<VEXASNCBuffer> secrets,
                             const std::function<void()>& action) {
    struct Watch {
        // Runs even when the action throws, so no dangling list stays behind.
        ~Watch() { watched = nullptr; }
    } watch;
    sightings = 0;
    watched = &secrets;
    action();
    return sightings;
}

std::size_t test::bytesAllocatedBy(const std::function<void()>& action) {
    struct Count {
        ~Count() { counting = false; }
    } guard;
    allocated = 0;
    counting = true;
    action();
    return allocated;
}
