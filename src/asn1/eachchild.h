#pragma once

namespace vex {

/// Calls `step` on each child in turn, and stops with the first status that is not 0.
template <class Children, class Step>
int eachChild(const Children& children, Step step) {
    for (auto* child : children)
        if (const int status = step(*child))
            return status;
    return 0;
}

}  // namespace vex
