#pragma once

// How our back ends use OpenSSL without disturbing an application that uses it too.

#include <dlfcn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>
#include <new>

namespace ossl {

template <auto Free>
struct Deleter {
    template <class Object>
    void operator()(Object* object) const {
        Free(object);
    }
};

/// Owns an object of libcrypto: `using Certificate = ossl::Owned<X509, X509_free>`.
template <class Object, auto Free>
using Owned = std::unique_ptr<Object, Deleter<Free>>;

using Key = Owned<EVP_PKEY, EVP_PKEY_free>;
using KeyContext = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using DigestContext = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;

/// Whether the process had libcrypto before this back end came. It is settled while the back end is being
/// loaded, when the libraries that came with it are not yet visible to the program.
inline const bool applicationHasLibcrypto =
    dlsym(dlopen(nullptr, RTLD_LAZY), "OPENSSL_init_crypto") != nullptr;

/// Starts libcrypto. False once it has cleaned up at exit, after which nothing of it may be used.
///
/// That clean-up comes before the application's older statics are destroyed, which may still need us. So we
/// turn it off, but only for a libcrypto that is ours alone: an application with its own may count on it.
inline bool isRunning() {
    return OPENSSL_init_crypto(applicationHasLibcrypto ? 0 : OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

/// Takes whatever is queued during its life off the thread's error queue, and leaves what was there. Every
/// way into a back end starts with one.
class ErrorGuard {
public:
    ErrorGuard() : running_(isRunning()), earlier_(ERR_peek_last_error()) { ERR_set_mark(); }
    ErrorGuard(const ErrorGuard&) = delete;
    ErrorGuard& operator=(const ErrorGuard&) = delete;
    ~ErrorGuard() { ERR_pop_to_mark(); }

    bool running() const { return running_; }
    /// libcrypto's words for the last error since the guard was made; empty when it has none.
    const char* reason() const {
        const unsigned long error = ERR_peek_last_error();
        const char* text = error == earlier_ ? nullptr : ERR_reason_error_string(error);
        return text ? text : "";
    }

private:
    bool running_;
    unsigned long earlier_;
};

/// The calling back end's own library context, with the default provider and, where it is installed, the
/// legacy one. It is never freed, and the providers and properties that the application configures do not
/// reach it. Work in any context makes libcrypto read its default configuration, though, so an application
/// that wants another, or none, must say so before it calls us.
inline OSSL_LIB_CTX* libraryContext() {
    static OSSL_LIB_CTX* const context = [] {
        const ErrorGuard guard;
        OSSL_LIB_CTX* created = OSSL_LIB_CTX_new();
        // Null would stand for the application's context.
        if (!created)
            throw std::bad_alloc();
        OSSL_PROVIDER_load(created, "default");
        OSSL_PROVIDER_load(created, "legacy");
        return created;
    }();
    return context;
}

}  // namespace ossl
