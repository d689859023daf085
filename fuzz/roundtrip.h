#pragma once

#include <vex/zrt.h>

#include <cstdlib>
#include <memory>

namespace fuzz {

inline void require(bool condition) {
    if (!condition)
        std::abort();
}

/// Reads `input` into `object`, and returns whether that worked. A failure must consume nothing, and whatever
/// decodes and encodes must do so to the same bytes a second time. `object` is left with the input's value.
inline bool checkRoundTrip(VEXASNObject& object, const VEXASNCBuffer& input) {
    VEXASNCBuffer in = input;
    if (object.read(in) != 0) {
        require(in.data() == input.data() && in.size() == input.size());
        return false;
    }
    VEXASNBuffer first;
    if (object.write(first) != 0) {
        require(first.empty());
        return true;
    }
    VEXASNBuffer second;
    in = first;
    require(object.read(in) == 0 && in.empty() && object.write(second) == 0 && second == first);
    in = input;
    require(object.read(in) == 0);
    return true;
}

/// The same, but true only when the value can be written too. Nothing that was read may stand in the way of
/// that, except an identifier of two arcs.
inline bool checkRewritable(VEXASNObject& object, const VEXASNCBuffer& input) {
    if (!checkRoundTrip(object, input))
        return false;
    const int status = object.get_encoding();
    require(status == 0 || status == ASN_OID_TOO_FEW_ARCS);
    return status == 0;
}

template <class... Types>
void checkRewritableAs(const VEXASNCBuffer& input) {
    (checkRewritable(*std::make_unique<Types>(), input), ...);
}

}  // namespace fuzz
