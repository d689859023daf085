#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vextraceimpl.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "runtime/descriptor.h"

namespace {

constexpr unsigned int maxFileCount = 1000;

// Every scope counts in the library's trace while it is on, whatever the filter, so each thread keeps its
// depth there itself: a scope whose records are dropped then takes no lock, and a process forked while
// other threads are in such scopes does not wait for them.
thread_local unsigned long libraryDepth = 0;

// Each thread's depth in the other traces, by their serials. The depths end with their thread, so that none
// passes to a thread that reuses its id, and a depth that is back to 0 is forgotten.
std::map<std::uint64_t, unsigned long>& ownDepths() {
    thread_local std::map<std::uint64_t, unsigned long> depths;
    return depths;
}

// A number that tells this process from every process whose memory it has, on a page that fork gives a
// child filled with zeros: a child tells that it is new by one load, before any fork handler has run,
// whatever their order, and nothing is done before a fork or in the parent, so that a fork never waits for a
// trace, nor for a thread that holds a lock of the application while it writes to one. The number is not the
// process id, which a child may share with its parent or an older ancestor, as the first process of each
// PID namespace does: it is one more than any that an ancestor took before the fork, and so differs from
// all of theirs. Where no such page can be had, the id is asked of the system each time.
class ThisProcess {
public:
    ThisProcess() {
        const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* page = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return;
        if (madvise(page, size, MADV_WIPEONFORK) != 0) {
            munmap(page, size);
            return;
        }
        id_ = new (page) std::atomic<unsigned long>(0);
    }

    unsigned long id() const noexcept {
        if (!id_)
            return static_cast<unsigned long>(getpid());
        unsigned long id = id_->load(std::memory_order_relaxed);
        if (id != 0)
            return id;
        // Of threads that find the page empty at once, the first to fill it gives every one its number.
        const unsigned long fresh = taken_.fetch_add(1, std::memory_order_relaxed) + 1;
        return id_->compare_exchange_strong(id, fresh, std::memory_order_relaxed) ? fresh : id;
    }

private:
    std::atomic<unsigned long>* id_ = nullptr;
    /// The last number given, which a child inherits: ordinary memory, unlike the page.
    mutable std::atomic<unsigned long> taken_{0};
};

// Made with the library's trace, as the library loads, and so before any thread can fork.
const ThisProcess& thisProcess() {
    static const ThisProcess process;
    return process;
}

// Marks a trace whose locks a thread of the process with that id is making anew.
constexpr unsigned long renewing = 1UL << 63;

}  // namespace

VEXTrace* VEXTrace::s_defaultTracePtr = nullptr;

// A child has only the thread that forked it, so a lock that another thread held at that moment would stay
// held there for ever, and whatever that thread was changing stays half changed. Neither lock can be
// released in the child, so both are made anew; the inherited ones are destroyed when they were free and
// kept otherwise. Should no new lock be had, the child's trace is off and lacks it, so that its members
// fail at once. The first thread of a process to find the trace made for another renews it, and any other
// waits the moment that takes; a renewal that a thread of the parent had begun is begun again.
void VEXTrace::renewAfterFork() const noexcept {
    const unsigned long now = thisProcess().id();
    unsigned long seen = impl_->process_.load(std::memory_order_acquire);
    while (seen != now) {
        if (seen == (now | renewing)) {
            sched_yield();
            seen = impl_->process_.load(std::memory_order_acquire);
            continue;
        }
        if (!impl_->process_.compare_exchange_weak(seen, now | renewing, std::memory_order_acquire))
            continue;
        bool renewed = true;
        for (void** lock : {&impl_->mutex_, &impl_->turnMutex_}) {
            void* inherited = std::exchange(*lock, nullptr);
            if (vex_src_create(lock, nullptr) != 0) {
                *lock = nullptr;
                renewed = false;
            }
            vex_src_destroy(inherited, nullptr);
        }
        impl_->renewAfterFork();
        impl_->open_ = impl_->open_ && renewed;
        on_ = impl_->isOpen();
        impl_->process_.store(now, std::memory_order_release);
        return;
    }
}

// Runs `action` under the mutex. A mutex that cannot be released ends the tracing.
template <class Action>
bool VEXTrace::locked(Action action) const noexcept {
    renewAfterFork();
    if (vex_src_lock(impl_->mutex_, nullptr) != 0)
        return false;
    impl_->held_ = true;
    bool done = false;
    try {
        done = action();
    } catch (...) {
        // Tracing must never be the reason why an operation fails.
    }
    on_ = impl_->isOpen();
    impl_->held_ = false;
    if (vex_src_unlock(impl_->mutex_, nullptr) == 0)
        return done;
    impl_->open_ = false;
    on_ = false;
    return false;
}

