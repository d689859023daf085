#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexmutex.h>
#include <vex/runtime/vexsystem.h>

#include <utility>

VEXMutex::VEXMutex() {
    if (const int result = vex_src_create(&handle_, nullptr))
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_CREATE_FAILED, "vex_src_create", result);
}

VEXMutex::~VEXMutex() {
    if (handle_)
        vex_src_destroy(std::exchange(handle_, nullptr), nullptr);
}

void VEXMutex::lock() {
    if (const int result = handle_ ? vex_src_lock(handle_, nullptr) : VEX_ERR_MUTEX_LOCK_FAILED)
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_LOCK_FAILED, "vex_src_lock", result);
}

void VEXMutex::unlock() {
    if (const int result = handle_ ? vex_src_unlock(handle_, nullptr) : VEX_ERR_MUTEX_UNLOCK_FAILED)
        throw VEXException(VEX_HERE, VEX_ERR_MUTEX_UNLOCK_FAILED, "vex_src_unlock", result);
}
