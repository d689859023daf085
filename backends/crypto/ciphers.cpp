/*
 * Encrypts and decrypts with secret keys through one engine, whose template argument sets the
 * direction. The factories turn away keys of the wrong kind, and the constructor then checks the
 * sizes. After that, `start` builds a context, and `update` and `finish` both write through
 * `produce`, which appends to a single buffer. The caller gets that buffer only from `finish`, so
 * a staged run returns its whole output at the end.
 */
#include <openssl/core_names.h>

#include <climits>

#include "algorithms.h"
#include "catalog.h"
#include "common/staged.h"
#include "step.h"

namespace zel {
namespace {

unsigned long bitsOf(const VEXKRYKey& key) {
    return key.getKeyBlob().getLength() * CHAR_BIT;
}

const EVP_CIPHER* cipherFor(const VEXKRYKey& key) {
    const Catalog& all = catalog();
    switch (key.getAlgorithm()) {
        case VEXKRYKey::ALGORITHM_DES:
            return all.des;
        case VEXKRYKey::ALGORITHM_DES2KEY:
            return all.des2;
        case VEXKRYKey::ALGORITHM_DES3KEY:
            return all.des3;
        case VEXKRYKey::ALGORITHM_RC2:
            return all.rc2;
        case VEXKRYKey::ALGORITHM_RC4:
            return all.rc4;
        default:
            // Any other length falls to AES-256. A 160-bit AES key therefore counts as usable, and
            // it is the constructor that then throws for its size.
            return bitsOf(key) == 128 ? all.aes128 : bitsOf(key) == 192 ? all.aes192 : all.aes256;
    }
}

template <bool Encrypts>
class Cipher {
public:
    Cipher(const VEXKRYKey& key, const Bytes& iv, bool pad) : key_(key), iv_(iv, VEXASN_SECURE), pad_(pad) {
        if (!isKeySize(key.getAlgorithm(), bitsOf(key)))
            throw VEXZELException(VEX_HERE, VEXKRY_ERR_INVALID_KEY, "wrong key size");
        // RC4 has an IV size of 0, so only an empty IV passes for it.
        if (iv.size() != ivSizeOf(key.getAlgorithm()))
            throw VEXZELException(VEX_HERE, VEXKRY_ERR_ALGORITHM_INIT_FAILED, "wrong IV size");
    }

    void start() {
        const Step step(VEXKRY_ERR_ALGORITHM_INIT_FAILED);
        const VEXBuffer& key = key_.getKeyBlob();
        // An OSSL_PARAM points at its value, so this variable has to live until the first init has
        // read it.
        const auto bits = static_cast<unsigned int>(bitsOf(key_));
        // The sizes must be known before the key. Only RC2 looks at its effective bits (RFC 2268, 2).
        const OSSL_PARAM sizes[] = {parameter(OSSL_CIPHER_PARAM_RC2_KEYBITS, &bits), OSSL_PARAM_END};
        context_.reset(step.check(EVP_CIPHER_CTX_new()));
        step.check(EVP_CipherInit_ex2(context_.get(), cipherFor(key_), nullptr, nullptr, Encrypts, sizes));
        step.check(EVP_CIPHER_CTX_set_key_length(context_.get(), static_cast<int>(key.getLength())));
        // The null cipher keeps the one already chosen. The key is expanded here, so its length
        // has to be set by now: a 40-bit RC2 key would otherwise be read as 16 bytes.
        step.check(
            EVP_CipherInit_ex2(context_.get(), nullptr, key.getValue(), iv_.getValue(), Encrypts, nullptr));
        // Padding is on by default, so false must be set too. Without it, 20 bytes for AES fail in
        // `finish`; with it they become 32.
        step.check(EVP_CIPHER_CTX_set_padding(context_.get(), pad_));
        // `finish` moves the buffer away, so each run needs a new one.
        out_ = VEXASNBuffer(Encrypts ? VEXASN_NORMAL : VEXASN_SECURE);
    }

    void update(const Bytes& chunk) {
        // With room for the last block too, so that data given whole is never moved.
        produce(chunk.size() + 2 * EVP_MAX_BLOCK_LENGTH, [&](unsigned char* room, int* size) {
            return EVP_CipherUpdate(context_.get(), room, size, dataOf(chunk),
                                    static_cast<int>(chunk.size()));
        });
    }

    VEXBuffer finish() {
        produce(EVP_MAX_BLOCK_LENGTH, [&](unsigned char* room, int* size) {
            return EVP_CipherFinal_ex(context_.get(), room, size);
        });
        return {std::move(out_)};
    }

private:
    template <class Write>
    void produce(unsigned long mostBytes, Write write) {
        const Step step(Encrypts ? VEXKRY_ERR_ENCRYPTION_FAILED : VEXKRY_ERR_DECRYPTION_FAILED);
        const unsigned long before = out_.size();
        int size = 0;
        const int result = write(out_.grow(mostBytes), &size);
        // Cuts the unused room before the result is checked, so that a failure leaves no unwritten
        // bytes behind. Given 20 bytes, AES encryption writes 16 at first and keeps 4 back for the
        // next call.
        out_.truncate(before + size);
        step.check(result);
    }

    VEXKRYKey key_;
    VEXBuffer iv_;
    bool pad_;
    ossl::Owned<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context_;
    VEXASNBuffer out_;
};

bool isUsable(KeyAlgorithm algorithm, const VEXKRYKey& key) {
    return key.is(VEXKRYKey::TYPE_SECRET, algorithm, VEXKRYKey::FORMAT_CLEAR_BUFFER) && cipherFor(key);
}

}  // namespace

VEXKRYEncryptionAlgorithm* makeEncryption(KeyAlgorithm algorithm, const VEXKRYKey& key, const Bytes& iv,
                                          bool pad) {
    return isUsable(algorithm, key) ? new staged::Encryption<Cipher<true>>(key, iv, pad) : nullptr;
}

VEXKRYDecryptionAlgorithm* makeDecryption(KeyAlgorithm algorithm, const VEXKRYKey& key, const Bytes& iv,
                                          bool pad) {
    return isUsable(algorithm, key) ? new staged::Decryption<Cipher<false>>(key, iv, pad) : nullptr;
}

}  // namespace zel
