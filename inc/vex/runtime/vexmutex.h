#pragma once

/// A mutex, not recursive, for use with `std::lock_guard`. Failures throw VEXException.
class VEXMutex {
public:
    VEXMutex();
    VEXMutex(const VEXMutex&) = delete;
    VEXMutex& operator=(const VEXMutex&) = delete;
    ~VEXMutex();

    void lock();
    void unlock();

private:
    void* handle_ = nullptr;
};
