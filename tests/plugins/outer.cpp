// The plug-in "outer", whose static initialiser loads the greeter plug-in, and whose destruction calls the
// greeter's entry again and reports on standard error what it returns.

#include <vex/runtime/vexlibrarymanager.h>

#include <cstdio>

namespace {

VEXLibraryManager::Entry greeter = nullptr;

struct UsesTheGreeter {
    UsesTheGreeter() { greeter = VEXLibraryManager::loadLibrary("greeter", GREETER_FILE); }
    ~UsesTheGreeter() {
        std::fprintf(stderr, "outer closed: %s;",
                     greeter ? static_cast<const char*>(greeter(nullptr)) : "none");
    }
};

void* entry(void*) {
    return greeter ? greeter(nullptr) : nullptr;
}

const UsesTheGreeter user;
const VEXPluginRegistration registration("outer", entry);

}  // namespace
