#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexlibrarymanager.h>
#include <vex/runtime/vexmutex.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexzrtglobal.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/librarytable.h"
#include "runtime/linker.h"
#include "runtime/plugin.h"

namespace {

using Entry = VEXLibraryManager::Entry;

/// One thread's opening of a plug-in, from its claim until its outcome is recorded. What the plug-in
/// registers on that thread meanwhile belongs to it, whichever file the entry's code is in.
struct Opening {
    VEXString name;
    /// What the opening registered, and the registration that did, if one did. Guarded by the table's mutex,
    /// since other openings of the name look at them.
    Entry entry = nullptr;
    const void* owner = nullptr;
    Opening* outer = nullptr;  ///< the opening in progress on this thread that this one is within
};

/// The innermost opening in progress on this thread: a plug-in's initialiser may load another. A plain
/// pointer, since a thread-local with a destructor registers it with the dynamic linker, under its lock.
thread_local Opening* innermostHere = nullptr;

Opening* openingHere(const VEXString& name) {
    for (Opening* opening = innermostHere; opening; opening = opening->outer)
        if (opening->name == name)
            return opening;
    return nullptr;
}

/// Marks the thread as opening a name for as long as it lives.
class OpeningHere {
public:
    explicit OpeningHere(Opening& opening) : opening_(opening) {
        opening.outer = std::exchange(innermostHere, &opening);
    }
    OpeningHere(const OpeningHere&) = delete;
    OpeningHere& operator=(const OpeningHere&) = delete;
    ~OpeningHere() { innermostHere = opening_.outer; }

private:
    Opening& opening_;
};

struct LibraryInfo {
    enum State { NOT_LOADED, LOADED, LOADING };

    VEXString name;
    State state;
    Entry entry = nullptr;
    const void* owner = nullptr;       ///< the registration that registered `entry`, if one did
    void* handle = nullptr;            ///< null when someone else opened the plug-in
    VEXString failure{};               ///< why the load failed, if it did
    std::vector<Opening*> openings{};  ///< the openings of it in progress, each with what it registered
};

// The mutex is never held while a plug-in opens or closes, because the plug-in then calls back.
struct LibraryTable {
    VEXMutex mutex;
    std::condition_variable_any opened;  ///< signalled whenever an opening's outcome is recorded
    std::vector<LibraryInfo> libraries;
};

LibraryTable* table = nullptr;

// The result reported for a load that ended in an exception.
constexpr int threwResult = 2;

VEXException traced(const VEXException& failure) {
    VEX_TRACE_EXCEPTION(VEX_COMPONENT_GENERAL, failure);
    return failure;
}

// Made where the load failed, whose `file` and `line` it carries. The dynamic linker's `reason`, which names
// the file, follows the result.
VEXException loadFailure(const char* file, int line, const char* function, const VEXString& name,
                         const VEXString& path, int result, const std::string& reason = {}) {
    const VEXString call = VEXString(function) + "(" + name + ", " + path + ")";
    VEXException failure(file, line, VEX_ERR_LOAD_LIBRARY_FAILED, call, result);
    if (!reason.empty())
        failure.setMessage(failure.getMessage() + ": " + VEXString(reason));
    return traced(failure);
}

VEXString fileNameOf(const VEXString& name) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "buildLibraryName");
    return "lib" + name + ".so";
}

LibraryInfo* findLibraryInfo(const VEXString& name) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "findLibraryInfo");
    for (LibraryInfo& library : table->libraries)
        if (library.name == name)
            return &library;
    return nullptr;
}

// Takes out every library whose entry `withdrawn` picks, and what it picks from the openings in progress.
template <class Picks>
void removeLibraryInfo(const Picks& withdrawn) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "removeLibraryInfo");
    auto& libraries = table->libraries;
    const auto published = [&](const LibraryInfo& library) {
        return withdrawn(library.entry, library.owner);
    };
    libraries.erase(std::remove_if(libraries.begin(), libraries.end(), published), libraries.end());
    for (LibraryInfo& library : libraries)
        for (Opening* opening : library.openings)
            if (withdrawn(opening->entry, opening->owner)) {
                opening->entry = nullptr;
                opening->owner = nullptr;
            }
}

