#pragma once

#include <vex/runtime/vexexception.h>

/// A failure of a key database: a VEXDB_ERR_* code, or VEX_ERR_INVALID_ARGUMENT for a call that is wrong.
class VEXDBException : public VEXException {
public:
    using VEXException::VEXException;
    VEX_IDENTITY(VEXDBException, VEXException)
};
