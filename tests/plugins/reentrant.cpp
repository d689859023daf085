// A module whose static initialiser loads the plug-in that REENTRANT_NAME names from REENTRANT_PATH, after a
// pause long enough for another thread to start loading it. It reports on standard error what the plug-in's
// entry returns, or the error of the load.

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexsystem.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct LoadsWhileOpening {
    LoadsWhileOpening() {
        vex_sleep(300);
        try {
            const VEXLibraryManager::Entry entry =
                VEXLibraryManager::loadLibrary(std::getenv("REENTRANT_NAME"), std::getenv("REENTRANT_PATH"));
            std::fprintf(stderr, "%s;", entry ? static_cast<const char*>(entry(nullptr)) : "none");
        } catch (const VEXException& failure) {
            std::fprintf(stderr, "%d;", failure.getError());
        }
    }
};

const LoadsWhileOpening loader;

}  // namespace
