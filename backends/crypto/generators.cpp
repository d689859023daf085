// Random data, key pairs, and secret keys drawn at random or derived from a password.

#include <vex/crypto/vexkryutility.h>

#include <openssl/core_names.h>
#include <openssl/dsa.h>
#include <openssl/kdf.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <climits>
#include <memory>
#include <utility>

#include "algorithms.h"
#include "catalog.h"
#include "keys.h"

namespace zel {
namespace {

VEXBuffer randomBytes(unsigned int length, const Bytes& seed = {}) {
    constexpr unsigned int strengthBits = 128;
    const Step step(VEXKRY_ERR_RANDOMDATAGEN_FAILED);
    // libcrypto keeps this generator for each thread and owns it, so it is asked for on every call
    // and not freed.
    EVP_RAND_CTX* generator = step.check(RAND_get0_private(ossl::libraryContext()));
    VEXASNBuffer out(VEXASN_SECURE);
    // The seed goes in as additional input, which is mixed into the generator's state and does not
    // replace it.
    step.check(EVP_RAND_generate(generator, out.grow(length), length, strengthBits, false, seed.data(),
                                 seed.size()));
    return {std::move(out)};
}

class RandomData : public VEXKRYRandomDataGenAlgorithm {
public:
    explicit RandomData(const Bytes& seed) : seed_(seed, VEXASN_SECURE) {}
    VEXBuffer generateRandomData(unsigned int length) override { return randomBytes(length, seed_.get()); }

private:
    VEXBuffer seed_;
};

// Makes parameters or a key pair, depending on whether the context was set up with paramgen_init
// or keygen_init. The null pointer tells libcrypto to allocate the object, which then belongs to
// the result.
ossl::Key generate(const ossl::KeyContext& context, const Step& step) {
    EVP_PKEY* key = nullptr;
    step.check(EVP_PKEY_generate(context.get(), &key));
    return ossl::Key(key);
}

ossl::Key generateRsa(int bits, const Step& step) {
    const ossl::KeyContext context = contextFor(VEXKRYKey::ALGORITHM_RSA, step);
    step.check(EVP_PKEY_keygen_init(context.get()));
    step.check(EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), bits));
    return generate(context, step);
}

// DSA takes two rounds: the first makes the domain parameters, the second a key pair within them.
// A size of 1024 bits gets a 160-bit subgroup, 2048 and 3072 get one of 256 bits.
ossl::Key generateDsa(int bits, const Step& step) {
    const int subgroupBits = bits < 2048 ? 160 : 256;  // FIPS 186-4, 4.2
    ossl::KeyContext context = contextFor(VEXKRYKey::ALGORITHM_DSA, step);
    step.check(EVP_PKEY_paramgen_init(context.get()));
    step.check(EVP_PKEY_CTX_set_dsa_paramgen_bits(context.get(), bits));
    step.check(EVP_PKEY_CTX_set_dsa_paramgen_q_bits(context.get(), subgroupBits));
    // The second context is made from the parameters. An EVP_PKEY_CTX holds its own reference to
    // its key, so the temporary may go at the end of this statement.
    context = contextFor(generate(context, step), step);
    step.check(EVP_PKEY_keygen_init(context.get()));
    return generate(context, step);
}

class KeyPair : public VEXKRYPublicKeyGenAlgorithm {
public:
    KeyPair(KeyAlgorithm algorithm, unsigned int bits) : algorithm_(algorithm), bits_(bits) {}

    VEXKRYKeyPair generateKeyPair() override {
        const Step step(VEXKRY_ERR_PUBLICKEYGEN_FAILED);
        // Whatever is not RSA is generated as DSA, so the algorithm has to be one of the two.
        const bool isRsa = algorithm_ == VEXKRYKey::ALGORITHM_RSA;
        // libcrypto would spend days on a key that it then refuses to use.
        if (bits_ > (isRsa ? OPENSSL_RSA_MAX_MODULUS_BITS : OPENSSL_DSA_MAX_MODULUS_BITS))
            step.fail("wrong key size");
        // The limit above also keeps the cast to int from overflowing. Sizes that are too small
        // are left for libcrypto to refuse.
        return exportKeyPair(algorithm_, (isRsa ? generateRsa : generateDsa)(static_cast<int>(bits_), step),
                             step);
    }

private:
    KeyAlgorithm algorithm_;
    unsigned int bits_;
};

// Fixes the kind and sizes of the key, and leaves the bytes to the derived classes through
// `keyBytes` and `ivBytes`. Both are called only after construction, when the derived members
// exist.
class SecretKey : public VEXKRYSecretKeyGenAlgorithm {
public:
    SecretKey(KeyAlgorithm algorithm, unsigned int bits) : algorithm_(algorithm), keySize_(bits / CHAR_BIT) {
        // Valid sizes are multiples of 8 bits, so the division above loses nothing once this has
        // passed: 192 bits are 24 bytes.
        if (!isKeySize(algorithm, bits))
            throw VEXZELException(VEX_HERE, VEXKRY_ERR_SECRETKEYGEN_FAILED, "wrong key size");
    }

    VEXKRYKey generateKey() override {
        return {VEXKRYKey::TYPE_SECRET, algorithm_, VEXKRYKey::FORMAT_CLEAR_BUFFER, keyBytes(keySize_).get()};
    }
    /// The cipher decides the size.
    VEXBuffer getIV(unsigned int /*length*/) override {
        const unsigned int size = ivSizeOf(algorithm_);
        // For RC4 the IV is empty, and the derived class is not asked.
        return size == 0 ? VEXBuffer() : ivBytes(size);
    }

protected:
    bool isDes() const {
        // Relies on the DES variants standing together in the enumeration, with no other algorithm
        // between them.
        return algorithm_ >= VEXKRYKey::ALGORITHM_DES && algorithm_ <= VEXKRYKey::ALGORITHM_DES3KEY;
    }

private:
    virtual VEXBuffer keyBytes(unsigned int size) = 0;
    virtual VEXBuffer ivBytes(unsigned int size) = 0;

