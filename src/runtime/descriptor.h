#pragma once

#include <cstddef>
#include <utility>

namespace vex {

/// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() { close(); }

    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    /// False when the system reports a failure, which may be that of an earlier write.
    bool close();

private:
    int fd_;
};

/// Writes all of the bytes, through signals and short writes.
bool writeAll(int fd, const void* bytes, std::size_t count);

/// Reads until `count` bytes are in or the file ends. Returns how many came, or -1.
long readUpTo(int fd, void* bytes, std::size_t count);

}  // namespace vex
