/*
 * Backs memory and lock calls with the C heap and pthread mutexes. A lock handle is a heap block
 * holding one mutex, made by create and freed by destroy. Lock, unlock and destroy answer EINVAL
 * for a null handle.
 */
#include "vexsys.h"

#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vexsys {
namespace {

pthread_mutex_t* mutexOf(void* handle) {
    return static_cast<pthread_mutex_t*>(handle);
}

int initialise(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attributes;
    if (const int error = pthread_mutexattr_init(&attributes))
        return error;
    // A default mutex may deadlock when its owner locks it again; this type returns EDEADLK
    // instead.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
    const int error = pthread_mutex_init(mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    return error;
}

}  // namespace

void* vex_malloc(unsigned int size, void*) {
    return std::malloc(std::max(size, 1U));
}

void* vex_calloc(unsigned int count, unsigned int size, void*) {
    return count && size ? std::calloc(count, size) : std::calloc(1, 1);
}

void* vex_realloc(void* block, unsigned int size, void*) {
    // With a size of 0 realloc may free the block and return null, which reads as a failure that
    // left it intact.
    return std::realloc(block, std::max(size, 1U));
}

char* vex_strdup(const char* text, void*) {
    return strdup(text);
}

void vex_free(void* block, void*) {
    std::free(block);
}

int vex_src_create(void** handle, void*) {
    void* mutex = std::malloc(sizeof(pthread_mutex_t));
    if (const int error = mutex ? initialise(mutexOf(mutex)) : ENOMEM) {
        std::free(mutex);
        return error;
    }
    *handle = mutex;
    return 0;
}

int vex_src_lock(void* handle, void*) {
    return handle ? pthread_mutex_lock(mutexOf(handle)) : EINVAL;
}

int vex_src_unlock(void* handle, void*) {
    return handle ? pthread_mutex_unlock(mutexOf(handle)) : EINVAL;
}

int vex_src_destroy(void* handle, void*) {
    const int error = handle ? pthread_mutex_destroy(mutexOf(handle)) : EINVAL;
    // Where destroying fails, say with EBUSY for a locked mutex, the block stays allocated, since
    // its holder has yet to unlock it.
    if (!error)
        std::free(handle);
    return error;
}

const char* vex_version(void*) {
    return "libvex7sys " VEX_VERSION;
}

}  // namespace vexsys
