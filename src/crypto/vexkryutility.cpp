// The operations of VEXKRYUtility that stand for the methods of a factory: one frame, and one line each.

#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/crypto/vexredezodskryalgorithmfactory.h>
#include <vex/runtime/vextrace.h>

#include <memory>

namespace {

using Factory = VEXKRYAlgorithmFactory;

// What a null factory stands for.
enum Fallback { DEFAULT_FACTORY, SOFTWARE_CHAIN };

// The built-in SHA-2 provider, which the software chain tries after the default one. It holds no state, and
// is never destroyed, since statics may call at exit.
const Factory& builtInProvider() {
    // Built by the first call. The language makes other threads wait until that is done.
    static const Factory* const provider = new VEXRedezodsKRYKRYAlgorithmFactory;
    return *provider;
}

// Uses what `factory` makes, or else what `next`, if any, makes.
template <class Result, class Make, class Use>
Result runWith(const char* name, const Factory& factory, const Factory* next, Make make, Use use) {
    // `next` is asked only after a null from the first provider. An exception from the first
    // leaves at once, without a second try.
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    auto* algorithm = make(factory);
    if (!algorithm && next)
        algorithm = make(*next);
    // The owner deletes through the base class, while `algorithm` keeps the concrete type that
    // `use` needs. Taking ownership after both attempts is enough, since the second is made only
    // when the first gave nothing to free.
    const std::unique_ptr<VEXKRYAlgorithm> owner(algorithm);
    if (!algorithm)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
    // The algorithm dies on return, so `use` must hand back a value of its own and not a reference
    // into the algorithm.
    return use(*algorithm);
}

// A null factory takes shared providers, so that nothing is built for the call: the software chain is the
// default provider, then the built-in one for what the default lacks, as a composite would try them.
template <class Result, class Make, class Use>
Result run(const char* name, const Factory* factory, Fallback fallback, Make make, Use use) {
    // A caller's own factory stands alone, whatever `fallback` says: if it makes no SHA-256
    // digest, digestData_SHA256 throws, though with a null factory the built-in provider would be
    // asked next.
    if (factory)
        return runWith<Result>(name, *factory, nullptr, make, use);
    // Opened before the default provider is fetched, so that its loading is traced inside the
    // operation. runWith then opens a scope of the same name within this one.
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    const Factory* next = fallback == SOFTWARE_CHAIN ? &builtInProvider() : nullptr;
    // The default provider has to load even for the software chain. Its failure to load leaves as
    // an exception, since `next` stands in only for a null from `make`.
    return runWith<Result>(name, VEXKRYUtility::getDefaultAlgorithmFactory(), next, make, use);
}

// Serves both random and derived keys. A null `ivOut` skips the IV. Otherwise the IV is stored
// before the key is generated, so `ivOut` has already changed if generateKey throws.
VEXKRYKey keyWithIV(VEXKRYSecretKeyGenAlgorithm& generator, VEXBuffer* ivOut, unsigned int ivLength = 0) {
    if (ivOut)
        *ivOut = generator.getIV(ivLength);
    return generator.generateKey();
}

// The parameters are copied out because they are reached through a pointer from the cipher, which
// runWith destroys after the call. If the cipher reports none, `paramsOut` keeps its old content,
// so a caller who must tell the cases apart should pass an empty buffer. They are read before the
// data is encrypted, and so are set even if that step throws.
VEXBuffer encrypt(VEXKRYEncryptionAlgorithm& cipher, const VEXASNCBuffer& data, VEXBuffer* paramsOut) {
    if (const VEXBuffer* parameters = paramsOut ? cipher.getParameters() : nullptr)
        *paramsOut = *parameters;
    return cipher.encryptData(data);
}

// In octets. An AES block has 128 bits whatever the key size, and CBC takes an IV of one block, so
// keys of 128, 192 and 256 bits all get an IV of 16 octets.
constexpr unsigned int aesBlockSize = 16;
// The smallest of the three AES key sizes, used for the probe in isAESSupported.
constexpr unsigned int leastAesBits = 128;

}  // namespace

