#pragma once

#include <vex/store/token/vexpkcs11exception.h>

#include <p11-kit/pkcs11.h>

/// Calls `function` of the module behind `owner`, and throws as `p11::check` does.
#define P11_CALL(error, owner, function, ...) \
    p11::check(VEX_HERE, error, #function, (owner).functions().function(__VA_ARGS__))

namespace p11 {

/// Throws unless `rv` is CKR_OK. The code is `error`, except for a wrong PIN, a missing login and a missing
/// token, which have their own; the message always names `rv`.
void check(const char* file, int line, int error, const char* function, CK_RV rv);

/// A share in a loaded and initialised PKCS #11 module. The last share finalises it, unless someone else had
/// initialised it.
class Module {
public:
    explicit Module(const VEXString& name);
    Module(const Module& other);
    Module& operator=(const Module&) = delete;
    ~Module();

    /// False once the process has begun to exit. The module's statics are then destroyed, while those of the
    /// application may still hold sessions: these are abandoned rather than closed.
    static bool isRunning();
    /// Throws when the module is no longer running.
    const CK_FUNCTION_LIST& functions() const;

private:
    CK_FUNCTION_LIST* functions_;
};

}  // namespace p11
