#pragma once

#include <vex/runtime/vexzrtglobal.h>

namespace test {

/// Has T.61 taken as Latin-1 for as long as it lives.
struct T61AsLatin1 {
    T61AsLatin1() { VEXZRTGlobal::setT61asLatin1(true); }
    ~T61AsLatin1() { VEXZRTGlobal::setT61asLatin1(false); }
};

}  // namespace test
