// The crypto provider "vex7kzel", over OpenSSL's libcrypto. It offers every method but those that need MD2.

#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkryattachinfo.h>
#include <vex/runtime/vexlibrarymanager.h>

#include <openssl/rsa.h>

#include "algorithms.h"
#include "catalog.h"
#include "common/libcrypto.h"

namespace zel {
namespace {

using Key = VEXKRYKey;

// clang-format off

#define METHOD(Kind, name, algorithm, ...)                                                             \
    VEXKRY##Kind##Algorithm* make_##name##Algorithm(__VA_ARGS__) const override { return algorithm; }

// DIGESTS(MD5, md5) defines make_MD5_DigestAlgorithm() and make_MD5_KeyedDigestAlgorithm(key).
// `name` is pasted into the method's name, while `digest` picks a member of `catalog()`.
#define DIGESTS(name, digest)                                                                          \
    METHOD(Digest, name##_Digest, makeDigest(catalog().digest), void)                                  \
    METHOD(Digest, name##_KeyedDigest, makeHmac(catalog().digest, key), const Bytes& key)

// `kind` is pasted into both the method's name and the key algorithm, so the two cannot differ:
// SIGNATURES(SHA256, sha256, DSA) defines make_SHA256WithDSA_SignatureAlgorithm, which passes on
// Key::ALGORITHM_DSA.
#define SIGNATURES(name, digest, kind)                                                                 \
    METHOD(Signature, name##With##kind##_Signature,                                                    \
           makeSignature(catalog().digest, Key::ALGORITHM_##kind, key), const Key& key)                \
    METHOD(Verification, name##With##kind##_Verification,                                              \
           makeVerification(catalog().digest, Key::ALGORITHM_##kind, key), const Key& key)

// MD5 does not go through here, as it is offered with RSA and not with DSA.
#define SHA_METHODS(name, digest)                                                                      \
    DIGESTS(name, digest) SIGNATURES(name, digest, RSA) SIGNATURES(name, digest, DSA)

// `maker` is the start of a function's name: makeRsa becomes makeRsaEncryption, whose `variant` is
// a padding, and make becomes makeEncryption, whose `variant` is a key algorithm. SHAPE picks the
// method's parameters and the matching arguments together. The last parameter of a decryption
// stays unnamed, since its value is not used.
#define CIPHER(name, maker, variant, SHAPE)                                                            \
    METHOD(Encryption, name##_Encryption, maker##Encryption(variant, VEX_KRY_ARGUMENTS_##SHAPE),       \
           VEX_KRY_PARAMETERS_##SHAPE)                                                                 \
    METHOD(Decryption, name##_Decryption, maker##Decryption(variant, VEX_KRY_ARGUMENTS_##SHAPE),       \
           VEX_KRY_PARAMETERS_##SHAPE, const Bytes* /*extra*/)

#define KEY_PAIR(kind)                                                                                 \
    METHOD(PublicKeyGen, kind##_PublicKeyGen, makeKeyPair(Key::ALGORITHM_##kind, bits), unsigned int bits)

// `bits` is replaced wherever it stands, so RANDOM_KEY(AES, bits, BITS) hands on the method's own
// parameter of that name, which the shape has to declare. A kind of fixed length gives a constant
// and NONE: DES3KEY asks for 3 * desKeyBits.
#define RANDOM_KEY(kind, bits, SHAPE)                                                                  \
    METHOD(SecretKeyGen, kind##_SecretKeyGen, makeRandomKey(Key::ALGORITHM_##kind, bits),              \
           VEX_KRY_PARAMETERS_##SHAPE)

#define PKCS5_KEY(name, digest)                                                                        \
    METHOD(SecretKeyGen, PBEDESWith##name##_SecretKeyGen,                                              \
           makePkcs5Key(catalog().digest, {password, salt, iterations}), VEX_KRY_PARAMETERS_PBE)

// The digest is fixed here, while kind and length vary. RC2 and RC4 take their length from the
// caller through BITS_PBE; DES3KEY has its own and needs only PBE.
#define PKCS12_KEY(kind, bits, SHAPE)                                                                  \
    METHOD(SecretKeyGen, PFX##kind##WithSHA1_SecretKeyGen,                                             \
           makePkcs12Key(Key::ALGORITHM_##kind, bits, {password, salt, iterations}),                   \
           VEX_KRY_PARAMETERS_##SHAPE)

/// Has no state, so any number of threads may share one.
class VEXZELKRYAlgorithmFactory : public VEXKRYAlgorithmFactory {
public:
    VEXKRYAlgorithmFactory* duplicate() const override { return new VEXZELKRYAlgorithmFactory; }
    VEX_IDENTITY(VEXZELKRYAlgorithmFactory, VEXKRYAlgorithmFactory)

    METHOD(RandomDataGen, Default_RandomDataGen, makeRandomData(seed), const Bytes* seed)
    KEY_PAIR(RSA)
    KEY_PAIR(DSA)
    RANDOM_KEY(DES, desKeyBits, NONE)
    RANDOM_KEY(DES2KEY, 2 * desKeyBits, NONE)
    RANDOM_KEY(DES3KEY, 3 * desKeyBits, NONE)
    RANDOM_KEY(RC2, bits, BITS)
    RANDOM_KEY(RC4, bits, BITS)
    RANDOM_KEY(AES, bits, BITS)
    PKCS5_KEY(MD5, md5)
    PKCS5_KEY(SHA1, sha1)
    PKCS12_KEY(DES3KEY, 3 * desKeyBits, PBE)
    PKCS12_KEY(RC2, bits, BITS_PBE)
    PKCS12_KEY(RC4, bits, BITS_PBE)

    DIGESTS(MD5, md5)
    SIGNATURES(MD5, md5, RSA)
    SHA_METHODS(SHA1, sha1)
    SHA_METHODS(SHA224, sha224)
    SHA_METHODS(SHA256, sha256)
    SHA_METHODS(SHA384, sha384)
    SHA_METHODS(SHA512, sha512)

    CIPHER(RSAPKCS, makeRsa, RSA_PKCS1_PADDING, KEY)
    CIPHER(RSA, makeRsa, RSA_NO_PADDING, KEY)
    CIPHER(DESCBCIV8, make, Key::ALGORITHM_DES, CBC)
    CIPHER(DES2KEYEDECBCIV8, make, Key::ALGORITHM_DES2KEY, CBC)
    CIPHER(DES3KEYEDECBCIV8, make, Key::ALGORITHM_DES3KEY, CBC)
    CIPHER(RC2CBCIV8, make, Key::ALGORITHM_RC2, CBC)
    CIPHER(AESCBC, make, Key::ALGORITHM_AES, CBC)
    CIPHER(RC4, make, Key::ALGORITHM_RC4, KEY)

    METHOD(Encode, BASE64_Encode, makeBase64Encoder(), void)
    METHOD(Decode, BASE64_Decode, makeBase64Decoder(), void)
};

// clang-format on

// We cannot promise a validated module. RSA is blinded whatever the caller allows.
bool asksForFips(const VEXKRYAttachInfo::OBJECT* info) {
    // Null attach info and attach info of another type both give a null pointer, and so count as
    // not asking.
    const auto* settings = dynamic_cast<const VEXKRYAttachInfo::ZEL*>(info);
    return settings && settings->inFIPSMode();
}

// A null result refuses the request. `attachInfo` has to be null or point to a
// VEXKRYAttachInfo::OBJECT, since the cast from void* cannot tell.
void* entry(void* attachInfo) {
    // Made once, on the first call, even when several threads arrive together, and never
    // destroyed, so a pointer to it stays good until the process ends.
    static VEXKRYAlgorithmFactory* const shared = new VEXZELKRYAlgorithmFactory;
    if (!ossl::isRunning() || asksForFips(static_cast<const VEXKRYAttachInfo::OBJECT*>(attachInfo)))
        return nullptr;
    // With attach info the caller gets a factory of its own; without, the shared one, which it
    // must not delete, as later calls return it again.
    return attachInfo ? shared->duplicate() : shared;
}

// Not a VEXPluginRegistration, which would withdraw the entry before the application's statics are destroyed.
// This plug-in is never unloaded, so the entry stays good.
[[gnu::constructor]] void registerEntry() {
    // Runs while the library is being loaded, so that nothing has to call it.
    VEXLibraryManager::addLibEntry("vex7kzel", entry);
}

}  // namespace
}  // namespace zel
