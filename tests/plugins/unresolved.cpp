// Stands in for a plug-in built against a library that is not here: it calls a function that nothing
// defines, so a load that binds at once refuses it.

extern "C" void vexDefinedNowhere();

namespace {

struct Caller {
    Caller() { vexDefinedNowhere(); }
} caller;

}  // namespace
