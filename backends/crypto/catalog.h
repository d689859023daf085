#pragma once

#include <vex/crypto/vexkrykey.h>

#include <openssl/types.h>

namespace zel {

/// The algorithms of libcrypto, fetched once and kept until the process ends. One that is not installed, such
/// as those of the legacy provider, is null.
struct Catalog {
    EVP_MD *md5, *sha1, *sha224, *sha256, *sha384, *sha512;
    EVP_MAC* hmac;
    EVP_KDF* pbkdf1;
    EVP_CIPHER *des, *des2, *des3, *rc2, *rc4, *aes128, *aes192, *aes256;
};

const Catalog& catalog();

/// Whether a secret key of this algorithm may have so many bits.
bool isKeySize(VEXKRYKey::Algorithm algorithm, unsigned long bits);
/// The size of the algorithm's IV, in bytes.
unsigned int ivSizeOf(VEXKRYKey::Algorithm algorithm);

constexpr unsigned int desKeyBits = 64;

}  // namespace zel