// The entry of a known plug-in. Nothing when the caller is to open it: first, or beside a thread that is
// opening it now. No thread waits here for another's load, since it may hold the dynamic linker's lock, for
// which the other waits; the linker serialises the openings itself. A thread that is opening the plug-in
// already, from one of the plug-in's static initialisers, gets VEX_ERR_STILL_LOADING.
std::optional<Entry> lookUpOrClaim(Opening& opening) {
    const std::lock_guard lock(table->mutex);
    LibraryInfo* library = findLibraryInfo(opening.name);
    if (!library)
        library = &table->libraries.emplace_back(LibraryInfo{opening.name, LibraryInfo::LOADING});
    else if (library->state != LibraryInfo::LOADING)
        return library->entry;
    if (openingHere(opening.name))
        throw traced({VEX_HERE, VEX_ERR_STILL_LOADING, opening.name + " is loading on this thread already"});
    library->openings.push_back(&opening);
    return std::nullopt;
}

// Whether another opening of the library registered an entry. An opening that registered none while
// another did opened, as a rule, the file whose initialisers the linker ran on that other thread, and
// whose opening returns at once: it waits for that outcome, not to publish the file without its entry.
// That other thread has left the linker by then, so the wait holds up nothing it needs.
bool anotherRegistered(const LibraryInfo& library) {
    return std::any_of(library.openings.begin(), library.openings.end(),
                       [](const Opening* opening) { return opening->entry != nullptr; });
}

/// A handle, or null and the reason.
struct Attempt {
    void* handle = nullptr;
    VEXString failure{};
};

/// What a thread's opening came to: whether the plug-in is loaded, and a second reference to it that the
/// thread is to close, since another thread's opening was published first. Of the failures of one load,
/// only the first is reported.
struct Outcome {
    bool loaded = false;
    Entry entry = nullptr;
    void* surplus = nullptr;
    bool firstFailure = false;
};

// Moves the library to the end of the table, which shutdown closes from the end: a plug-in that loads
// another while it is opened is claimed before it but published after it, and so is closed while the other
// is still there for its destruction to use.
LibraryInfo& publish(LibraryInfo& library, const Opening& opening, void* handle) {
    if (opening.entry) {
        library.entry = opening.entry;
        library.owner = opening.owner;
    } else if (!library.entry)
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR,
                  library.name.c_str() << " registered no entry while it was opened, so it has none");
    library.handle = handle;
    library.state = LibraryInfo::LOADED;
    library.failure.clear();
    auto& libraries = table->libraries;
    const auto at = libraries.begin() + (&library - libraries.data());
    std::rotate(at, at + 1, libraries.end());
    return libraries.back();
}

Outcome recordOutcome(Opening& opening, const Attempt& attempt) {
    std::unique_lock lock(table->mutex);
    LibraryInfo* library = findLibraryInfo(opening.name);
    if (library) {
        auto& openings = library->openings;
        openings.erase(std::remove(openings.begin(), openings.end(), &opening), openings.end());
    }
    while (library && library->state == LibraryInfo::LOADING && attempt.handle && !opening.entry &&
           anotherRegistered(*library)) {
        table->opened.wait(lock);
        library = findLibraryInfo(opening.name);
    }
    table->opened.notify_all();
    if (!library)
        return {attempt.handle != nullptr, nullptr, nullptr, !attempt.handle};
    if (library->state == LibraryInfo::LOADED)
        return {true, library->entry, attempt.handle};
    if (attempt.handle)
        return {true, publish(*library, opening, attempt.handle).entry};
    const bool first = library->failure.empty();
    if (first)
        library->failure = attempt.failure;
    if (library->openings.empty())
        library->state = LibraryInfo::NOT_LOADED;
    return {false, nullptr, nullptr, first};
}

// The reason of a failure is in the trace too.
Attempt tryToLoad(const VEXString& name, const VEXString& path) {
    try {
        return {VEXLibraryManager::loadLibraryReally(name, path)};
    } catch (const VEXException& failure) {
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR,
                  "loadLibraryReally() threw VEXException below, setting rc = 2.");
        return {nullptr, traced(failure).getMessage()};
    } catch (...) {
        constexpr char unknown[] = "loadLibraryReally() threw unknown exception, setting rc = 2.";
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR, unknown);
        return {nullptr, unknown};
    }
}

Attempt loadBesideUs(const VEXString& name) {
    const std::unique_ptr<char, decltype(&std::free)> ownFile(vexzrt_loaded_from(), &std::free);
    if (!ownFile) {
        VEX_TRACE(VEX_COMPONENT_GENERAL, VEX_LEVEL_ERROR,
                  "vexzrt_loaded_from() could not resolve zrt path - trying global path");
        return {};
    }
    const VEXString path = ownFile.get();
    return tryToLoad(name, path.substr(0, path.rfind('/') + 1) + fileNameOf(name));
}

