#pragma once

#include <vex/runtime/vexexception.h>

/// A failure of a directory or of its back end, with a VEXDIR_ERR_* code.
class VEXDIRException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXDIRException, VEXException)
};
