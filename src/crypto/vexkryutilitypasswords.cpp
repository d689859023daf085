// Passwords, and private keys under them (PKCS #8).

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <string>
#include <utility>

#include "crypto/arcs.h"

namespace {

using Utility = VEXKRYUtility;
using Factory = VEXKRYAlgorithmFactory;
using Bytes = VEXASNCBuffer;
using OID = VEXASNOID;

constexpr unsigned int saltLength = 8;
constexpr unsigned int writtenIterations = 5;

constexpr unsigned char initialDefaultPassword[] = {0x7e, 0x3a, 0x9c, 0x5b, 0xd1,
                                                    0xf4, 0x08, 0x6e, 0x2c, 0x97};
VEXBuffer defaultPassword({initialDefaultPassword, sizeof initialDefaultPassword}, VEXASN_SECURE);

VEXBuffer widened(const Bytes& password) {
    constexpr unsigned char zeros[] = {0, 0};
    VEXASNBuffer wide(VEXASN_SECURE);
    for (const unsigned char byte : password) {
        wide.append(zeros, 1);
        wide.append(byte);
    }
    wide.append(zeros, sizeof zeros);
    return {std::move(wide)};
}

// The derivations and ciphers, each in one shape.

template <unsigned int Bits>
VEXKRYKey deriveRC2(const Bytes& password, const Bytes& salt, unsigned int iterations, VEXBuffer* ivOut,
                    const Factory* factory) {
    return Utility::generateKey_PFXRC2WithSHA1(Bits, password, salt, iterations, ivOut, factory);
}

template <unsigned int Bits>
VEXKRYKey deriveRC4(const Bytes& password, const Bytes& salt, unsigned int iterations, VEXBuffer* /*ivOut*/,
                    const Factory* factory) {
    return Utility::generateKey_PFXRC4WithSHA1(Bits, password, salt, iterations, factory);
}

template <auto Operation, class Parameters>
VEXBuffer withoutIV(const VEXKRYKey& key, const Bytes& /*iv*/, bool /*pad*/, const Bytes& data,
                    Parameters parameters, const Factory* factory) {
    return Operation(key, data, parameters, factory);
}

struct Cipher {
    decltype(&Utility::encryptData_DESCBCIV8) encrypt;
    decltype(&Utility::decryptData_DESCBCIV8) decrypt;
};

constexpr Cipher des{Utility::encryptData_DESCBCIV8, Utility::decryptData_DESCBCIV8};
constexpr Cipher des3{Utility::encryptData_DES3KEYEDECBCIV8, Utility::decryptData_DES3KEYEDECBCIV8};
constexpr Cipher rc2{Utility::encryptData_RC2CBCIV8, Utility::decryptData_RC2CBCIV8};
constexpr Cipher rc4{withoutIV<Utility::encryptData_RC4>, withoutIV<Utility::decryptData_RC4>};

enum PasswordForm {
    AS_GIVEN,
    WIDE,
    WIDE_OR_AS_GIVEN,  ///< some writers forgot to widen it
};

struct Scheme {
    OID::Type type;
    vex::Arcs arcs;
    decltype(&Utility::generateKey_PBEDESWithMD5) derive;
    Cipher cipher;
    PasswordForm form;
};

#define SCHEME(name) OID::TYPE_##name, OID::VALUE_##name
constexpr Scheme schemes[] = {
    {SCHEME(PBEWithMD2AndDESCBC), Utility::generateKey_PBEDESWithMD2, des, AS_GIVEN},
    {SCHEME(PBEWithMD5AndDESCBC), Utility::generateKey_PBEDESWithMD5, des, AS_GIVEN},
    {SCHEME(PBEWithSHA1AndDESCBC), Utility::generateKey_PBEDESWithSHA1, des, AS_GIVEN},
    {SCHEME(PBEWithSHA1And40BitRC2), deriveRC2<40>, rc2, AS_GIVEN},
    {SCHEME(PBEWithSHA1And128BitRC2), deriveRC2<128>, rc2, AS_GIVEN},
    {SCHEME(PBEWithSHA1And40BitRC4), deriveRC4<40>, rc4, AS_GIVEN},
    {SCHEME(PBEWithSHA1And128BitRC4), deriveRC4<128>, rc4, AS_GIVEN},
    {SCHEME(PBEWithSHA1And3DESCBC_DEPRECATED), Utility::generateKey_PFXDES3KEYWithSHA1, des3, AS_GIVEN},
    {SCHEME(PKCS12pbeWithSHAAnd3KeyTripleDESCBC), Utility::generateKey_PFXDES3KEYWithSHA1, des3,
     WIDE_OR_AS_GIVEN},
    {SCHEME(PKCS12pbeWithSHAAnd40BitRC2CBC), deriveRC2<40>, rc2, WIDE},
};

const Scheme& schemeOf(OID::Type type) {
    for (const Scheme& scheme : schemes)
        if (scheme.type == type)
            return scheme;
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

std::string nameOf(const VEXASNObjectID& identifier) {
    VEXASNBuffer text;
    if (identifier.display_name(text) != 0)
        identifier.display(text);
    return std::string(text.chars());
}

const Scheme& schemeOf(const VEXASNObjectID& identifier) {
    if (const Scheme* scheme = vex::rowFor(identifier, schemes))
        return *scheme;
    VEX_TRACE(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, "INVALID_ALGORITHM " << nameOf(identifier));
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

VEXBuffer inForm(PasswordForm form, const Bytes& password) {
    const VEXBuffer given = password.empty() ? defaultPassword : VEXBuffer(password, VEXASN_SECURE);
    return form == AS_GIVEN ? given : Utility::getVirtualPassword(given);
}

unsigned int iterationsOf(const VEXASNPKCS12PBEParams& parameters) {
    long iterations = 0;
    VEX_ASN_CHECK(parameters.iterations.get_value(iterations));
    if (iterations < 0 || iterations > Utility::maxIterations)
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    return static_cast<unsigned int>(iterations);
}

// Derives the scheme's key and IV, and passes `data` through one half of its cipher.
template <class Operation>
VEXBuffer crypt(const Scheme& scheme, Operation operation, const VEXBuffer& password,
                const VEXASNPKCS12PBEParams& parameters, const Bytes& data, const Factory* factory) {
    VEXBuffer iv;
    const VEXKRYKey key =
        scheme.derive(password.get(), vex::viewOf(parameters.salt), iterationsOf(parameters), &iv, factory);
    return operation(key, iv.get(), true, data, nullptr, factory);
}

}  // namespace

VEXBuffer VEXKRYUtility::getPasswordAsBuffer(const char* password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getPasswordAsBuffer");
    return {Bytes(password ? password : ""), VEXASN_SECURE};
}

VEXBuffer VEXKRYUtility::getVirtualPassword(const char* password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getVirtualPassword");
    return widened(getPasswordAsBuffer(password).get());
}

VEXBuffer VEXKRYUtility::getVirtualPassword(const VEXBuffer& password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getVirtualPassword");
    return widened(password.get());
}

VEXBuffer VEXKRYUtility::getDefaultPassword() {
    return {defaultPassword.get(), VEXASN_SECURE};
}

void VEXKRYUtility::setDefaultPassword(const Bytes& password) {
    defaultPassword = VEXBuffer(password, VEXASN_SECURE);
}

void VEXKRYUtility::getEncryptedPrivateKeyInfo(VEXASNOID::Type type, const VEXASNPrivateKeyInfo& key,
                                               const Bytes& password, VEXASNEncryptedPrivateKeyInfo& out,
                                               const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getEncryptedPrivateKeyInfo");
    VEXASNPKCS12PBEParams parameters;
    VEX_ASN_CHECK(parameters.salt.set_value(generateRandomData(saltLength, nullptr, factory).get()));
    VEX_ASN_CHECK(parameters.iterations.set_value(writtenIterations));
    VEXASNBuffer plain(VEXASN_SECURE);
    VEX_ASN_CHECK(key.write(plain));

    const Scheme& scheme = schemeOf(type);
    const VEXBuffer encrypted =
        crypt(scheme, scheme.cipher.encrypt, inForm(scheme.form, password), parameters, plain, factory);

    VEX_ASN_CHECK(out.encryptionAlgorithm.algorithm.set_value(scheme.arcs.values, scheme.arcs.count));
    vex::copyInto(out.encryptionAlgorithm.parameters, parameters);
    VEX_ASN_CHECK(out.encryptedData.set_value(encrypted.get()));
}

void VEXKRYUtility::getPrivateKeyInfo(const VEXASNEncryptedPrivateKeyInfo& in, const Bytes& password,
                                      VEXASNPrivateKeyInfo& out, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getPrivateKeyInfo");
    const Scheme& scheme = schemeOf(in.encryptionAlgorithm.algorithm);
    VEXASNPKCS12PBEParams parameters;
    vex::copyInto(parameters, in.encryptionAlgorithm.parameters);

    const auto decrypt = [&](PasswordForm form) {
        VEXBuffer plain = crypt(scheme, scheme.cipher.decrypt, inForm(form, password), parameters,
                                vex::viewOf(in.encryptedData), factory);
        plain.setSensitiveData();
        VEXASNUtility::setDEREncoding(plain.get(), out);
    };
    try {
        decrypt(scheme.form);
    } catch (...) {
        // Decoding belongs to the attempt: one wrong key in 256 leaves padding that looks right.
        if (scheme.form != WIDE_OR_AS_GIVEN)
            throw;
        decrypt(AS_GIVEN);
    }
}
