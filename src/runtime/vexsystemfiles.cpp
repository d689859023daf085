// Paths, files and record locks.

#include <vex/runtime/vexsystem.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "runtime/descriptor.h"

namespace {

// Wraps POSIX path, file and lock calls behind functions that report failure by a null pointer, -1
// or an error number. The path functions cut views out of their input and pass the result to
// deliver, which does the length check and copies into the caller's buffer. The two opening
// functions share openLocked, which opens a file and then takes a lock on its first byte through
// vex_lockfile.
constexpr auto nowhere = std::string_view::npos;

// `out` must have room for VEX_PATH_SIZE bytes, terminator included; longer text is refused, never
// cut. memmove allows a caller to pass the same buffer as input and output.
char* deliver(char* out, std::string_view text) {
    if (!out || text.size() >= VEX_PATH_SIZE)
        return nullptr;
    std::memmove(out, text.data(), text.size());
    out[text.size()] = '\0';
    return out;
}

// Empty when the path has no "/".
std::string_view directoryOf(std::string_view path) {
    // Without a "/", rfind gives npos, and adding 1 wraps it to 0.
    return path.substr(0, path.rfind('/') + 1);
}

// Searching for "/" as well keeps a dot in a folder name from counting: "/a.b/c" stays whole,
// while "/a/b.txt" becomes "/a/b".
std::string_view withoutExtension(std::string_view path) {
    const auto last = path.find_last_of("./");
    return last != nowhere && path[last] == '.' ? path.substr(0, last) : path;
}

// The last component stays as it is: only a "/" after it makes "." or ".." a step.
std::string normalised(std::string_view absolute) {
    std::string result = "/";
    for (auto end = absolute.find('/'); end != nowhere; end = absolute.find('/')) {
        const auto component = absolute.substr(0, end);
        // `result` ends with "/" throughout the loop, so the search starts before that one:
        // "/a/b/" becomes "/a/". At the root, ".." is dropped.
        if (component == ".." && result != "/")
            result.resize(result.rfind('/', result.size() - 2) + 1);
        else if (!component.empty() && component != "." && component != "..")
            result.append(component) += '/';
        absolute.remove_prefix(end + 1);
    }
    return result.append(absolute);
}

// A `length` of 0 reaches to the end of the file, however far it grows.
int setLock(int fd, int command, short type, unsigned int start, unsigned int length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    if (fcntl(fd, command, &range) == 0)
        return 0;
    return errno ? errno : -1;
}

// Returns the errno of a failed open, leaving `lockResult` untouched, or -1 when the lock is
// refused. `fd` is -1 unless both steps succeed.
int openLocked(int& fd, const char* path, int flags, mode_t mode, int lockFlags, int* lockResult) {
    fd = -1;
    vex::Descriptor file(open(path, flags, mode));
    if (!file)
        return errno;
    const int locked = vex_lockfile(file.get(), 0, 1, lockFlags | VEX_LOCK_NO_WAIT);
    if (lockResult)
        *lockResult = locked;
    if (locked != 0)
        return -1;
    fd = file.release();
    return 0;
}

}  // namespace

char* vex_getcwd(char* out) {
    char directory[VEX_PATH_SIZE];
    if (!getcwd(directory, sizeof directory))
        return nullptr;
    const std::string text = directory;
    return deliver(out, text.back() == '/' ? text : text + '/');
}

char* vex_fullpath(char* out, const char* path) {
    char start[VEX_PATH_SIZE] = "";
    if (!path || std::strlen(path) > VEX_PATH_SIZE || (*path != '/' && !vex_getcwd(start)))
        return nullptr;
    // `start` is empty for an absolute path. The size limit applies after normalising, which works
    // on text alone and follows no symbolic links.
    return deliver(out, normalised(start + std::string(path)));
}

char* vex_installpath(char* out) {
    char file[PATH_MAX];
    if (!realpath("/usr/lib/libvex7zrt.so", file))
        return nullptr;
    // Goes up one folder from the resolved library: "/opt/v/lib/x.so" gives "/opt/v/".
    const auto directory = directoryOf(file);
    return deliver(out,
                   directory == "/" ? directory : directoryOf(directory.substr(0, directory.size() - 1)));
}

char* vex_tmpdir(char* out) {
    return deliver(out, "/tmp/");
}

char* vex_filename(char* out, const char* path) {
    return path ? deliver(out, path + directoryOf(path).size()) : nullptr;
}

char* vex_dirname(char* out, const char* path) {
    if (!path)
        return nullptr;
    const auto directory = directoryOf(path);
    return deliver(out, directory.empty() ? "./" : directory);
}

// Keeps the folder, so this result followed by that of vex_extnname spells the path again.
char* vex_basename(char* out, const char* path) {
    return path ? deliver(out, withoutExtension(path)) : nullptr;
}

char* vex_extnname(char* out, const char* path) {
    return path ? deliver(out, path + withoutExtension(path).size()) : nullptr;
}

int vex_chdir(const char* path) {
    return path ? chdir(path) : -1;
}

int vex_access(const char* path, int mode) {
    return path ? access(path, mode) : -1;
}

int vex_rename(const char* from, const char* to) {
    return from && to ? std::rename(from, to) : -1;
}

int vex_fileno(std::FILE* stream) {
    return stream ? fileno(stream) : -1;
}

int vex_chsize(int fd, unsigned int size) {
    return ftruncate(fd, size);
}

long vex_filesize(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_size : -1;
}

// Waits for a conflicting lock unless VEX_LOCK_NO_WAIT is set; VEXTraceImpl::lockFile relies on
// the waiting form.
int vex_lockfile(int fd, unsigned int start, unsigned int length, int flags) {
    return setLock(fd, flags & VEX_LOCK_NO_WAIT ? F_SETLK : F_SETLKW,
                   flags & VEX_LOCK_EXCLUSIVE ? F_WRLCK : F_RDLCK, start, length);
}

int vex_unlockfile(int fd, unsigned int start, unsigned int length) {
    return setLock(fd, F_SETLK, F_UNLCK, start, length);
}

int vex_openSharedRead(int& fd, const char* path, int flags, int* lockResult) {
    // With these bits cleared the access mode is O_RDONLY, and without O_CREAT the mode of 0 goes
    // unused.
    constexpr int changing = O_WRONLY | O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_EXCL;
    return openLocked(fd, path, flags & ~changing, 0, 0, lockResult);
}

// `flags` must ask for write access, since fcntl refuses a write lock on a read-only descriptor.
int vex_openExclusive(int& fd, const char* path, int flags, unsigned long mode, int* lockResult) {
    return openLocked(fd, path, flags, static_cast<mode_t>(mode), VEX_LOCK_EXCLUSIVE, lockResult);
}
