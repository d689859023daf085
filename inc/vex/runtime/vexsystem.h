#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

// The library's way to the operating system and to the system library, libvex7sys.so. Only the memory
// functions throw; the others report failure by their result. Every context argument may be null.

/// Binds the functions of the system library. Loading the library does this. Returns 0.
int vexsys_map_function_pointers();
const char* vex_version(void* context);

// Memory. Exhaustion, and a size that does not fit an unsigned int, throw std::bad_alloc.

void* vex_malloc(std::size_t size, void* context);
void* vex_calloc(std::size_t count, std::size_t size, void* context);
void* vex_realloc(void* block, std::size_t size, void* context);
void vex_free(void* block, void* context);
/// Null for a null text.
char* vex_strdup(const char* text, void* context);
/// A `memset` that the compiler cannot leave out: the way to wipe a secret.
void* vex_memset(void* block, int value, std::size_t count, void* context);

// Mutexes, not recursive. The result is 0 or an error number.

int vex_src_create(void** handle, void* context);
int vex_src_lock(void* handle, void* context);
int vex_src_unlock(void* handle, void* context);
int vex_src_destroy(void* handle, void* context);

/// Adds `delta` atomically and returns the value from before.
long vex_atomic_swap(long* counter, long delta);

// Processes and threads. The int results are 0 or an error number.

unsigned long vex_getpid();
unsigned long vex_gettid();
int vex_thread_create(void** handle, void* (*function)(void*), void* argument);
int vex_thread_waitforexit(void* handle, void** result);
/// Frees the handle; neither joins nor detaches the thread.
int vex_thread_destroy(void* handle);

// Dynamic loading. The result is 0, or errno, or the operation's own error code when errno says nothing.

/// Binds at once and makes the library's symbols global. The dynamic linker's reason for a failure is left
/// to `dlerror`.
int vex_load_library(const char* path, void** handle);
int vex_get_func_address(void* handle, const char* name, void** address);
int vex_free_library(void* handle);

// Time. Text buffers hold 26 bytes; a time that cannot be written gives the empty text.

void vex_sleep(unsigned int milliseconds);
void vex_ctime(long time, char* buffer);
void vex_asctime(const std::tm* fields, char* buffer);
void vex_localtime(long time, std::tm* fields);
void vex_gmtime(long time, std::tm* fields);

// Paths. Each function writes to `out` and returns it. The result is null, and `out` is untouched, when
// an argument is null or the text with its NUL would be longer than VEX_PATH_SIZE. `out` may be `path`.

constexpr std::size_t VEX_PATH_SIZE = 1024;

/// The working directory, ending in "/".
char* vex_getcwd(char* out);
/// The absolute path, with "//", "/./" and "/../" resolved in the text. Links are not followed.
char* vex_fullpath(char* out, const char* path);
/// The parent of the directory that really holds /usr/lib/libvex7zrt.so; null when there is no such file.
char* vex_installpath(char* out);
char* vex_tmpdir(char* out);
/// What follows the last "/".
char* vex_filename(char* out, const char* path);
/// Everything up to and including the last "/"; "./" when there is none.
char* vex_dirname(char* out, const char* path);
/// The path without its extension. The directory stays.
char* vex_basename(char* out, const char* path);
/// The extension with its ".", or the empty text.
char* vex_extnname(char* out, const char* path);

// Files. Unless noted, the results are those of the POSIX call; a null path gives -1.

int vex_chdir(const char* path);
int vex_access(const char* path, int mode);
int vex_rename(const char* from, const char* to);
int vex_fileno(std::FILE* stream);
int vex_chsize(int fd, unsigned int size);
/// The size in bytes, or -1.
long vex_filesize(int fd);

/// The flags of vex_lockfile. Without them it waits for a shared lock.
enum VEXLockFlag : int { VEX_LOCK_NO_WAIT = 1, VEX_LOCK_EXCLUSIVE = 2 };

/// POSIX record locks. The result is 0 or errno.
int vex_lockfile(int fd, unsigned int start, unsigned int length, int flags);
int vex_unlockfile(int fd, unsigned int start, unsigned int length);

/// Open a file and lock its first byte without waiting. The result is 0, errno when the file does not
/// open, or -1 when it is locked; then `fd` is -1. `lockResult`, if given, receives vex_lockfile's result.
/// The shared form drops every flag that could change the file.
int vex_openSharedRead(int& fd, const char* path, int flags, int* lockResult = nullptr);
int vex_openExclusive(int& fd, const char* path, int flags, unsigned long mode, int* lockResult = nullptr);

// Network byte order. An unsigned long stands for its low four bytes. Null pointers are left alone.

unsigned short vex_hton(unsigned short value);
unsigned long vex_hton(unsigned long value);
void* vex_hton(void* out, unsigned short value);
void* vex_hton(void* out, unsigned long value);
void* vex_hton16(void* out, const void* in, unsigned int count);
void* vex_hton32(void* out, const void* in, unsigned int count);
/// Copy `count` bytes unchanged; the ranges may overlap. Null when either pointer is.
void* vex_htoncpy(void* out, const void* in, unsigned int count);
void* vex_ntohcpy(void* out, const void* in, unsigned int count);
