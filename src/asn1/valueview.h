#pragma once

#include <vex/runtime/vexasnbuffer.h>

namespace vex {

/// The `get_value` that gives a pointer and a count, for a type that has `get_view`.
template <class Type>
int getPointerAndCount(const Type& object, unsigned char*& octets, unsigned long& count) {
    VEXASNCBuffer view;
    if (const int status = object.get_view(view))
        return status;
    octets = const_cast<unsigned char*>(view.data());
    count = view.size();
    return 0;
}

}  // namespace vex
