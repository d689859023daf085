#pragma once

#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexerrors.h>
#include <vex/runtime/vexexception.h>

/// Throws a status other than 0 as a VEXASNException with that code, from the file and line of the caller.
///
///     VEX_ASN_CHECK(serial.set_value(7));      // empty message
///     VEX_ASN_CHECK(name.read(in), "read");    // "read() returned error <status>"
#define VEX_ASN_CHECK(...) vexasn_CheckStatus(VEX_HERE, __VA_ARGS__)

/// The parts of VEX_ASN_CHECK. `function` may be null.
[[noreturn]] void vexasn_ThrowStatus(const char* file, int line, int status, const char* function);

inline void vexasn_CheckStatus(const char* file, int line, int status, const char* function = nullptr) {
    if (status != 0)
        vexasn_ThrowStatus(file, line, status, function);
}

namespace vex {

/// What the object's `get_view` gives, valid until the object changes. Throws its status.
template <class Type>
VEXASNCBuffer viewOf(const Type& object) {
    VEXASNCBuffer view;
    VEX_ASN_CHECK(object.get_view(view));
    return view;
}

}  // namespace vex
