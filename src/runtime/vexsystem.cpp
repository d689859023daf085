// Memory and mutexes, which the system library provides; threads, loading, time and byte order.

#include <vex/runtime/vexerrors.h>
#include <vex/runtime/vexsystem.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <vexsys.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "runtime/linker.h"

namespace {

struct {
    decltype(&vexsys::vex_malloc) malloc;
    decltype(&vexsys::vex_calloc) calloc;
    decltype(&vexsys::vex_realloc) realloc;
    decltype(&vexsys::vex_free) free;
    decltype(&vexsys::vex_strdup) strdup;
    decltype(&vexsys::vex_src_create) create;
    decltype(&vexsys::vex_src_lock) lock;
    decltype(&vexsys::vex_src_unlock) unlock;
    decltype(&vexsys::vex_src_destroy) destroy;
    decltype(&vexsys::vex_version) version;
} systemLibrary;

unsigned int narrowed(std::size_t size) {
    if (size > UINT_MAX)
        throw std::bad_alloc();
    return static_cast<unsigned int>(size);
}

template <class Block>
Block* granted(Block* block) {
    if (!block)
        throw std::bad_alloc();
    return block;
}

// The dynamic linker need not set errno, so an old value must not be taken for its answer.
template <class Call>
int linkerResult(int fallback, Call succeeds) {
    errno = 0;
    if (succeeds())
        return 0;
    return errno ? errno : fallback;
}

template <class Word>
void* convertWords(void* out, const void* in, unsigned int count, Word (*convert)(Word)) {
    for (std::size_t i = 0; out && in && i < count; ++i) {
        Word word;
        std::memcpy(&word, static_cast<const char*>(in) + i * sizeof word, sizeof word);
        word = convert(word);
        std::memcpy(static_cast<char*>(out) + i * sizeof word, &word, sizeof word);
    }
    return out;
}

}  // namespace

int vexsys_map_function_pointers() {
    systemLibrary = {vexsys::vex_malloc,   vexsys::vex_calloc,     vexsys::vex_realloc,
                     vexsys::vex_free,     vexsys::vex_strdup,     vexsys::vex_src_create,
                     vexsys::vex_src_lock, vexsys::vex_src_unlock, vexsys::vex_src_destroy,
                     vexsys::vex_version};
    return 0;
}

const char* vex_version(void* context) {
    return systemLibrary.version(context);
}

void* vex_malloc(std::size_t size, void* context) {
    return granted(systemLibrary.malloc(narrowed(size), context));
}

void* vex_calloc(std::size_t count, std::size_t size, void* context) {
    return granted(systemLibrary.calloc(narrowed(count), narrowed(size), context));
}

void* vex_realloc(void* block, std::size_t size, void* context) {
    return granted(systemLibrary.realloc(block, narrowed(size), context));
}

void vex_free(void* block, void* context) {
    systemLibrary.free(block, context);
}

char* vex_strdup(const char* text, void* context) {
    return text ? granted(systemLibrary.strdup(text, context)) : nullptr;
}

void* vex_memset(void* block, int value, std::size_t count, void*) {
    if (count)
        std::memset(block, value, count);
    // The compiler must assume that this reads the block, even when the block is about to be freed.
    __asm__ __volatile__("" : : "r"(block) : "memory");
    return block;
}

int vex_src_create(void** handle, void* context) {
    return systemLibrary.create(handle, context);
}

int vex_src_lock(void* handle, void* context) {
    return systemLibrary.lock(handle, context);
}

int vex_src_unlock(void* handle, void* context) {
    return systemLibrary.unlock(handle, context);
}

int vex_src_destroy(void* handle, void* context) {
    return systemLibrary.destroy(handle, context);
}

long vex_atomic_swap(long* counter, long delta) {
    return __atomic_fetch_add(counter, delta, __ATOMIC_ACQ_REL);
}

unsigned long vex_getpid() {
    return static_cast<unsigned long>(getpid());
}

unsigned long vex_gettid() {
    return pthread_self();
}

int vex_thread_create(void** handle, void* (*function)(void*), void* argument) {
    *handle = nullptr;
    std::unique_ptr<pthread_t> thread(new (std::nothrow) pthread_t);
    if (const int error = thread ? pthread_create(thread.get(), nullptr, function, argument) : ENOMEM)
        return error;
    *handle = thread.release();
    return 0;
}

int vex_thread_waitforexit(void* handle, void** result) {
    return handle ? pthread_join(*static_cast<pthread_t*>(handle), result) : EINVAL;
}

int vex_thread_destroy(void* handle) {
    delete static_cast<pthread_t*>(handle);
    return 0;
}

int vex_load_library(const char* path, void** handle) {
    return linkerResult(VEX_ERR_LOAD_LIBRARY_FAILED,
                        [&] { return *handle = dlopen(path, RTLD_NOW | RTLD_GLOBAL); });
}

int vex::loadLibrary(const char* path, void** handle, std::string& reason) {
    const int result = vex_load_library(path, handle);
    if (result != 0) {
        const char* text = dlerror();
        reason = text ? text : "";
    }
    return result;
}

int vex_get_func_address(void* handle, const char* name, void** address) {
    return linkerResult(VEX_ERR_GET_FUNC_ADDRESS_FAILED, [&] { return *address = dlsym(handle, name); });
}

int vex_free_library(void* handle) {
    return linkerResult(VEX_ERR_FREE_LIBRARY_FAILED, [&] { return handle && dlclose(handle) == 0; });
}

void vex_sleep(unsigned int milliseconds) {
    timespec left{milliseconds / 1000, milliseconds % 1000 * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void vex_ctime(long time, char* buffer) {
    if (!ctime_r(&time, buffer))
        *buffer = '\0';
}

void vex_asctime(const std::tm* fields, char* buffer) {
    if (!asctime_r(fields, buffer))
        *buffer = '\0';
}

void vex_localtime(long time, std::tm* fields) {
    if (!localtime_r(&time, fields))
        *fields = {};
}

void vex_gmtime(long time, std::tm* fields) {
    if (!gmtime_r(&time, fields))
        *fields = {};
}

unsigned short vex_hton(unsigned short value) {
    return htons(value);
}

unsigned long vex_hton(unsigned long value) {
    return htonl(static_cast<std::uint32_t>(value));
}

void* vex_hton(void* out, unsigned short value) {
    return vex_hton16(out, &value, 1);
}

void* vex_hton(void* out, unsigned long value) {
    const auto word = static_cast<std::uint32_t>(value);
    return vex_hton32(out, &word, 1);
}

void* vex_hton16(void* out, const void* in, unsigned int count) {
    return convertWords<std::uint16_t>(out, in, count, htons);
}

void* vex_hton32(void* out, const void* in, unsigned int count) {
    return convertWords<std::uint32_t>(out, in, count, htonl);
}

void* vex_htoncpy(void* out, const void* in, unsigned int count) {
    return out && in ? std::memmove(out, in, count) : nullptr;
}

void* vex_ntohcpy(void* out, const void* in, unsigned int count) {
    return vex_htoncpy(out, in, count);
}
