#pragma once

#include <vex/runtime/vexstring.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>

// std::ostrstream is part of our interface. Its header warns every includer unless this macro is unset.
#pragma push_macro("__DEPRECATED")
#undef __DEPRECATED
#include <strstream>
#pragma pop_macro("__DEPRECATED")

class VEXTraceImpl;

// Levels: the kinds of record, as bits of the level mask.
constexpr unsigned long VEX_LEVEL_MESSAGE = 0x1;
constexpr unsigned long VEX_LEVEL_ERROR = 0x2;
constexpr unsigned long VEX_LEVEL_DATA = 0x8;
constexpr unsigned long VEX_LEVEL_EXIT = 0x40000000;
constexpr unsigned long VEX_LEVEL_ENTRY = 0x80000000;

// Components: who writes a record, as bits of the component mask.
constexpr unsigned long VEX_COMPONENT_GENERAL = 0x1;      ///< runtime, data stores and their items, HTTP
constexpr unsigned long VEX_COMPONENT_ASN = 0x2;          ///< VEXASNUtility
constexpr unsigned long VEX_COMPONENT_CRYPTO = 0x4;       ///< the crypto framework
constexpr unsigned long VEX_COMPONENT_KEYDB = 0x8;        ///< key-database connection and utility
constexpr unsigned long VEX_COMPONENT_VALIDATION = 0x10;  ///< validators and their methods
constexpr unsigned long VEX_COMPONENT_CACHE = 0x20;       ///< CRL cache, memory sources, stash files
constexpr unsigned long VEX_COMPONENT_SOURCE = 0x40;      ///< CryptoAPI and PKCS #11 data sources
constexpr unsigned long VEX_COMPONENT_ACCESS = 0x100;  ///< directory and token connections, PKCS #8 and #12
constexpr unsigned long VEX_COMPONENT_SLOT = 0x200;    ///< slot trust points
constexpr unsigned long VEX_COMPONENT_CAPI = 0x800;    ///< CryptoAPI connection, CSP trust points

/// Both masks: everything.
constexpr unsigned long VEX_TRACE_ALL = 0xFFFFFFFF;
/// The option that writes each record to the file at once.
constexpr unsigned long VEX_TRACE_UNBUFFERED = 0x1;

/// A binary trace file that threads and processes may share, rotated through numbered copies.
///
/// The file is a series of records whose numbers are big-endian 32-bit words: options, time, process,
/// thread, level, depth, the counted source file name, the line, and the counted message.
/// Members report failure by their result (false, 0 or empty). No thread holds a trace's mutex while it
/// waits for another process: a thread whose records must reach the file waits for the file's lock, while
/// the others go on adding records to the buffer. A fork never waits for a trace. In the child every trace
/// has new locks and an empty buffer, and the records that the parent had not yet written are left to the
/// parent; a trace that the parent was turning on or off at that moment is off in the child. A child is told
/// from its parent even where it has its parent's process id, as the first process of a PID namespace may,
/// except where the system gives no memory that a fork fills with zeros (MADV_WIPEONFORK, Linux 4.14 and
/// later): there a process is told by its id alone.
class VEXTrace {
public:
    /// The trace that the library writes to. Off until the application turns it on; null after unloading.
    static VEXTrace* s_defaultTracePtr;
    static constexpr unsigned int defaultFileSize = 25 * 1024 * 1024;
    static constexpr unsigned int defaultFileCount = 5;

    /// A trace that is off. Ends the process when it cannot have a mutex.
    VEXTrace();
    /// Calls `turnOn`. Throws VEX_ERR_MUTEX_CREATE_FAILED when it cannot have a mutex.
    VEXTrace(const unsigned long& options, const unsigned long& componentMask, const unsigned long& levelMask,
             const char* fileName, const unsigned int& fileSize, const unsigned int& fileCount);
    ~VEXTrace();

    /// Appends to `fileName`, which is created for its owner only. A file that grows past `fileSize` is
    /// rotated; `fileCount` (1 to 1000) includes the live file. If the file does not open, nothing changes.
    /// A live file that cannot be emptied goes on growing, and whichever process writes to it tries again at
    /// each later rotation. Where copies are kept, the file has a single one, which ends with a notice; the
    /// next rotation comes when the file has grown by another `fileSize` past that copy, and brings it up
    /// to date first. Once the file is emptied, its copy holds all of it without the notice. The file is
    /// emptied only once its copy is whole on disk: where the disk has no room for it, the oldest copies make
    /// way for it, and a copy that still cannot be written leaves the file growing, which says so once; it
    /// is tried again once the file has grown by another `fileSize`, or where it lacked room, once records
    /// that were cut short can be written again. Each record is appended whole or not at all, except in a
    /// live file that is append-only: there what a write cut short left of a record stays. A file that is
    /// deleted gives way at the next write to the one that `fileName` names, made anew if need be, and where
    /// that cannot be opened, is tried again every 64 writes; one that is moved away gives way within 64
    /// writes to the file. A file that the trace finds empty there starts with the turn-on notice and the
    /// header texts, as a new file does.
    bool turnOn(const unsigned long& options, const unsigned long& componentMask,
                const unsigned long& levelMask, const char* fileName, const unsigned int& fileSize,
                const unsigned int& fileCount);
    bool turnOff();

