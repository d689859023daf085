/*
 * Throws a status as a VEXASNException, with the function name if given.
 */
#include <vex/asn1/vexasnstatus.h>

void vexasn_ThrowStatus(const char* file, int line, int status, const char* function) {
    if (function)
        throw VEXASNException(file, line, status, function, status);
    throw VEXASNException(file, line, status);
}
