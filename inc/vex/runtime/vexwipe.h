#pragma once

#include <vex/runtime/vexsystem.h>

#include <cstddef>
#include <type_traits>

namespace vex {

/// Overwrites a secret on every way out of a scope. A secret of unknown size belongs in a secure
/// VEXASNBuffer, which also wipes the blocks that it outgrows.
class WipeGuard {
public:
    WipeGuard(void* secret, std::size_t size) : secret_(secret), size_(size) {}
    template <class Plain>
    explicit WipeGuard(Plain& secret) : WipeGuard(&secret, sizeof secret) {
        static_assert(std::is_trivially_copyable_v<Plain> && !std::is_pointer_v<Plain>,
                      "the object itself must hold the secret");
    }
    WipeGuard(const WipeGuard&) = delete;
    WipeGuard& operator=(const WipeGuard&) = delete;
    ~WipeGuard() { vex_memset(secret_, 0, size_, nullptr); }

private:
    void* secret_;
    std::size_t size_;
};

}  // namespace vex
