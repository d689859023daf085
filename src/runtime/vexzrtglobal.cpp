#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexzrtglobal.h>

#include <dlfcn.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "runtime/librarytable.h"

namespace {

std::atomic<int> instanceCount{0};
std::atomic<bool> t61AsLatin1{false};
/// Where the library was loaded from, resolved once, while it loads: the dynamic linker may have found it
/// through a relative path, which means another file once the program changes its working folder. So a later
/// `init` resolves nothing, not even after a failure, and `fini` keeps it for the threads that copy it.
std::once_flag resolving;
char ownFileText[PATH_MAX];
std::atomic<const char*> ownFile{nullptr};

void resolveOwnFile() {
    // A private object's address, because that of an exported function can be a stub in the program.
    Dl_info info;
    if (dladdr(&instanceCount, &info) && info.dli_fname && realpath(info.dli_fname, ownFileText))
        ownFile = ownFileText;
}

// The earliest priority that programs may use: built before every other static of the library, whatever
// the order of linking, and destroyed after them all.
[[gnu::init_priority(101)]] const VEXZRTGlobal libraryState;
[[gnu::init_priority(102)]] const VEXStaticInitCleanup startUpComplete;

}  // namespace

VEXZRTGlobal::VEXZRTGlobal() {
    if (++instanceCount == 1)
        init();
}

VEXZRTGlobal::~VEXZRTGlobal() {
    if (--instanceCount == 0)
        fini();
}

void VEXZRTGlobal::init() {
    vexsys_map_function_pointers();
    if (!VEXTrace::s_defaultTracePtr)
        VEXTrace::s_defaultTracePtr = new VEXTrace;
    vex::createLibraryTable();
    setT61asLatin1(false);

    std::call_once(resolving, resolveOwnFile);
    const char* file = ownFile.load();
    VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE,
              (file ? file : "Could not determine where ZRT was loaded from"));
}

void VEXZRTGlobal::fini() {
    vex::destroyLibraryTable();
    delete std::exchange(VEXTrace::s_defaultTracePtr, nullptr);
}

void VEXZRTGlobal::setT61asLatin1(bool asLatin1) {
    t61AsLatin1 = asLatin1;
}

bool VEXZRTGlobal::treatT61asLatin1() {
    return t61AsLatin1;
}

VEXStaticInitCleanup::VEXStaticInitCleanup() {
    VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_MESSAGE, "VEX static initialization has completed.");
    if (VEXTrace::s_defaultTracePtr)
        VEXTrace::s_defaultTracePtr->turnOff();
}

char* vexzrt_loaded_from() {
    const char* file = ownFile.load();
    return file ? strdup(file) : nullptr;
}
