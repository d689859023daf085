// Signatures, and RSA as a cipher.

#include <openssl/rsa.h>

#include "algorithms.h"
#include "common/staged.h"
#include "keys.h"

namespace zel {
namespace {

/// What signing and verifying have in common.
template <int Error, auto Init, auto Update>
class KeyedHash {
public:
    // The key is imported once and serves every run of the engine; the digest is only borrowed and
    // has to outlive it.
    KeyedHash(const EVP_MD* digest, const VEXKRYKey& key) : digest_(digest), key_(importKey(key)) {}

    // Each run gets a new context, so nothing of a finished or abandoned run reaches the next. The
    // digest goes in by name, which lets libcrypto look it up in our own library context.
    void start() {
        const Step step(Error);
        context_.reset(step.check(EVP_MD_CTX_new()));
        step.check(Init(context_.get(), nullptr, EVP_MD_get0_name(digest_), ossl::libraryContext(), nullptr,
                        key_.get(), nullptr));
    }

    void update(const Bytes& chunk) {
        const Step step(Error);
        step.check(Update(context_.get(), chunk.data(), chunk.size()));
    }

protected:
    const EVP_MD* digest_;
    ossl::Key key_;
    ossl::DigestContext context_;
};

class Signer : public KeyedHash<VEXKRY_ERR_SIGNATURE_FAILED, EVP_DigestSignInit_ex, EVP_DigestSignUpdate> {
public:
    using KeyedHash::KeyedHash;

    VEXBuffer finish() {
        const Step step(VEXKRY_ERR_SIGNATURE_FAILED);
        VEXASNBuffer signature;
        // This is an upper bound, and the call below writes back the true length. An RSA signature
        // of 2048 bits fills its 256 bytes, but a DSA one is DER and varies: a 256-bit subgroup
        // needs room for 72 bytes, of which 70 or 71 are often enough.
        std::size_t size = EVP_PKEY_get_size(key_.get());
        step.check(EVP_DigestSignFinal(context_.get(), signature.grow(size), &size));
        signature.truncate(size);
        return {std::move(signature)};
    }
};

class Verifier
    : public KeyedHash<VEXKRY_ERR_VERIFICATION_FAILED, EVP_DigestVerifyInit_ex, EVP_DigestVerifyUpdate> {
public:
    using KeyedHash::KeyedHash;

    bool finish(const Bytes& signature) {
        const Step step(VEXKRY_ERR_VERIFICATION_FAILED);
        // A mismatch gives 0 and a signature that cannot be parsed may give a negative number.
        // Both become false, so a bad signature is an answer and not an exception.
        return EVP_DigestVerifyFinal(context_.get(), dataOf(signature), signature.size()) == 1;
    }
};

// libcrypto calls encryption with a private key "sign", and decryption with a public one "verify_recover".
struct RsaOperation {
    decltype(&EVP_PKEY_encrypt_init) init;
    // The four functions stored here share one signature, so a single `finish` can call whichever
    // was chosen.
    decltype(&EVP_PKEY_encrypt) apply;
    int error;
};

constexpr RsaOperation publicEncryption{EVP_PKEY_encrypt_init, EVP_PKEY_encrypt,
                                        VEXKRY_ERR_ENCRYPTION_FAILED};
// With no digest set, EVP_PKEY_sign pads the data as given, without hashing it or adding a
// DigestInfo.
constexpr RsaOperation privateEncryption{EVP_PKEY_sign_init, EVP_PKEY_sign, VEXKRY_ERR_ENCRYPTION_FAILED};
constexpr RsaOperation publicDecryption{EVP_PKEY_verify_recover_init, EVP_PKEY_verify_recover,
                                        VEXKRY_ERR_DECRYPTION_FAILED};
constexpr RsaOperation privateDecryption{EVP_PKEY_decrypt_init, EVP_PKEY_decrypt,
                                         VEXKRY_ERR_DECRYPTION_FAILED};

class RsaCipher : public staged::Gathering {
public:
    RsaCipher(const RsaOperation& operation, int padding, const VEXKRYKey& key)
        : operation_(operation), padding_(padding), key_(importKey(key)) {}

    VEXBuffer finish() const {
        const Step step(operation_.error);
        const ossl::KeyContext context = contextFor(key_, step);
        step.check(operation_.init(context.get()));
        // libcrypto accepts a padding only once the operation is initialised, so this has to
        // follow `init`.
        step.check(EVP_PKEY_CTX_set_rsa_padding(context.get(), padding_));
        VEXASNBuffer out(VEXASN_SECURE);
        // No result is longer than the modulus, 256 bytes for a 2048-bit key. Decryption usually
        // gives less, since the padding is gone, hence the truncation.
        std::size_t size = EVP_PKEY_get_size(key_.get());
        step.check(
            operation_.apply(context.get(), out.grow(size), &size, dataOf(gathered()), gathered().size()));
        out.truncate(size);
        return {std::move(out)};
    }

private:
    // A reference, so the operation must outlive the cipher, as the constants above do.
    const RsaOperation& operation_;
    int padding_;
    ossl::Key key_;
};

template <class Algorithm>
Algorithm* makeRsa(const RsaOperation& withPublic, const RsaOperation& withPrivate, int padding,
                   const VEXKRYKey& key) {
    if (isPublic(VEXKRYKey::ALGORITHM_RSA, key))
        return new Algorithm(withPublic, padding, key);
    return isPrivate(VEXKRYKey::ALGORITHM_RSA, key) ? new Algorithm(withPrivate, padding, key) : nullptr;
}

}  // namespace

VEXKRYSignatureAlgorithm* makeSignature(const EVP_MD* digest, KeyAlgorithm algorithm, const VEXKRYKey& key) {
    // The digest is tested first, so a null one from the catalog ends in null before the key is
    // looked at.
    return digest && isPrivate(algorithm, key) ? new staged::Signature<Signer>(digest, key) : nullptr;
}

VEXKRYVerificationAlgorithm* makeVerification(const EVP_MD* digest, KeyAlgorithm algorithm,
                                              const VEXKRYKey& key) {
    return digest && isPublic(algorithm, key) ? new staged::Verification<Verifier>(digest, key) : nullptr;
}

VEXKRYEncryptionAlgorithm* makeRsaEncryption(int padding, const VEXKRYKey& key) {
    return makeRsa<staged::Encryption<RsaCipher>>(publicEncryption, privateEncryption, padding, key);
}

VEXKRYDecryptionAlgorithm* makeRsaDecryption(int padding, const VEXKRYKey& key) {
    return makeRsa<staged::Decryption<RsaCipher>>(publicDecryption, privateDecryption, padding, key);
}

}  // namespace zel