    KeyAlgorithm algorithm_;
    unsigned int keySize_;
};

class RandomKey : public SecretKey {
public:
    using SecretKey::SecretKey;

private:
    VEXBuffer keyBytes(unsigned int size) override {
        // The lowest bit of each DES key byte is a parity bit, which random bytes get right only
        // by chance.
        return isDes() ? VEXKRYUtility::DesParityCorrect(randomBytes(size)) : randomBytes(size);
    }
    // Drawn anew on each call, so the caller has to keep the IV that it used.
    VEXBuffer ivBytes(unsigned int size) override { return randomBytes(size); }
};

// PBKDF1 cannot give more than one digest: the 16 bytes needed below are all of MD5's output, or
// the first 16 of SHA-1's 20.
VEXBuffer pbkdf1(const EVP_MD* digest, const Password& password, unsigned int size) {
    const Step step(VEXKRY_ERR_SECRETKEYGEN_FAILED);
    const OSSL_PARAM inputs[] = {parameter(OSSL_KDF_PARAM_DIGEST, EVP_MD_get0_name(digest)),
                                 parameter(OSSL_KDF_PARAM_PASSWORD, password.text),
                                 parameter(OSSL_KDF_PARAM_SALT, password.salt),
                                 parameter(OSSL_KDF_PARAM_ITER, &password.iterations), OSSL_PARAM_END};
    const ossl::Owned<EVP_KDF_CTX, EVP_KDF_CTX_free> context(step.check(EVP_KDF_CTX_new(catalog().pbkdf1)));
    VEXASNBuffer out(VEXASN_SECURE);
    step.check(EVP_KDF_derive(context.get(), out.grow(size), size, inputs));
    return {std::move(out)};
}

/// PBES1 (RFC 8018, 6.1.1): the DES key and its IV are the two halves of one derivation.
class Pkcs5Key : public SecretKey {
public:
    // Derives at once, so the references in Password are needed only during construction, and
    // repeated calls return the same key and IV.
    Pkcs5Key(const EVP_MD* digest, const Password& password)
        : SecretKey(VEXKRYKey::ALGORITHM_DES, desKeyBits), derived_(pbkdf1(digest, password, 2 * half)) {}

private:
    // 64 / 8 = 8 bytes: the key is bytes 0 to 7 of the derivation and the IV bytes 8 to 15.
    static constexpr unsigned int half = desKeyBits / CHAR_BIT;

    VEXBuffer keyBytes(unsigned int size) override { return {derived_.get().first(size), VEXASN_SECURE}; }
    VEXBuffer ivBytes(unsigned int size) override {
        return {Bytes(derived_.getValue() + half, size), VEXASN_SECURE};
    }

    VEXBuffer derived_;
};

/// Uses the library's derivation, since libcrypto's frees its copy of the password without wiping it.
class Pkcs12Key : public SecretKey {
public:
    Pkcs12Key(KeyAlgorithm algorithm, unsigned int bits, const Password& password)
        : SecretKey(algorithm, bits),
          password_(password.text, VEXASN_SECURE),
          salt_(password.salt),
          iterations_(password.iterations) {}

private:
    // Key and IV come from the same password, salt and iterations; only the purpose byte makes
    // them differ.
    VEXBuffer keyBytes(unsigned int size) override { return derive(PKCS12_KEY_ID, size); }
    VEXBuffer ivBytes(unsigned int size) override { return derive(PKCS12_IV_ID, size); }

    VEXBuffer derive(unsigned char purpose, unsigned int size) const {
        // `makeDigest` gives null for a missing SHA-1, which `makePkcs12Key` has already ruled
        // out. The result is ours to free.
        const std::unique_ptr<VEXKRYDigestAlgorithm> sha1(makeDigest(catalog().sha1));
        return VEXKRYUtility::derivePFXBytes(*sha1, purpose, password_.get(), salt_.get(), iterations_, size);
    }

    // Derivation waits for `generateKey` or `getIV`, so the inputs are held here and not as the
    // references in Password.
    VEXBuffer password_;
    VEXBuffer salt_;
    unsigned int iterations_;
};

}  // namespace

VEXKRYRandomDataGenAlgorithm* makeRandomData(const Bytes* seed) {
    // No seed is the same as an empty one.
    return new RandomData(seed ? *seed : Bytes());
}

VEXKRYPublicKeyGenAlgorithm* makeKeyPair(KeyAlgorithm algorithm, unsigned int bits) {
    return new KeyPair(algorithm, bits);
}

VEXKRYSecretKeyGenAlgorithm* makeRandomKey(KeyAlgorithm algorithm, unsigned int bits) {
    return new RandomKey(algorithm, bits);
}

VEXKRYSecretKeyGenAlgorithm* makePkcs5Key(const EVP_MD* digest, const Password& password) {
    // The derivation runs in the constructor, so its failures are thrown from here and not from
    // `generateKey`.
    return digest && catalog().pbkdf1 ? new Pkcs5Key(digest, password) : nullptr;
}

VEXKRYSecretKeyGenAlgorithm* makePkcs12Key(KeyAlgorithm algorithm, unsigned int bits,
                                           const Password& password) {
    return catalog().sha1 ? new Pkcs12Key(algorithm, bits, password) : nullptr;
}

}  // namespace zel
