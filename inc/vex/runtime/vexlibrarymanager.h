#pragma once

#include <vex/runtime/vexstring.h>

/// Loads plug-ins by short name, once each, and remembers their entry functions. Thread-safe.
class VEXLibraryManager {
public:
    /// Takes the connect information of the plug-in's family; returns a new object, or null.
    using Entry = void* (*)(void*);

    VEXLibraryManager() = delete;

    /// The entry of the plug-in `name`; null, with a trace line that says so, when it registered none
    /// while it was opened. An empty `path` looks for
    /// lib<name>.so beside this library and then on the search path.
    ///
    /// A failed load throws VEX_ERR_LOAD_LIBRARY_FAILED once, with the message
    /// "loadLibraryReally(name, path)() returned error 2", after tracing the failure of `loadLibraryReally`.
    /// It is not tried again: later callers get null, as do the other threads that tried it at the same time.
    /// Threads that load one plug-in at once each open it, and the dynamic linker runs its initialisers once;
    /// none waits for another's load while the linker may need it, so a load from a static initialiser
    /// cannot deadlock with one on another thread. A thread whose opening registered nothing while another
    /// opening of the name did waits, once the linker is done with it, for that opening's outcome. When they
    /// open two files of one name, the first opening to finish is the one loaded, and every caller gets its
    /// entry; the other file is closed again. A load of a plug-in from within its own opening, on the thread
    /// that opens it, throws VEX_ERR_STILL_LOADING.
    static Entry loadLibrary(const VEXString& name, const VEXString& path = VEXString());
    /// Opens the file and returns its handle, without regard to the table. Throws VEX_ERR_LOAD_LIBRARY_FAILED
    /// with a message that names each file tried and the dynamic linker's reason to refuse it, such as a
    /// symbol that nothing defines; each failure is traced as well.
    static void* loadLibraryReally(const VEXString& name, const VEXString& path);

    /// For a plug-in to call while it is being opened, and while it is being closed. An entry registered on
    /// a thread while that thread opens the name belongs to that opening, wherever the entry's code is (in
    /// the plug-in or a library it links): it counts if that opening is the one loaded, and never replaces
    /// the entry of another file's opening. One registered otherwise replaces the entry.
    static void addLibEntry(const VEXString& name, Entry entry);
    /// Takes out every name whose entry is `entry`, whoever registered it.
    static void removeLibEntries(Entry entry);

private:
    friend class VEXPluginRegistration;

    /// addLibEntry on behalf of a registration, which removeLibEntriesOf withdraws again. Several files may
    /// register one function, one that a library they link defines: closing one of them then takes out what
    /// it registered itself, and leaves the others' names alone.
    static void addLibEntry(const VEXString& name, Entry entry, const void* owner);
    static void removeLibEntriesOf(const void* owner);
};

/// Makes a shared library a plug-in: define one static instance in it. Its destruction withdraws what it
/// registered, and nothing that another file registered, though that be the same function.
class VEXPluginRegistration {
public:
    VEXPluginRegistration(const char* name, VEXLibraryManager::Entry entry) {
        VEXLibraryManager::addLibEntry(name, entry, this);
    }
    VEXPluginRegistration(const VEXPluginRegistration&) = delete;
    VEXPluginRegistration& operator=(const VEXPluginRegistration&) = delete;
    ~VEXPluginRegistration() { VEXLibraryManager::removeLibEntriesOf(this); }
};
