// Keys pass to and from libcrypto as numbers. Its DER decoders cost several times a signature check, and its
// encoders free their copies of a private key without wiping them.

#include "keys.h"

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/keys/vexasnrsakey.h>
#include <vex/x509/vexasnutility.h>

#include <openssl/core_names.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

#include <climits>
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

using Number = ossl::Owned<BIGNUM, BN_clear_free>;

// `importKey` and `exportKeyPair` both work through this table, so a number added here is read,
// handed to libcrypto and written back out.
constexpr std::pair<const char*, VEXASNInteger VEXASNRSAPrivateKey::*> rsaNumbers[] = {
    {OSSL_PKEY_PARAM_RSA_N, &VEXASNRSAPrivateKey::modulus},
    {OSSL_PKEY_PARAM_RSA_E, &VEXASNRSAPrivateKey::publicExponent},
    {OSSL_PKEY_PARAM_RSA_D, &VEXASNRSAPrivateKey::privateExponent},
    {OSSL_PKEY_PARAM_RSA_FACTOR1, &VEXASNRSAPrivateKey::prime1},
    {OSSL_PKEY_PARAM_RSA_FACTOR2, &VEXASNRSAPrivateKey::prime2},
    {OSSL_PKEY_PARAM_RSA_EXPONENT1, &VEXASNRSAPrivateKey::exponent1},
    {OSSL_PKEY_PARAM_RSA_EXPONENT2, &VEXASNRSAPrivateKey::exponent2},
    {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, &VEXASNRSAPrivateKey::coefficient},
};

// Gathers the numbers of one key: call `add` for each, then `build`.
class KeyBuilder {
public:
    KeyBuilder() : builder_(step_.check(OSSL_PARAM_BLD_new())) {}

    /// Reads the octets as unsigned, since some writers leave out the leading zero.
    void add(const char* name, const VEXASNInteger& integer) {
        const VEXASNCBuffer octets = vex::viewOf(integer);
        // libcrypto wipes its own copies of a secure number.
        BIGNUM* number = numbers_.emplace_back(Number(step_.check(BN_secure_new()))).get();
        // The single octet 0x80 gives 128 here, not -128, and no octets at all give 0.
        step_.check(BN_bin2bn(octets.data(), static_cast<int>(octets.size()), number));
        // The builder keeps only the pointer and reads the value in `build`, so `numbers_` has to
        // own the number until then. A growing vector moves the owners, not the BIGNUMs, and
        // earlier pointers stay good.
        step_.check(OSSL_PARAM_BLD_push_BN(builder_.get(), name, number));
    }

    ossl::Key build(VEXKRYKey::Algorithm algorithm) const {
        const ossl::Owned<OSSL_PARAM, OSSL_PARAM_free> numbers(
            step_.check(OSSL_PARAM_BLD_to_param(builder_.get())));
        const ossl::KeyContext context = contextFor(algorithm, step_);
        EVP_PKEY* key = nullptr;
        step_.check(EVP_PKEY_fromdata_init(context.get()));
        // EVP_PKEY_KEYPAIR serves for public keys too: a number that was not added is absent from
        // the key. A DSA private key gets p, q, g and x this way, without its public number.
        step_.check(EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_KEYPAIR, numbers.get()));
        return ossl::Key(key);
    }

private:
    // Declared first, because the constructor needs it to check `builder_`. Members are destroyed
    // in reverse, so the builder goes before the numbers it points to, and the error guard last.
    const Step step_{VEXKRY_ERR_INVALID_KEY};
    std::vector<Number> numbers_;
    ossl::Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free> builder_;
};

// Public and private DSA keys have the same form: p, q and g stand in the algorithm identifier,
// and `der` is a single INTEGER. `name` tells libcrypto which of the two numbers that is.
void addDsa(KeyBuilder& builder, const VEXASNAlgorithmID& identifier, const char* name,
            const VEXASNCBuffer& der) {
    DsaParameters parameters;
    vex::copyInto(parameters, identifier.parameters);
    builder.add(OSSL_PKEY_PARAM_FFC_P, parameters.p);
    builder.add(OSSL_PKEY_PARAM_FFC_Q, parameters.q);
    builder.add(OSSL_PKEY_PARAM_FFC_G, parameters.g);
    builder.add(name, *vex::decoded<VEXASNInteger>(der, VEXASN_SECURE));
}

// An exponent of 1 makes every padded digest its own signature, which anyone can write, and an even one gives
// no RSA key (RFC 8017, 3.1): e must be odd and at least 3.
void requireSoundExponent(const VEXASNInteger& exponent) {
    // Leading zeros go first, so that the length tells the size: 00 03 becomes 03 and passes, and
    // 01 00 01 passes as three octets ending in an odd one.
    VEXASNCBuffer octets = vex::viewOf(exponent);
    while (!octets.empty() && octets[0] == 0)
        octets.skip(1);
    const bool belowThree = octets.size() <= 1 && (octets.empty() || octets[0] < 3);
    // An exponent of zero has no octets left here, and `belowThree` then keeps the index from
    // being evaluated. 04 is large enough but fails on its low bit.
    if (belowThree || (octets[octets.size() - 1] & 1) == 0)
        Step(VEXKRY_ERR_INVALID_KEY).fail("the RSA public exponent is even or less than 3");
}

