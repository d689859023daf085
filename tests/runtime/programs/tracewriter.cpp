// Turns the library's trace on for errors and writes one, for a program that loads the library itself.

#include <vex/zrt.h>

extern "C" bool tracewriter_turnOn(const char* file) {
    return VEXTrace::s_defaultTracePtr->turnOn(0, VEX_TRACE_ALL, VEX_LEVEL_ERROR, file,
                                               VEXTrace::defaultFileSize, 1);
}

extern "C" bool tracewriter_write() {
    return VEXTrace::s_defaultTracePtr->write(__FILE__, __LINE__, VEX_LEVEL_ERROR, "error", 5);
}
