// libcrypto's DER decoders cost several times a signature check, so we read the keys and hand it the numbers.

#include "keys.h"

#include <vex/asn1/vexasnstatus.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/keys/vexasnrsakey.h>
#include <vex/x509/vexasnutility.h>

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <utility>
#include <vector>

namespace zel {
namespace {

/// Dss-Parms (RFC 3279, 2.3.2).
class DsaParameters : public VEXASNSequence {
public:
    DsaParameters() { register_children({&p, &q, &g}); }

    VEXASNInteger p, q, g;
};

class KeyBuilder {
public:
    KeyBuilder() : builder_(step_.check(OSSL_PARAM_BLD_new())) {}

    /// Reads the octets as unsigned, since some writers leave out the leading zero.
    void add(const char* name, const VEXASNInteger& integer) {
        const VEXASNCBuffer octets = vex::viewOf(integer);
        // libcrypto wipes its own copies of a secure number.
        BIGNUM* number = numbers_.emplace_back(Number(step_.check(BN_secure_new()))).get();
        step_.check(BN_bin2bn(octets.data(), static_cast<int>(octets.size()), number));
        step_.check(OSSL_PARAM_BLD_push_BN(builder_.get(), name, number));
    }

    ossl::Key build(VEXKRYKey::Algorithm algorithm) const {
        const ossl::Owned<OSSL_PARAM, OSSL_PARAM_free> numbers(
            step_.check(OSSL_PARAM_BLD_to_param(builder_.get())));
        const ossl::KeyContext context = contextFor(algorithm, step_);
        EVP_PKEY* key = nullptr;
        step_.check(EVP_PKEY_fromdata_init(context.get()));
        step_.check(EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, numbers.get()));
        return ossl::Key(key);
    }

private:
    using Number = ossl::Owned<BIGNUM, BN_clear_free>;

    const Step step_{VEXKRY_ERR_INVALID_KEY};
    std::vector<Number> numbers_;
    ossl::Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder_;
};

void addDsa(KeyBuilder& builder, const VEXASNAlgorithmID& identifier, const char* name,
            const VEXASNCBuffer& der) {
    DsaParameters parameters;
    vex::copyInto(parameters, identifier.parameters);
    builder.add(OSSL_PKEY_PARAM_FFC_P, parameters.p);
    builder.add(OSSL_PKEY_PARAM_FFC_Q, parameters.q);
    builder.add(OSSL_PKEY_PARAM_FFC_G, parameters.g);
    builder.add(name, *vex::decoded<VEXASNInteger>(der, VEXASN_SECURE));
}

void addPublic(KeyBuilder& builder, const VEXKRYKey& key) {
    const auto info = vex::decoded<VEXASNSubjectPublicKeyInfo>(key.getKeyBlob());
    const VEXASNCBuffer der = vex::viewOf(info->subjectPublicKey);
    if (key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA)
        return addDsa(builder, info->algorithm, OSSL_PKEY_PARAM_PUB_KEY, der);
    const auto rsa = vex::decoded<VEXASNRSAPublicKey>(der);
    builder.add(OSSL_PKEY_PARAM_RSA_N, rsa->modulus);
    builder.add(OSSL_PKEY_PARAM_RSA_E, rsa->publicExponent);
}

void addPrivate(KeyBuilder& builder, const VEXKRYKey& key) {
    const auto info = vex::decoded<VEXASNPrivateKeyInfo>(key.getKeyBlob());
    const VEXASNCBuffer der = vex::viewOf(info->privateKey);
    if (key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA)
        return addDsa(builder, info->privateKeyAlgorithm, OSSL_PKEY_PARAM_PRIV_KEY, der);
    const auto rsa = vex::decoded<VEXASNRSAPrivateKey>(der, VEXASN_SECURE);
    builder.add(OSSL_PKEY_PARAM_RSA_N, rsa->modulus);
    builder.add(OSSL_PKEY_PARAM_RSA_E, rsa->publicExponent);
    builder.add(OSSL_PKEY_PARAM_RSA_D, rsa->privateExponent);
    builder.add(OSSL_PKEY_PARAM_RSA_FACTOR1, rsa->prime1);
    builder.add(OSSL_PKEY_PARAM_RSA_FACTOR2, rsa->prime2);
    builder.add(OSSL_PKEY_PARAM_RSA_EXPONENT1, rsa->exponent1);
    builder.add(OSSL_PKEY_PARAM_RSA_EXPONENT2, rsa->exponent2);
    builder.add(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, rsa->coefficient);
}

template <class Object>
VEXASNBuffer encoded(int (*encode)(const Object*, unsigned char**), const Object* object, const Step& step) {
    const int size = encode(object, nullptr);
    step.check(size);
    VEXASNBuffer der(VEXASN_SECURE);
    unsigned char* cursor = der.grow(size);
    step.check(encode(object, &cursor));
    return der;
}

}  // namespace

ossl::KeyContext contextFor(VEXKRYKey::Algorithm algorithm, const Step& step) {
    const char* name = algorithm == VEXKRYKey::ALGORITHM_RSA ? "RSA" : "DSA";
    return ossl::KeyContext(step.check(EVP_PKEY_CTX_new_from_name(ossl::libraryContext(), name, nullptr)));
}

ossl::KeyContext contextFor(const ossl::Key& key, const Step& step) {
    return ossl::KeyContext(
        step.check(EVP_PKEY_CTX_new_from_pkey(ossl::libraryContext(), key.get(), nullptr)));
}

ossl::Key importKey(const VEXKRYKey& key) {
    KeyBuilder builder;
    try {
        if (key.getType() == VEXKRYKey::TYPE_PUBLIC)
            addPublic(builder, key);
        else
            addPrivate(builder, key);
    } catch (const VEXASNException& malformed) {
        throw VEXZELException(VEX_HERE, VEXKRY_ERR_INVALID_KEY, "read", malformed.getError());
    }
    return builder.build(key.getAlgorithm());
}

VEXKRYKeyPair exportKeyPair(VEXKRYKey::Algorithm algorithm, const ossl::Key& key, const Step& step) {
    const ossl::Owned<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free> info(
        step.check(EVP_PKEY2PKCS8(key.get())));
    return {{VEXKRYKey::TYPE_PUBLIC, algorithm, VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER,
             encoded(i2d_PUBKEY, key.get(), step)},
            {VEXKRYKey::TYPE_PRIVATE, algorithm, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER,
             encoded(i2d_PKCS8_PRIV_KEY_INFO, info.get(), step)}};
}

}  // namespace zel
