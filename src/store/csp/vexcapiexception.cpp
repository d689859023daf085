#include <vex/store/csp/vexcapiexception.h>

#include <cstdio>

VEXCAPIException::VEXCAPIException(const VEXString& file, int line, int error, const VEXString& function,
                                   int rc)
    : VEXException(file, line, error) {
    char digits[sizeof "ffffffff"];
    std::snprintf(digits, sizeof digits, "%.8x", static_cast<unsigned int>(rc));
    setMessage(function + " returned value rc=0x" + digits);
}
