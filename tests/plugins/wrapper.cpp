// The plug-in "wrapper", whose entry is code in a library it links rather than in its own file.

#include <vex/runtime/vexlibrarymanager.h>

extern "C" void* helperEntry(void*);

namespace {

const VEXPluginRegistration registration("wrapper", helperEntry);

}  // namespace
