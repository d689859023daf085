#pragma once

/// The C interface of libvex7sys.so. The namespace keeps these apart from the library's wrappers, which
/// have the same names. The context arguments are not used.
namespace vexsys {
extern "C" {

/// Null only when memory is exhausted, even for a size of 0.
void* vex_malloc(unsigned int size, void* context);
void* vex_calloc(unsigned int count, unsigned int size, void* context);
void* vex_realloc(void* block, unsigned int size, void* context);
char* vex_strdup(const char* text, void* context);
void vex_free(void* block, void* context);

/// 0 or an error number. Locking twice, or unlocking what the thread does not hold, is an error.
int vex_src_create(void** handle, void* context);
int vex_src_lock(void* handle, void* context);
int vex_src_unlock(void* handle, void* context);
int vex_src_destroy(void* handle, void* context);

const char* vex_version(void* context);
}
}  // namespace vexsys
