#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <cstddef>
#include <functional>
#include <initializer_list>

namespace test {

/// Runs `action`, and counts the heap blocks freed meanwhile, by anyone, that still held one of the
/// secrets. Give secrets of eight bytes or more, and keep the test's own copies of them alive throughout.
int freedBlocksHolding(std::initializer_list<VEXASNCBuffer> secrets, const std::function<void()>& action);

/// Runs `action`, and sums the sizes of the heap blocks allocated meanwhile, by anyone. A block that grows
/// counts with its new size.
std::size_t bytesAllocatedBy(const std::function<void()>& action);

}  // namespace test
