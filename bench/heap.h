#pragma once

#include <cstddef>
#include <functional>

namespace bench {

/// Runs `action`, and returns the most heap that it held at any moment beyond what was held before it: the
/// usable size of the blocks it allocated and had not yet freed.
std::size_t peakHeapOf(const std::function<void()>& action);

}  // namespace bench
