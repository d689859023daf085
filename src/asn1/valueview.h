#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include "asn1/pointerwatch.h"

namespace vex {

/// The `get_value` that gives a pointer and a count, for a type that has `get_view`. The pointer writes into
/// the value, and the watches on this thread are told of the octets it gives.
template <class Type>
int getPointerAndCount(const Type& object, unsigned char*& octets, unsigned long& count) {
    VEXASNCBuffer view;
    if (const int status = object.get_view(view))
        return status;
    octets = const_cast<unsigned char*>(view.data());
    count = view.size();
    PointerWatch::handOut(object, octets, count);
    return 0;
}

}  // namespace vex