const Factory& VEXKRYUtility::getDefaultAlgorithmFactory() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getDefaultAlgorithmFactory");
    // Nothing is cached here: each call goes to getDefaultImpl, which tries the `zel` plug-in and
    // then `bsafe`. The caller gets a reference and must not delete the provider.
    return *VEXKRYCompositeAlgorithmFactory::getDefaultImpl();
}

bool VEXKRYUtility::isAESSupported(const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "isAESSupported");
    // Null means the default provider alone. The built-in one is not asked, which matches the AES
    // operations below, as they use DEFAULT_FACTORY. The call recurses once at most, since the
    // address passed on is not null.
    if (!factory)
        return isAESSupported(&getDefaultAlgorithmFactory());
    // Support is found by trying: a generator for 128-bit keys is made and deleted at once, and no
    // key is generated. The answer covers neither longer keys nor the AES ciphers themselves.
    return std::unique_ptr<VEXKRYAlgorithm>(factory->make_AES_SecretKeyGenAlgorithm(leastAesBits)) != nullptr;
}

// clang-format off

// Defines the operation `name`, whose parameters before the factory come last here. It has `make` called on
// the factory, and returns `use` of the new `algorithm`.
#define OPERATION(Result, name, fallback, make, use, ...)                                        \
    Result VEXKRYUtility::name(__VA_ARGS__, const Factory* factory) {                            \
        return run<Result>(#name, factory, fallback,                                             \
                           [&](const Factory& provider) { return provider.make; },               \
                           [&](auto& algorithm) { return use; });                                \
    }

// Each use defines two overloads, a plain digest and a keyed one, told apart by the extra `key` in
// front of `data`. The names in the parameter list are the ones that the `make` and `use`
// expressions refer to, so they have to change together.
#define DIGESTS(hash, fallback)                                                                  \
    OPERATION(VEXBuffer, digestData_##hash, fallback, make_##hash##_DigestAlgorithm(),           \
              algorithm.digestData(data), const Bytes& data)                                     \
    OPERATION(VEXBuffer, digestData_##hash, fallback, make_##hash##_KeyedDigestAlgorithm(key),   \
              algorithm.digestData(data), const Bytes& key, const Bytes& data)

// The second argument decides what a null factory means. DIGESTS(SHA256, SOFTWARE_CHAIN) yields
// digestData_SHA256, which calls make_SHA256_DigestAlgorithm on the default provider and, after a
// null, on the built-in one. With DEFAULT_FACTORY, as for MD5, a null from the default provider
// ends in VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED.
DIGESTS(MD2, DEFAULT_FACTORY)
DIGESTS(MD5, DEFAULT_FACTORY)
DIGESTS(SHA1, DEFAULT_FACTORY)
DIGESTS(SHA224, SOFTWARE_CHAIN)
DIGESTS(SHA256, SOFTWARE_CHAIN)
DIGESTS(SHA384, SOFTWARE_CHAIN)
DIGESTS(SHA512, SOFTWARE_CHAIN)

#define SIGNATURES(scheme, fallback)                                                             \
    OPERATION(VEXBuffer, signData_##scheme, fallback, make_##scheme##_SignatureAlgorithm(key),   \
              algorithm.signData(data), const VEXKRYKey& key, const Bytes& data)                 \
    OPERATION(bool, verifyData_##scheme, fallback, make_##scheme##_VerificationAlgorithm(key),   \
              algorithm.verifyData(data, signature),                                             \
              const VEXKRYKey& key, const Bytes& data, const Bytes& signature)

SIGNATURES(MD2WithRSA, DEFAULT_FACTORY)
SIGNATURES(MD5WithRSA, DEFAULT_FACTORY)
SIGNATURES(SHA1WithRSA, DEFAULT_FACTORY)
SIGNATURES(SHA224WithRSA, SOFTWARE_CHAIN)
SIGNATURES(SHA256WithRSA, SOFTWARE_CHAIN)
SIGNATURES(SHA384WithRSA, SOFTWARE_CHAIN)
SIGNATURES(SHA512WithRSA, SOFTWARE_CHAIN)
SIGNATURES(SHA1WithDSA, DEFAULT_FACTORY)
SIGNATURES(SHA224WithDSA, SOFTWARE_CHAIN)
SIGNATURES(SHA256WithDSA, SOFTWARE_CHAIN)
SIGNATURES(SHA384WithDSA, SOFTWARE_CHAIN)
SIGNATURES(SHA512WithDSA, SOFTWARE_CHAIN)

