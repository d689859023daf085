#pragma once

#include <vex/runtime/vexexception.h>

/// A failure of CryptoAPI or of its back end, with a VEXCAPI_ERR_* code.
class VEXCAPIException : public VEXException {
public:
    VEXCAPIException(const VEXString& file, int line, int error, const VEXString& message = VEXString())
        : VEXException(file, line, error, message) {}
    /// For a call that failed. The message reads "function returned value rc=0x0000001f".
    VEXCAPIException(const VEXString& file, int line, int error, const VEXString& function, int rc);

    VEX_IDENTITY(VEXCAPIException, VEXException)
};