void addPublic(KeyBuilder& builder, const VEXKRYKey& key) {
    const auto info = vex::decoded<VEXASNSubjectPublicKeyInfo>(key.getKeyBlob());
    const VEXASNCBuffer der = vex::viewOf(info->subjectPublicKey);
    if (key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA)
        return addDsa(builder, info->algorithm, OSSL_PKEY_PARAM_PUB_KEY, der);
    const auto rsa = vex::decoded<VEXASNRSAPublicKey>(der);
    requireSoundExponent(rsa->publicExponent);
    builder.add(OSSL_PKEY_PARAM_RSA_N, rsa->modulus);
    builder.add(OSSL_PKEY_PARAM_RSA_E, rsa->publicExponent);
}

void addPrivate(KeyBuilder& builder, const VEXKRYKey& key) {
    const auto info = vex::decoded<VEXASNPrivateKeyInfo>(key.getKeyBlob());
    const VEXASNCBuffer der = vex::viewOf(info->privateKey);
    if (key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA)
        return addDsa(builder, info->privateKeyAlgorithm, OSSL_PKEY_PARAM_PRIV_KEY, der);
    const auto rsa = vex::decoded<VEXASNRSAPrivateKey>(der, VEXASN_SECURE);
    requireSoundExponent(rsa->publicExponent);
    for (const auto& [name, member] : rsaNumbers)
        builder.add(name, (*rsa).*member);
}

void copyNumber(VEXASNInteger& out, const ossl::Key& key, const char* name, const Step& step) {
    BIGNUM* number = nullptr;
    step.check(EVP_PKEY_get_bn_param(key.get(), name, &number));
    // libcrypto allocated the number because the pointer was null, so it is ours to free.
    const Number owner(number);
    // 127 has 7 bits and takes 7 / 8 + 1 = 1 octet; 255 has 8 and takes 2, 00 FF, which keeps it
    // positive; 0 takes 1. That is the shortest form, as DER wants.
    const int size = BN_num_bits(number) / CHAR_BIT + 1;  // with room for the sign bit
    VEXASNBuffer octets(VEXASN_SECURE);
    // The result is `size`, which is at least 1, so `check` cannot mistake the number 0 for a
    // failure.
    step.check(BN_bn2binpad(number, octets.grow(size), size));
    VEX_ASN_CHECK(out.set_value(octets.data(), octets.size()));
}

VEXBuffer rsaPrivateKey(const ossl::Key& key, const Step& step) {
    VEXASNRSAPrivateKey rsa(VEXASN_SECURE);
    // Version 0 stands for a key of two primes, the only kind that `rsaNumbers` can describe.
    VEX_ASN_CHECK(rsa.version.set_value(0));
    for (const auto& [name, member] : rsaNumbers)
        copyNumber(rsa.*member, key, name, step);
    return VEXASNUtility::getDEREncoding(rsa);
}

VEXBuffer dsaPrivateKey(const ossl::Key& key, const Step& step) {
    VEXASNInteger x(VEXASN_SECURE);
    copyNumber(x, key, OSSL_PKEY_PARAM_PRIV_KEY, step);
    return VEXASNUtility::getDEREncoding(x);
}

VEXBuffer publicKeyInfo(const ossl::Key& key, const Step& step) {
    // The first call only measures. The second writes and moves `cursor` past the end, so `der`
    // has to keep the start.
    const int size = i2d_PUBKEY(key.get(), nullptr);
    step.check(size);
    VEXASNBuffer der;
    unsigned char* cursor = der.grow(size);
    step.check(i2d_PUBKEY(key.get(), &cursor));
    return {std::move(der)};
}

}  // namespace

ossl::KeyContext contextFor(VEXKRYKey::Algorithm algorithm, const Step& step) {
    // Any algorithm but RSA is taken for DSA.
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
        // Gives errors of decoding the code that `Step` already gives to those of libcrypto and of
        // the exponent test.
        throw VEXZELException(VEX_HERE, VEXKRY_ERR_INVALID_KEY, "read", malformed.getError());
    }
    return builder.build(key.getAlgorithm());
}

VEXKRYKeyPair exportKeyPair(VEXKRYKey::Algorithm algorithm, const ossl::Key& key, const Step& step) {
    const auto publicInfo = vex::decoded<VEXASNSubjectPublicKeyInfo>(publicKeyInfo(key, step));
    const auto secretOf = algorithm == VEXKRYKey::ALGORITHM_RSA ? rsaPrivateKey : dsaPrivateKey;
    VEXASNPrivateKeyInfo privateInfo(VEXASN_SECURE);
    VEX_ASN_CHECK(privateInfo.version.set_value(0));
    // The private half reuses the algorithm identifier of the public one. For DSA that is where p,
    // q and g come from, since `dsaPrivateKey` gives x alone.
    vex::copyInto(privateInfo.privateKeyAlgorithm, publicInfo->algorithm);
    VEX_ASN_CHECK(privateInfo.privateKey.set_value(secretOf(key, step).get()));
    return {VEXKRYUtility::convertPublicKey(*publicInfo), VEXKRYUtility::convertPrivateKey(privateInfo)};
}

}  // namespace zel
