#pragma once

#include <vex/runtime/vexexception.h>

/// A failure of a PKCS #11 module or of its token, mostly with a VEXPKCS11_ERR_* code.
class VEXPKCS11Exception : public VEXException {
public:
    VEXPKCS11Exception(const VEXString& file, int line, int error, const VEXString& message = VEXString())
        : VEXException(file, line, error, message) {}
    /// For a call into the module that gave `rv`. With a VEXPKCS11_ERR_*_FAILED code the message reads
    /// "C_Login() returned error 0xa0 (CKR_PIN_INCORRECT)"; with any other it is `function` alone.
    VEXPKCS11Exception(const VEXString& file, int line, int error, const VEXString& function, int rv);

    VEX_IDENTITY(VEXPKCS11Exception, VEXException)
};
