// The plug-in "greeter". Its entry returns a text, and it reports its opening and closing on standard error.

#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexsystem.h>

#include <cstdio>

namespace {

struct Witness {
    Witness() {
        std::fputs("opened;", stderr);
        vex_sleep(50);  // long enough for other threads to find the plug-in half loaded
    }
    ~Witness() { std::fputs("closed;", stderr); }
};

void* greet(void*) {
    static char greeting[] = GREETING;
    return greeting;
}

const Witness witness;
const VEXPluginRegistration registration("greeter", greet);

}  // namespace
