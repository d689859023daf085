#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vexthread.h>

#include <memory>
#include <utility>

VEXThread* VEXThread::create(void* (*function)(void*), void* argument) {
    // The object comes first: once the thread runs, nothing may fail and leave it without an owner.
    auto thread = std::make_unique<VEXThread>(nullptr);
    if (const int result = vex_thread_create(&thread->handle_, function, argument))
        throw VEXException(VEX_HERE, VEX_ERR_THREAD_CREATE_FAILED, "vex_thread_create", result);
    return thread.release();
}

VEXThread::~VEXThread() {
    vex_thread_destroy(handle_);
}

void* VEXThread::waitForExit() {
    void* value = nullptr;
    if (const int result = vex_thread_waitforexit(handle_, &value))
        throw VEXException(VEX_HERE, VEX_ERR_WAIT_FOR_THREAD_EXIT_FAILED, "vex_thread_waitforexit", result);
    // Joining a thread twice is undefined; without a handle, a second wait is refused with EINVAL.
    vex_thread_destroy(std::exchange(handle_, nullptr));
    return value;
}
