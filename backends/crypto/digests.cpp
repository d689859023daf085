/*
 * Computes plain and keyed digests with two engines that staged::Digest turns into the library's
 * interface. Each `start` makes a new context, `update` feeds it, and `finish` writes a result as
 * long as the digest. Both engines borrow the digest, which has to outlive them, while the HMAC
 * algorithm itself comes from the catalog.
 */
#include <openssl/core_names.h>

#include "algorithms.h"
#include "catalog.h"
#include "common/staged.h"
#include "step.h"

namespace zel {
namespace {

class Hash {
public:
    explicit Hash(const EVP_MD* digest) : digest_(digest) {}

    void start() {
        const Step step(VEXKRY_ERR_DIGEST_FAILED);
        context_.reset(step.check(EVP_MD_CTX_new()));
        step.check(EVP_DigestInit_ex2(context_.get(), digest_, nullptr));
    }

    void update(const Bytes& chunk) {
        const Step step(VEXKRY_ERR_DIGEST_FAILED);
        step.check(EVP_DigestUpdate(context_.get(), chunk.data(), chunk.size()));
    }

    VEXBuffer finish() {
        const Step step(VEXKRY_ERR_DIGEST_FAILED);
        // Key derivations are built from digests, so the result may be a secret.
        VEXASNBuffer out(VEXASN_SECURE);
        // EVP_DigestFinal_ex writes the full digest, 32 bytes for SHA-256, so the buffer must have
        // that size beforehand. The null says that the length is not wanted back.
        step.check(EVP_DigestFinal_ex(context_.get(), out.grow(EVP_MD_get_size(digest_)), nullptr));
        return {std::move(out)};
    }

private:
    const EVP_MD* digest_;
    ossl::DigestContext context_;
};

class Hmac {
public:
    Hmac(const EVP_MD* digest, const Bytes& key) : digest_(digest), key_(key, VEXASN_SECURE) {}

    void start() {
        const Step step(VEXKRY_ERR_KEYEDDIGEST_FAILED);
        // A MAC takes its digest by name and looks it up itself.
        const OSSL_PARAM settings[] = {parameter(OSSL_MAC_PARAM_DIGEST, EVP_MD_get0_name(digest_)),
                                       OSSL_PARAM_END};
        context_.reset(step.check(EVP_MAC_CTX_new(catalog().hmac)));
        // The key is given anew in each run, which is why it is kept. libcrypto takes a null
        // pointer as no key at all, which is not the same as an empty key.
        step.check(EVP_MAC_init(context_.get(), dataOf(key_.get()), key_.getLength(), settings));
    }

    void update(const Bytes& chunk) {
        const Step step(VEXKRY_ERR_KEYEDDIGEST_FAILED);
        step.check(EVP_MAC_update(context_.get(), chunk.data(), chunk.size()));
    }

    VEXBuffer finish() {
        const Step step(VEXKRY_ERR_KEYEDDIGEST_FAILED);
        VEXASNBuffer out(VEXASN_SECURE);
        std::size_t size = EVP_MD_get_size(digest_);
        step.check(EVP_MAC_final(context_.get(), out.grow(size), &size, size));
        return {std::move(out)};
    }

private:
    const EVP_MD* digest_;
    VEXBuffer key_;
    ossl::Owned<EVP_MAC_CTX, EVP_MAC_CTX_free> context_;
};

}  // namespace

VEXKRYDigestAlgorithm* makeDigest(const EVP_MD* digest) {
    return digest ? new staged::Digest<Hash>(digest) : nullptr;
}

VEXKRYDigestAlgorithm* makeHmac(const EVP_MD* digest, const Bytes& key) {
    // Tested here because `start` uses the catalog's HMAC without looking.
    return digest && catalog().hmac ? new staged::Digest<Hmac>(digest, key) : nullptr;
}

}  // namespace zel
