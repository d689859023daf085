#pragma once

/// A joinable thread. Failures throw VEXException.
class VEXThread {
public:
    /// Starts `function(argument)`. The caller waits for the thread and then deletes the result.
    static VEXThread* create(void* (*function)(void*), void* argument);

    /// Takes over a handle from `vex_thread_create`.
    explicit VEXThread(void* handle) : handle_(handle) {}
    VEXThread(const VEXThread&) = delete;
    VEXThread& operator=(const VEXThread&) = delete;
    ~VEXThread();

    /// Returns what the thread's function returned. A second call throws VEX_ERR_WAIT_FOR_THREAD_EXIT_FAILED
    /// with EINVAL, since the thread has been joined already.
    void* waitForExit();

private:
    void* handle_;
};