// Runs `action` with the turn at the file, which is taken before the mutex and never while holding it.
template <class Action>
bool VEXTrace::withTurn(Action action) noexcept {
    renewAfterFork();
    if (vex_src_lock(impl_->turnMutex_, nullptr) != 0)
        return false;
    bool done = false;
    try {
        done = action();
    } catch (...) {
        // As above.
    }
    vex_src_unlock(impl_->turnMutex_, nullptr);
    return done;
}

// `add` adds the record under the mutex and says whether it did and whether records must reach the file.
// Then this thread waits for the turn at the file without holding the mutex, so that other threads go on
// writing to the buffer meanwhile.
template <class Add>
bool VEXTrace::record(Add add) {
    std::uint64_t end = 0;
    bool due = false;
    const bool added = locked([&] {
        if (!impl_->isOpen() || !add(due))
            return false;
        end = impl_->queued_;
        return true;
    });
    return added && (!due || withTurn([&] { return deliver(end); }));
}

// With the turn at the file: writes every record that waits, unless the record that ends at `end` was
// written meanwhile by the thread that had the turn before.
bool VEXTrace::deliver(std::uint64_t end) {
    VEXTraceImpl::Taken taken;
    if (!locked([&] {
            if (impl_->settled_ < end)
                taken = impl_->take();
            return true;
        }))
        return false;
    const auto flushed = impl_->flush(taken);
    return locked([&] {
        if (taken.end != 0)
            impl_->settle(taken, flushed);
        return impl_->reached(end);
    });
}

// With the turn at the file: writes the last records to the file and closes it. The trace takes no record
// meanwhile, and a child forked meanwhile finds it off.
bool VEXTrace::stop() {
    bool wasOpen = false;
    VEXTraceImpl::Taken taken;
    const bool begun = locked([&] {
        wasOpen = impl_->isOpen();
        if (wasOpen) {
            impl_->changing_ = true;
            impl_->beginStop();
            taken = impl_->take();
        }
        return true;
    });
    if (!begun || !wasOpen)
        return begun;
    const auto flushed = impl_->flush(taken);
    return locked([&] {
        impl_->settle(taken, flushed);
        impl_->endStop();
        componentMask_ = levelMask_ = 0;
        impl_->changing_ = false;
        return true;
    });
}

template <class Value>
Value VEXTrace::readSetting(Value VEXTraceImpl::*setting) const {
    Value value{};
    const bool done = locked([&] {
        value = *impl_.*setting;
        return true;
    });
    return done ? value : Value{};
}

template <class Value>
Value VEXTrace::replaceSetting(Value VEXTraceImpl::*setting, Value value) {
    const bool done = locked([&] {
        *impl_.*setting = value;
        return true;
    });
    return done ? value : Value{};
}

VEXTrace::VEXTrace()
    : componentMask_(VEX_TRACE_ALL),
      levelMask_(VEX_TRACE_ALL),
      impl_(std::make_unique<VEXTraceImpl>(0, defaultFileSize, 1)) {
    if (vex_src_create(&impl_->mutex_, nullptr) != 0 || vex_src_create(&impl_->turnMutex_, nullptr) != 0) {
        // This can run before the standard streams are constructed.
        std::fputs("Failed to create resource for VEXTrace, it is impossible to continue.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    char directory[VEX_PATH_SIZE];
    impl_->fileName_ = VEXString(vex_tmpdir(directory)) + VEXTraceImpl::s_defaultName;
    impl_->process_ = thisProcess().id();
}

VEXTrace::VEXTrace(const unsigned long& options, const unsigned long& componentMask,
                   const unsigned long& levelMask, const char* fileName, const unsigned int& fileSize,
                   const unsigned int& fileCount)
    : componentMask_(componentMask),
      levelMask_(levelMask),
      impl_(std::make_unique<VEXTraceImpl>(options, fileSize, fileCount)) {
    if (vex_src_create(&impl_->mutex_, nullptr) != 0)
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_CREATE_FAILED);
    if (vex_src_create(&impl_->turnMutex_, nullptr) != 0) {
        vex_src_destroy(impl_->mutex_, nullptr);
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_CREATE_FAILED);
    }
    impl_->process_ = thisProcess().id();
    turnOn(options, componentMask, levelMask, fileName, fileSize, fileCount);
}

