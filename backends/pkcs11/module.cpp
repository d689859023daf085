/*
 * Loads PKCS #11 modules and counts the shares in each, so that the first share initialises a
 * module and the last finalises it. The counts sit in one registry, keyed by function list and
 * guarded by its mutex. Once the process begins to exit, a flag stops further calls through
 * functions() as well as the final C_Finalize. Return values go through check, which turns
 * failures into exceptions.
 */
#include "module.h"

#include "token.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

namespace p11 {
namespace {

// An entry stays in the map after its last share is gone. watchedAtExit thus still holds for the
// next share, and no second handler is registered, while initializedByUs is determined anew.
struct Usage {
    unsigned long shares = 0;
    bool initializedByUs = false;
    bool watchedAtExit = false;
};

struct Registry {
    std::mutex mutex;
    std::map<const CK_FUNCTION_LIST*, Usage> modules;
};

// Never destroyed: the application's statics outlive ours.
Registry& registry() {
    static auto* const instance = new Registry;
    return *instance;
}

std::atomic<bool> exiting{false};

int codeFor(CK_RV rv, int otherwise) {
    switch (rv) {
        case CKR_PIN_INCORRECT:
        case CKR_PIN_INVALID:
        case CKR_PIN_LEN_RANGE:
            return VEXPKCS11_ERR_INVALID_PIN;
        case CKR_USER_NOT_LOGGED_IN:
            return VEXPKCS11_ERR_LOGIN_REQUIRED;
        case CKR_TOKEN_NOT_PRESENT:
        case CKR_DEVICE_REMOVED:
            return VEXPKCS11_ERR_TOKEN_NOT_PRESENT;
        default:
            return otherwise;
    }
}

void checkRunning() {
    if (!Module::isRunning())
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_PKCS11_LIBRARY_NOT_LOADED, "The process is exiting");
}

// A module is never unloaded, since many leave threads or exit handlers behind.
CK_FUNCTION_LIST* load(const VEXString& name) {
    checkRunning();
    // The empty name would stand for the program itself.
    if (name.empty())
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_PKCS11_LIBRARY_NOT_LOADED, "No module is named");
    void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library ? dlsym(library, "C_GetFunctionList") : nullptr;
    if (!entry) {
        // Fetched before dlclose, which may replace the message.
        const VEXString reason = dlerror();
        if (library)
            dlclose(library);
        throw VEXPKCS11Exception(VEX_HERE, VEXPKCS11_ERR_PKCS11_LIBRARY_NOT_LOADED, reason);
    }
    CK_FUNCTION_LIST* functions = nullptr;
    check(VEX_HERE, VEXPKCS11_ERR_GENERALFUNCTION_FAILED, "C_GetFunctionList",
          reinterpret_cast<CK_C_GetFunctionList>(entry)(&functions));
    return functions;
}

// False when the application has done it already.
bool initialize(const CK_FUNCTION_LIST& functions) {
    CK_C_INITIALIZE_ARGS arguments{};
    arguments.flags = CKF_OS_LOCKING_OK;
    const CK_RV rv = functions.C_Initialize(&arguments);
    if (rv == CKR_CRYPTOKI_ALREADY_INITIALIZED)
        return false;
    check(VEX_HERE, VEXPKCS11_ERR_GENERALFUNCTION_FAILED, "C_Initialize", rv);
    return true;
}

}  // namespace

void check(const char* file, int line, int error, const char* function, CK_RV rv) {
    if (rv == CKR_OK)
        return;
    // Made for its message, from the function's name and the raw value; the exception thrown
    // carries that message under the code from codeFor.
    const VEXPKCS11Exception failure(file, line, error, function, static_cast<int>(rv));
    throw VEXPKCS11Exception(file, line, codeFor(rv, error), failure.getMessage());
}

Module::Module(const VEXString& name) : functions_(load(name)) {
    // The lock spans the test and C_Initialize, so two threads cannot both initialise the module.
    // If initialize throws, `shares` stays 0 and the next Module tries again.
    const std::lock_guard lock(registry().mutex);
    Usage& usage = registry().modules[functions_];
    if (usage.shares == 0)
        usage.initializedByUs = initialize(*functions_);
    ++usage.shares;
    // Exit handlers run last to first, so this one runs before those that the module has set up by now.
    if (!usage.watchedAtExit)
        usage.watchedAtExit = std::atexit([] { exiting = true; }) == 0;
}

Module::Module(const Module& other) : functions_(other.functions_) {
    const std::lock_guard lock(registry().mutex);
    ++registry().modules[functions_].shares;
}

Module::~Module() {
    const std::lock_guard lock(registry().mutex);
    Usage& usage = registry().modules[functions_];
    // With two shares, the first destructor leaves 1 and does nothing more; the second reaches 0
    // and finalises. Finalising ends the logins, so those remembered for the module are dropped as
    // well.
    if (--usage.shares == 0 && usage.initializedByUs && isRunning()) {
        functions_->C_Finalize(nullptr);
        Token::forgetEveryLoginTo(*functions_);
    }
}

bool Module::isRunning() {
    return !exiting;
}

const CK_FUNCTION_LIST& Module::functions() const {
    checkRunning();
    return *functions_;
}

}  // namespace p11
