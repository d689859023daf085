#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexlibrarymanager.h>

namespace vex {

/// How a family of plug-ins reports that it cannot connect.
struct ConnectFailure {
    int error;
    const char* noEntryMessage = "";
    const char* noObjectMessage = "";
};

/// Calls the entry of the plug-in `name` with `info`, and returns the object that it makes. A plug-in
/// without an entry and an entry without an object throw `Exception` from the caller's `file` and `line`;
/// the loader's own failure passes.
template <class Object, class Exception>
Object* connectPlugin(const char* file, int line, const char* name, const void* info,
                      const ConnectFailure& failure) {
    const VEXLibraryManager::Entry entry = VEXLibraryManager::loadLibrary(name);
    if (!entry)
        throw Exception(file, line, failure.error, failure.noEntryMessage);
    void* object = entry(const_cast<void*>(info));
    if (!object)
        throw Exception(file, line, failure.error, failure.noObjectMessage);
    return static_cast<Object*>(object);
}

}  // namespace vex