// Starts from the end each time, since a closing plug-in takes entries out of the table.
void* nextToClose() {
    const std::lock_guard lock(table->mutex);
    for (auto library = table->libraries.rbegin(); library != table->libraries.rend(); ++library) {
        if (library->state == LibraryInfo::LOADING) {
            traced({VEX_HERE, VEX_ERR_STILL_LOADING,
                    "Attempting to load " + library->name + " during static destruction!"});
        } else if (library->state == LibraryInfo::LOADED) {
            library->state = LibraryInfo::NOT_LOADED;
            if (library->handle)
                return library->handle;
        }
    }
    return nullptr;
}

}  // namespace

void vex::createLibraryTable() {
    if (!table)
        table = new LibraryTable;
}

VEXString vex::loadFailureOf(const VEXString& name) {
    if (!table)
        return {};
    const std::lock_guard lock(table->mutex);
    const LibraryInfo* library = findLibraryInfo(name);
    return library ? library->failure : VEXString();
}

void vex::destroyLibraryTable() noexcept {
    try {
        while (void* handle = table ? nextToClose() : nullptr)
            if (const int result = vex_free_library(handle))
                traced({VEX_HERE, VEX_ERR_FREE_LIBRARY_FAILED, "vex_free_library", result});
    } catch (...) {
        // Without memory or the mutex, the remaining plug-ins stay open until the process ends.
    }
    delete std::exchange(table, nullptr);
}

Entry VEXLibraryManager::loadLibrary(const VEXString& name, const VEXString& path) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "loadLibrary");
    if (!table)
        return nullptr;
    Opening opening{name};
    if (const auto known = lookUpOrClaim(opening))
        return *known;
    const Attempt attempt = [&] {
        const OpeningHere here(opening);
        return tryToLoad(name, path);
    }();
    const Outcome outcome = recordOutcome(opening, attempt);
    if (outcome.surplus)
        if (const int result = vex_free_library(outcome.surplus))
            traced({VEX_HERE, VEX_ERR_FREE_LIBRARY_FAILED, "vex_free_library", result});
    if (outcome.firstFailure)
        throw loadFailure(VEX_HERE, "loadLibraryReally", name, path, threwResult);
    return outcome.entry;
}

void* VEXLibraryManager::loadLibraryReally(const VEXString& name, const VEXString& path) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "loadLibraryReally");
    if (path.empty()) {
        const Attempt beside = loadBesideUs(name);
        if (beside.handle)
            return beside.handle;
        try {
            return loadLibraryReally(name, fileNameOf(name));
        } catch (VEXException& failure) {
            // The failure names both files, and why each did not load.
            if (!beside.failure.empty())
                failure.setMessage(beside.failure + "; " + failure.getMessage());
            throw;
        }
    }
    void* handle = nullptr;
    std::string reason;
    if (const int result = vex::loadLibrary(path.c_str(), &handle, reason))
        throw loadFailure(VEX_HERE, "vex_load_library", name, path, result, reason);
    return handle;
}

void VEXLibraryManager::addLibEntry(const VEXString& name, Entry entry) {
    addLibEntry(name, entry, nullptr);
}

void VEXLibraryManager::addLibEntry(const VEXString& name, Entry entry, const void* owner) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "addLibEntry");
    if (!table)
        return;
    const std::lock_guard lock(table->mutex);
    // What a thread registers while it opens the name belongs to that opening, and is published only if
    // that opening is the one loaded, so that a second file of the name never replaces the first. Anyone
    // else replaces the entry.
    if (Opening* opening = openingHere(name)) {
        opening->entry = entry;
        opening->owner = owner;
        return;
    }
    if (LibraryInfo* library = findLibraryInfo(name)) {
        library->entry = entry;
        library->owner = owner;
        return;
    }
    traced({VEX_HERE, VEX_ERR_LOAD_LIBRARY_FAILED,
            name + " entry not found, hope you're running vexver, otherwise this is an error!"});
    table->libraries.push_back({name, LibraryInfo::LOADED, entry, owner});
}

void VEXLibraryManager::removeLibEntries(Entry entry) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "removeLibEntries");
    if (!table)
        return;
    const std::lock_guard lock(table->mutex);
    removeLibraryInfo([&](Entry registered, const void*) { return registered == entry; });
}

void VEXLibraryManager::removeLibEntriesOf(const void* owner) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "removeLibEntries");
    if (!table)
        return;
    const std::lock_guard lock(table->mutex);
    removeLibraryInfo([&](Entry, const void* registrant) { return registrant == owner; });
}
