#pragma once

#include <vex/runtime/vexbuffer.h>

#include <functional>

/// The key derivation of PKCS #12 (RFC 7292, B.2) around a hash that the caller supplies, for providers and
/// for the MAC of a PKCS #12 file. It leaves no trace of the password in memory.
class VEXKRYPKCS12Derivation {
public:
    /// The ID bytes (B.3).
    enum Purpose : int { KEY = 1, IV = 2, MAC_KEY = 3 };

    /// Hashes its argument, then that digest, and so on for the iteration count. The hash has blocks of 64
    /// bytes, as SHA-1 and MD5 do.
    using IteratedHash = std::function<VEXBuffer(const VEXASNCBuffer&)>;

    VEXKRYPKCS12Derivation() = delete;

    /// `length` sensitive bytes. The password is used as given.
    static VEXBuffer derive(const IteratedHash& hash, unsigned char purpose, const VEXASNCBuffer& password,
                            const VEXASNCBuffer& salt, unsigned long length);
};
