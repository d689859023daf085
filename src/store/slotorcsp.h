#pragma once

#include <type_traits>

class VEXSlotManager;

namespace vex {

/// Chooses, in the code that the token and CSP front ends share, the value that belongs to `Manager`.
template <class Manager, class Value>
constexpr Value slotOrCsp(Value ofSlot, Value ofCsp) {
    return std::is_same_v<Manager, VEXSlotManager> ? ofSlot : ofCsp;
}

}  // namespace vex