#define KEY_PAIR(kind)                                                                           \
    OPERATION(VEXKRYKeyPair, generateKeyPair_##kind, DEFAULT_FACTORY,                            \
              make_##kind##_PublicKeyGenAlgorithm(bits), algorithm.generateKeyPair(), unsigned int bits)

KEY_PAIR(RSA)
KEY_PAIR(DSA)

#define SECRET_KEY(kind, SHAPE, use, ...)                                                        \
    OPERATION(VEXKRYKey, generateKey_##kind, DEFAULT_FACTORY,                                    \
              make_##kind##_SecretKeyGenAlgorithm(VEX_KRY_ARGUMENTS_##SHAPE), use, __VA_ARGS__)
#define DERIVED_KEY(kind, SHAPE)                                                                 \
    SECRET_KEY(kind, SHAPE, keyWithIV(algorithm, ivOut), VEX_KRY_PARAMETERS_##SHAPE, VEXBuffer* ivOut)

SECRET_KEY(DES, NONE, keyWithIV(algorithm, ivOut), VEXBuffer* ivOut)
SECRET_KEY(DES2KEY, NONE, keyWithIV(algorithm, ivOut), VEXBuffer* ivOut)
SECRET_KEY(DES3KEY, NONE, keyWithIV(algorithm, ivOut), VEXBuffer* ivOut)
SECRET_KEY(RC2, BITS, keyWithIV(algorithm, ivOut), unsigned int bits, VEXBuffer* ivOut)
SECRET_KEY(AES, BITS, keyWithIV(algorithm, ivOut, aesBlockSize), unsigned int bits, VEXBuffer* ivOut)
SECRET_KEY(RC4, BITS, algorithm.generateKey(), unsigned int bits)
SECRET_KEY(PFXRC4WithSHA1, BITS_PBE, algorithm.generateKey(), VEX_KRY_PARAMETERS_BITS_PBE)
DERIVED_KEY(PBEDESWithMD2, PBE)
DERIVED_KEY(PBEDESWithMD5, PBE)
DERIVED_KEY(PBEDESWithSHA1, PBE)
DERIVED_KEY(PFXDES3KEYWithSHA1, PBE)
DERIVED_KEY(PFXRC2WithSHA1, BITS_PBE)

#define CIPHER(kind, SHAPE)                                                                      \
    OPERATION(VEXBuffer, encryptData_##kind, DEFAULT_FACTORY,                                    \
              make_##kind##_EncryptionAlgorithm(VEX_KRY_ARGUMENTS_##SHAPE),                      \
              encrypt(algorithm, data, paramsOut),                                               \
              VEX_KRY_PARAMETERS_##SHAPE, const Bytes& data, VEXBuffer* paramsOut)               \
    OPERATION(VEXBuffer, decryptData_##kind, DEFAULT_FACTORY,                                    \
              make_##kind##_DecryptionAlgorithm(VEX_KRY_ARGUMENTS_##SHAPE, params),              \
              algorithm.decryptData(data),                                                       \
              VEX_KRY_PARAMETERS_##SHAPE, const Bytes& data, const Bytes* params)

CIPHER(RSAPKCS, KEY)
CIPHER(RSA, KEY)
CIPHER(RC4, KEY)
CIPHER(DESCBCIV8, CBC)
CIPHER(DES2KEYEDECBCIV8, CBC)
CIPHER(DES3KEYEDECBCIV8, CBC)
CIPHER(RC2CBCIV8, CBC)
CIPHER(AESCBC, CBC)

OPERATION(VEXBuffer, generateRandomData, DEFAULT_FACTORY, make_Default_RandomDataGenAlgorithm(seed),
          algorithm.generateRandomData(length), unsigned int length, const Bytes* seed)
OPERATION(VEXBuffer, encodeData_BASE64, DEFAULT_FACTORY, make_BASE64_EncodeAlgorithm(),
          algorithm.encodeData(data), const Bytes& data)
OPERATION(VEXBuffer, decodeData_BASE64, DEFAULT_FACTORY, make_BASE64_DecodeAlgorithm(),
          algorithm.decodeData(data), const Bytes& data)
