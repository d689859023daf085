#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/x509/vexasnutility.h>

namespace vex {

/// RFC 2253 text for a log or a trace. `unprintable` for a name that cannot be printed: whoever wrote a
/// certificate must not be able to make the report about it fail.
inline VEXString reportedName(const VEXASNx500Name& name, const char* unprintable = "") {
    try {
        return VEXASNUtility::getRFC2253String(name, false, VEXASN_REP_UTF8);
    } catch (const VEXException&) {
        return unprintable;
    }
}

}  // namespace vex
