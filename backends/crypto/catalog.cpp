/*
 * Fetches the algorithms of libcrypto into one table on first use, and answers which key and IV
 * sizes a secret-key algorithm has. The table is filled from our own library context and then
 * shared by every caller, who only borrows its pointers. The size questions are answered from a
 * constant table and do not touch libcrypto.
 */
#include "catalog.h"

#include <vex/crypto/vexkryexception.h>

#include <openssl/kdf.h>

#include <climits>

#include "common/libcrypto.h"

namespace zel {
namespace {

Catalog fetchAll() {
    // A fetch that finds nothing queues an error, which the guard takes off again.
    const ossl::ErrorGuard guard;
    OSSL_LIB_CTX* context = ossl::libraryContext();
    const auto digest = [&](const char* name) { return EVP_MD_fetch(context, name, nullptr); };
    const auto cipher = [&](const char* name) { return EVP_CIPHER_fetch(context, name, nullptr); };
    // The order must match the fields of Catalog: swapping two entries of the same type would
    // still compile.
    return {digest("MD5"),
            digest("SHA1"),
            digest("SHA224"),
            digest("SHA256"),
            digest("SHA384"),
            digest("SHA512"),
            EVP_MAC_fetch(context, "HMAC", nullptr),
            EVP_KDF_fetch(context, "PBKDF1", nullptr),
            cipher("DES-CBC"),
            cipher("DES-EDE-CBC"),
            cipher("DES-EDE3-CBC"),
            cipher("RC2-CBC"),
            cipher("RC4"),
            cipher("AES-128-CBC"),
            cipher("AES-192-CBC"),
            cipher("AES-256-CBC")};
}

struct Sizes {
    VEXKRYKey::Algorithm algorithm;
    unsigned int leastBits, mostBits, stepBits;
    unsigned int ivSize;
};

// DES sizes include the parity bits, hence 64 and not 56 for a single key.
constexpr Sizes allSizes[] = {
    {VEXKRYKey::ALGORITHM_DES, desKeyBits, desKeyBits, desKeyBits, 8},
    {VEXKRYKey::ALGORITHM_DES2KEY, 2 * desKeyBits, 2 * desKeyBits, desKeyBits, 8},
    {VEXKRYKey::ALGORITHM_DES3KEY, 3 * desKeyBits, 3 * desKeyBits, desKeyBits, 8},
    {VEXKRYKey::ALGORITHM_RC2, CHAR_BIT, 1024, CHAR_BIT, 8},
    {VEXKRYKey::ALGORITHM_RC4, CHAR_BIT, 2048, CHAR_BIT, 0},
    {VEXKRYKey::ALGORITHM_AES, 128, 256, 64, 16},
};

const Sizes& sizesOf(VEXKRYKey::Algorithm algorithm) {
    for (const Sizes& sizes : allSizes)
        if (sizes.algorithm == algorithm)
            return sizes;
    throw VEXZELException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

}  // namespace

const Catalog& catalog() {
    static const Catalog fetched = fetchAll();
    return fetched;
}

// AES with 160 bits is within range, but 160 % 64 is 32, so it is refused; 192 passes. An
// algorithm outside the table throws.
bool isKeySize(VEXKRYKey::Algorithm algorithm, unsigned long bits) {
    const Sizes& sizes = sizesOf(algorithm);
    return bits >= sizes.leastBits && bits <= sizes.mostBits && bits % sizes.stepBits == 0;
}

unsigned int ivSizeOf(VEXKRYKey::Algorithm algorithm) {
    return sizesOf(algorithm).ivSize;
}

}  // namespace zel
