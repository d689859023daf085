#pragma once

#include <vex/crypto/vexkryexception.h>
#include <vex/runtime/vexasnbuffer.h>

#include <openssl/params.h>

#include "common/libcrypto.h"

namespace zel {

/// A stretch of calls to libcrypto. It keeps their errors off the application's queue, and turns a failure
/// into a VEXZELException with the code of the work at hand. The exception names the file and line of the
/// call to the step that failed: the defaults take them from the caller, as VEX_HERE there would.
class Step {
public:
    explicit Step(int error, const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : error_(error) {
        if (!guard_.running())
            fail("libcrypto has been shut down", file, line);
    }

    [[noreturn]] void fail(const char* message, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) const {
        throw VEXZELException(file, line, error_, message);
    }

    void check(int result, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
        if (result <= 0)
            fail(guard_.reason(), file, line);
    }
    template <class Object>
    Object* check(Object* object, const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
        check(object != nullptr, file, line);
        return object;
    }

private:
    ossl::ErrorGuard guard_;
    int error_;
};

/// Never null, which libcrypto often takes for "not given" instead of "empty".
inline const unsigned char* dataOf(const VEXASNCBuffer& bytes) {
    static constexpr unsigned char none = 0;
    return bytes.empty() ? &none : bytes.data();
}

// Parameters that libcrypto only reads.

inline OSSL_PARAM parameter(const char* name, const char* text) {
    return OSSL_PARAM_construct_utf8_string(name, const_cast<char*>(text), 0);
}

inline OSSL_PARAM parameter(const char* name, const VEXASNCBuffer& bytes) {
    return OSSL_PARAM_construct_octet_string(name, const_cast<unsigned char*>(dataOf(bytes)), bytes.size());
}

inline OSSL_PARAM parameter(const char* name, const unsigned int* number) {
    return OSSL_PARAM_construct_uint(name, const_cast<unsigned int*>(number));
}

}  // namespace zel
