#pragma once

#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexlibrarymanager.h>

namespace vex {

/// Why the plug-in `name` failed to load, as the loader said when it threw: each file tried, and the dynamic
/// linker's reason. Empty when it loaded, or was never tried. The loader does not try it again.
VEXString loadFailureOf(const VEXString& name);

/// How a family of plug-ins reports that it cannot connect.
struct ConnectFailure {
    int error;
    const char* noEntryMessage = "";
    const char* noObjectMessage = "";
};

/// Calls `entry`, a plug-in's entry, with `info`, and returns the object that it makes. A missing entry and
/// an entry without an object throw `Exception` from the caller's `file` and `line`.
template <class Object, class Exception>
Object* connectEntry(const char* file, int line, VEXLibraryManager::Entry entry, const void* info,
                     const ConnectFailure& failure) {
    if (!entry)
        throw Exception(file, line, failure.error, failure.noEntryMessage);
    void* object = entry(const_cast<void*>(info));
    if (!object)
        throw Exception(file, line, failure.error, failure.noObjectMessage);
    return static_cast<Object*>(object);
}

/// `connectEntry` with the entry of the plug-in `name`; the loader's own failure passes.
template <class Object, class Exception>
Object* connectPlugin(const char* file, int line, const char* name, const void* info,
                      const ConnectFailure& failure) {
    return connectEntry<Object, Exception>(file, line, VEXLibraryManager::loadLibrary(name), info, failure);
}

}  // namespace vex