VEXTrace::~VEXTrace() {
    turnOff();
    vex_src_destroy(impl_->mutex_, nullptr);
    vex_src_destroy(impl_->turnMutex_, nullptr);
}

bool VEXTrace::turnOn(const unsigned long& options, const unsigned long& componentMask,
                      const unsigned long& levelMask, const char* fileName, const unsigned int& fileSize,
                      const unsigned int& fileCount) {
    char path[VEX_PATH_SIZE];
    if (!vex_fullpath(path, fileName))
        return false;
    vex::Descriptor file(open(fileName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return file && withTurn([&] {
               bool due = false;
               std::uint64_t end = 0;
               const bool started = stop() && locked([&] {
                                        impl_->changing_ = true;
                                        componentMask_ = componentMask;
                                        levelMask_ = levelMask;
                                        impl_->options_ = options;
                                        impl_->fileSize_ = fileSize;
                                        impl_->fileCount_ = std::clamp(fileCount, 1U, maxFileCount);
                                        due = impl_->start(file.release(), path);
                                        end = impl_->queued_;
                                        return true;
                                    });
               const bool delivered = started && (!due || deliver(end));
               impl_->changing_ = false;
               return delivered;
           });
}

bool VEXTrace::turnOff() {
    return withTurn([&] { return stop(); });
}

bool VEXTrace::setFilter(const unsigned long& componentMask, const unsigned long& levelMask) {
    return locked([&] {
        componentMask_ = componentMask;
        levelMask_ = levelMask;
        return true;
    });
}

unsigned int VEXTrace::setFileSize(const unsigned int& fileSize) {
    return replaceSetting(&VEXTraceImpl::fileSize_, fileSize);
}

unsigned int VEXTrace::setFileCount(const unsigned int& fileCount) {
    return replaceSetting(&VEXTraceImpl::fileCount_, fileCount);
}

unsigned long VEXTrace::getOptions() const {
    return readSetting(&VEXTraceImpl::options_);
}

unsigned int VEXTrace::getFileSize() const {
    return readSetting(&VEXTraceImpl::fileSize_);
}

unsigned int VEXTrace::getFileCount() const {
    return readSetting(&VEXTraceImpl::fileCount_);
}

VEXString VEXTrace::getFileName() const {
    return readSetting(&VEXTraceImpl::fileName_);
}

bool VEXTrace::write(const char* file, unsigned int line, unsigned long level, const char* message,
                     unsigned int length) {
    return record([&](bool& due) {
        if (this == s_defaultTracePtr) {
            due = impl_->writeNested(file, line, level, message, length, libraryDepth);
            return true;
        }
        auto& depths = ownDepths();
        unsigned long& depth = depths[impl_->serial_];
        due = impl_->writeNested(file, line, level, message, length, depth);
        if (depth == 0)
            depths.erase(impl_->serial_);
        return true;
    });
}

bool VEXTrace::write(const char* file, unsigned int line, const unsigned long& component,
                     const unsigned long& level, std::ostrstream& text) {
    const auto length = static_cast<unsigned int>(text.pcount());
    const bool written =
        accepts(component, level) && length > 0 && write(file, line, level, text.str(), length);
    text.freeze(false);
    return written;
}

// The filter is asked again under the mutex, since the trace may have been turned off meanwhile.
bool VEXTrace::writeScope(const char* file, unsigned int line, unsigned long component, unsigned long level,
                          const char* name, unsigned long depth) {
    return accepts(component, level) && record([&](bool& due) {
               if (!accepts(component, level))
                   return false;
               due = impl_->bufferedWrite(file, line, level, name, std::strlen(name), vex_gettid(),
                                          static_cast<unsigned int>(depth));
               return true;
           });
}

void VEXTraceScope::enter(const char* file, unsigned int line, const char* name) noexcept {
    counted_ = true;
    const unsigned long depth = ++libraryDepth;
    if (name && VEXTrace::s_defaultTracePtr->writeScope(file, line, component_, VEX_LEVEL_ENTRY, name, depth))
        name_ = name;
}

void VEXTraceScope::leave() noexcept {
    const unsigned long depth = libraryDepth;
    if (libraryDepth > 0)
        --libraryDepth;
    if (name_ && VEXTrace::s_defaultTracePtr)
        VEXTrace::s_defaultTracePtr->writeScope(nullptr, 0, component_, VEX_LEVEL_EXIT, name_, depth);
}
