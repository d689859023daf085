// The plug-in WRAPPER_NAME, whose entry is code in a library it links rather than in its own file; other
// plug-ins built from this file link the same library and so register the same function. It reports its
// opening and closing on standard error.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexsystem.h>

#include <cstdio>

extern "C" void* helperEntry(void*);

namespace {

struct Witness {
    Witness() {
        std::fputs("opened " WRAPPER_NAME ";", stderr);
        vex_sleep(50);  // long enough for other threads to find the plug-in half loaded
    }
    ~Witness() { std::fputs("closed " WRAPPER_NAME ";", stderr); }
};

const Witness witness;
const VEXPluginRegistration registration(WRAPPER_NAME, helperEntry);

}  // namespace
