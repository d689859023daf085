/*
 * Closes descriptors and moves whole blocks through them, resuming after signals and partial
 * transfers.
 */
#include "runtime/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace vex {

bool Descriptor::close() {
    // `release` forgets the number before the system call, so the destructor cannot close it a
    // second time, even after a failure.
    return !*this || ::close(release()) == 0;
}

bool writeAll(int fd, const void* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
        const ssize_t written = ::write(fd, static_cast<const char*>(bytes) + done, count - done);
        // If 3 of 10 bytes go out, the next round offers the other 7.
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0 || errno != EINTR)
            return false;
    }
    return true;
}

long readUpTo(int fd, void* bytes, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(fd, static_cast<char*>(bytes) + done, count - done);
        if (got == 0)
            break;
        if (got > 0)
            done += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            return -1;
    }
    return static_cast<long>(done);
}

}  // namespace vex
