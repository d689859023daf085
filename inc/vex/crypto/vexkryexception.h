#pragma once

#include <vex/runtime/vexexception.h>

/// A failure of the crypto framework or of a provider, mostly with a VEXKRY_ERR_* code.
class VEXKRYException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXKRYException, VEXException)
};

/// A failure of the provider "vex7kzel".
class VEXZELException : public VEXKRYException {
public:
    VEXZELException(const VEXString& file, int line, int error, const VEXString& message = VEXString())
        : VEXKRYException(file, line, error, message) {}
    /// For a call that failed. `extra` follows the usual message directly.
    VEXZELException(const VEXString& file, int line, int error, const VEXString& function, int result,
                    const VEXString& extra = VEXString())
        : VEXKRYException(file, line, error, function, result) {
        setMessage(getMessage() + extra);
    }
    VEX_IDENTITY(VEXZELException, VEXKRYException)
};