    bool setFilter(const unsigned long& componentMask, const unsigned long& levelMask);
    /// Return the value now in force.
    unsigned int setFileSize(const unsigned int& fileSize);
    unsigned int setFileCount(const unsigned int& fileCount);

    unsigned long getOptions() const;
    unsigned int getFileSize() const;
    unsigned int getFileCount() const;
    VEXString getFileName() const;

    /// The filter, which a writer asks before it builds any text. Takes no lock.
    bool accepts(unsigned long component, unsigned long level) const {
        constexpr auto relaxed = std::memory_order_relaxed;
        return on_.load(relaxed) && (component & componentMask_.load(relaxed)) &&
               (level & levelMask_.load(relaxed));
    }
    /// The filter of the library's own trace.
    static bool defaultAccepts(unsigned long component, unsigned long level) {
        return s_defaultTracePtr && s_defaultTracePtr->accepts(component, level);
    }

    /// Writes a record without asking the filter. `file` may be null. An entry raises the calling thread's
    /// depth in this trace before its record, and an exit lowers it after; a thread's depths end with it.
    bool write(const char* file, unsigned int line, unsigned long level, const char* message,
               unsigned int length);
    /// Writes `text` if it is not empty and passes the filter, and leaves the stream unfrozen.
    bool write(const char* file, unsigned int line, const unsigned long& component,
               const unsigned long& level, std::ostrstream& text);

private:
    friend class VEXTraceScope;

    /// Whether the library's trace is on: all that a scope asks while tracing is off. Takes no lock.
    static bool defaultIsOn() {
        return s_defaultTracePtr && s_defaultTracePtr->on_.load(std::memory_order_relaxed);
    }
    /// Writes the entry or exit record of a scope at `depth`, if the filter lets it through. Takes the
    /// mutex only then, so that a scope whose records are dropped takes no lock.
    bool writeScope(const char* file, unsigned int line, unsigned long component, unsigned long level,
                    const char* name, unsigned long depth);

    /// In a child: makes the locks anew, and drops what the parent's threads left, before the first lock.
    void renewAfterFork() const noexcept;
    template <class Action>
    bool locked(Action action) const noexcept;
    template <class Action>
    bool withTurn(Action action) noexcept;
    template <class Add>
    bool record(Add add);
    bool deliver(std::uint64_t end);
    bool stop();
    template <class Value>
    Value replaceSetting(Value VEXTraceImpl::*setting, Value value);
    template <class Value>
    Value readSetting(Value VEXTraceImpl::*setting) const;

    mutable std::atomic<bool> on_{false};
    std::atomic<unsigned long> componentMask_;
    std::atomic<unsigned long> levelMask_;
    std::unique_ptr<VEXTraceImpl> impl_;
};

/// Writes an entry record to the library's trace, and the matching exit record however the scope is left.
///
/// A record's depth is the number of scopes open on its thread, whichever records the filter lets through:
/// every scope that begins while the trace is on counts until it ends, even if the trace is turned off
/// meanwhile. A scope that begins while the trace is off costs one test and is not counted. Each thread
/// keeps its depth without a lock.
class VEXTraceScope {
public:
    /// `name` must outlive the scope.
    VEXTraceScope(const char* file, unsigned int line, const unsigned long& component, const char* name)
        : component_(component) {
        if (VEXTrace::defaultIsOn())
            enter(file, line, name);
    }
    VEXTraceScope(const VEXTraceScope&) = delete;
    VEXTraceScope& operator=(const VEXTraceScope&) = delete;
    ~VEXTraceScope() {
        if (counted_)
            leave();
    }

private:
    void enter(const char* file, unsigned int line, const char* name) noexcept;
    void leave() noexcept;

    unsigned long component_;
    const char* name_ = nullptr;  ///< null unless the entry was written
    bool counted_ = false;        ///< whether the scope is in its thread's depth
};

/// Traces the entry to and the exit from the enclosing function.
#define VEX_TRACE_SCOPE(component, name) \
    const VEXTraceScope vexTraceScope(__FILE__, __LINE__, component, name)

/// Writes a message, given as stream insertions that are evaluated only when the filter lets it through:
/// `VEX_TRACE(VEX_COMPONENT_CACHE, VEX_LEVEL_MESSAGE, "kept " << count << " lists")`.
#define VEX_TRACE(component, level, insertions)                                                     \
    do {                                                                                            \
        if (VEXTrace::defaultAccepts(component, level)) {                                           \
            std::ostrstream vexTraceText;                                                           \
            vexTraceText << insertions;                                                             \
            VEXTrace::s_defaultTracePtr->write(__FILE__, __LINE__, component, level, vexTraceText); \
        }                                                                                           \
    } while (false)

/// Writes the record of a VEXException to the library's trace.
#define VEX_TRACE_EXCEPTION(component, exception)                       \
    do {                                                                \
        if (VEXTrace::s_defaultTracePtr)                                \
            (exception).trace(component, *VEXTrace::s_defaultTracePtr); \
    } while (false)
