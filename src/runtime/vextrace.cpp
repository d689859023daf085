#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vextraceimpl.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

// Whether the calling thread took the mutex of the library's trace for the fork that it is making. The child
// has a copy of it.
thread_local bool heldForFork = false;

// The mutex that a child inherits held. It can be neither released nor destroyed there, so it is only kept.
void* inheritedMutex = nullptr;

}  // namespace

VEXTrace* VEXTrace::s_defaultTracePtr = nullptr;

// Runs `action` under the mutex. A mutex that cannot be released ends the tracing.
template <class Action>
bool VEXTrace::locked(Action action) const noexcept {
    if (vex_src_lock(impl_->mutex_, nullptr) != 0)
        return false;
    bool done = false;
    try {
        done = action();
    } catch (...) {
        // Tracing must never be the reason why an operation fails.
    }
    on_ = impl_->isOpen();
    if (vex_src_unlock(impl_->mutex_, nullptr) == 0)
        return done;
    impl_->dropFile();
    on_ = false;
    return false;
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
    if (vex_src_create(&impl_->mutex_, nullptr) != 0) {
        // This can run before the standard streams are constructed.
        std::fputs("Failed to create resource for VEXTrace, it is impossible to continue.\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    char directory[VEX_PATH_SIZE];
    impl_->fileName_ = VEXString(vex_tmpdir(directory)) + VEXTraceImpl::s_defaultName;
    static const bool forkHandled = pthread_atfork(holdForFork, releaseAfterFork, renewAfterFork) == 0;
    static_cast<void>(forkHandled);
}

// A child has only the thread that forked it, so a mutex that another thread held at that moment would stay
// held in the child for ever. A fork therefore waits until the library's trace is free. The child cannot
// release the mutex, which belongs to the thread of the parent, so it takes a new one; and it drops the
// records in the buffer, which the parent writes itself.
void VEXTrace::holdForFork() noexcept {
    heldForFork = s_defaultTracePtr && vex_src_lock(s_defaultTracePtr->impl_->mutex_, nullptr) == 0;
}

void VEXTrace::releaseAfterFork() noexcept {
    if (std::exchange(heldForFork, false))
        vex_src_unlock(s_defaultTracePtr->impl_->mutex_, nullptr);
}

// Should no new mutex be had, the child's trace is off and has none, so that its members fail at once.
void VEXTrace::renewAfterFork() noexcept {
    if (!std::exchange(heldForFork, false))
        return;
    VEXTrace& trace = *s_defaultTracePtr;
    trace.impl_->used_ = 0;
    inheritedMutex = trace.impl_->mutex_;
    if (vex_src_create(&trace.impl_->mutex_, nullptr) != 0) {
        trace.impl_->mutex_ = nullptr;
        trace.on_ = false;
    }
}

VEXTrace::VEXTrace(const unsigned long& options, const unsigned long& componentMask,
                   const unsigned long& levelMask, const char* fileName, const unsigned int& fileSize,
                   const unsigned int& fileCount)
    : componentMask_(componentMask),
      levelMask_(levelMask),
      impl_(std::make_unique<VEXTraceImpl>(options, fileSize, fileCount)) {
    if (vex_src_create(&impl_->mutex_, nullptr) != 0)
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_CREATE_FAILED);
    turnOn(options, componentMask, levelMask, fileName, fileSize, fileCount);
}

VEXTrace::~VEXTrace() {
    turnOff();
    vex_src_destroy(impl_->mutex_, nullptr);
}

bool VEXTrace::turnOn(const unsigned long& options, const unsigned long& componentMask,
                      const unsigned long& levelMask, const char* fileName, const unsigned int& fileSize,
                      const unsigned int& fileCount) {
    char path[VEX_PATH_SIZE];
    if (!vex_fullpath(path, fileName))
        return false;
    vex::Descriptor file(open(fileName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return file && locked([&] {
               impl_->stop();
               componentMask_ = componentMask;
               levelMask_ = levelMask;
               impl_->options_ = options;
               impl_->fileSize_ = fileSize;
               impl_->fileCount_ = std::clamp(fileCount, 1U, maxFileCount);
               return impl_->start(file.release(), path);
           });
}

bool VEXTrace::turnOff() {
    return locked([&] {
        if (impl_->isOpen()) {
            impl_->stop();
            componentMask_ = levelMask_ = 0;
        }
        return true;
    });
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
    return locked([&] {
        if (!impl_->isOpen())
            return false;
        if (this == s_defaultTracePtr)
            return impl_->writeNested(file, line, level, message, length, libraryDepth);
        auto& depths = ownDepths();
        unsigned long& depth = depths[impl_->serial_];
        const bool written = impl_->writeNested(file, line, level, message, length, depth);
        if (depth == 0)
            depths.erase(impl_->serial_);
        return written;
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
    return accepts(component, level) && locked([&] {
               return accepts(component, level) &&
                      impl_->bufferedWrite(file, line, level, name, std::strlen(name), vex_gettid(),
                                           static_cast<unsigned int>(depth));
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
