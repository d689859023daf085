// Passwords, and private keys under them (PKCS #8).

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <utility>

#include "crypto/arcs.h"
#include "crypto/passwordcipher.h"

namespace {

using Utility = VEXKRYUtility;
using Bytes = VEXASNCBuffer;
using OID = VEXASNOID;

// Applies to encryption only; decryption is handed the parameters stored with the encrypted key
// instead.
constexpr unsigned int writtenIterations = 5;

constexpr unsigned char initialDefaultPassword[] = {0x7e, 0x3a, 0x9c, 0x5b, 0xd1,
                                                    0xf4, 0x08, 0x6e, 0x2c, 0x97};
// Shared by the whole process: inForm puts it in place of an empty password, and
// setDefaultPassword replaces it.
VEXBuffer defaultPassword({initialDefaultPassword, sizeof initialDefaultPassword}, VEXASN_SECURE);

// Builds the password form of PKCS #12: each byte becomes a 16-bit big-endian character, and a
// zero character ends the string. The bytes 61 62 become 00 61 00 62 00 00, so n bytes give 2n + 2
// and an empty password gives 00 00. Bytes are not decoded as UTF-8, so a multibyte character
// becomes several wide ones.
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

enum PasswordForm {
    AS_GIVEN,
    WIDE,
    WIDE_OR_AS_GIVEN,  ///< some writers forgot to widen it
};

struct Scheme {
    vex::Arcs arcs;
    OID::Type type;
    PasswordForm form;
    const vex::PasswordCipher& cipher;
};

// Searched by type when encrypting and by object identifier when decrypting. Two rows share
// pfxTripleDES and differ in the identifier and the password form, so the form cannot be deduced
// from the cipher.
constexpr Scheme schemes[] = {
    {VEX_SCHEME(PBEWithMD2AndDESCBC), AS_GIVEN, vex::pbeDESWithMD2},
    {VEX_SCHEME(PBEWithMD5AndDESCBC), AS_GIVEN, vex::pbeDESWithMD5},
    {VEX_SCHEME(PBEWithSHA1AndDESCBC), AS_GIVEN, vex::pbeDESWithSHA1},
    {VEX_SCHEME(PBEWithSHA1And40BitRC2), AS_GIVEN, vex::pfxRC2With40Bits},
    {VEX_SCHEME(PBEWithSHA1And128BitRC2), AS_GIVEN, vex::pfxRC2With128Bits},
    {VEX_SCHEME(PBEWithSHA1And40BitRC4), AS_GIVEN, vex::pfxRC4With40Bits},
    {VEX_SCHEME(PBEWithSHA1And128BitRC4), AS_GIVEN, vex::pfxRC4With128Bits},
    {VEX_SCHEME(PBEWithSHA1And3DESCBC_DEPRECATED), AS_GIVEN, vex::pfxTripleDES},
    {VEX_SCHEME(PKCS12pbeWithSHAAnd3KeyTripleDESCBC), WIDE_OR_AS_GIVEN, vex::pfxTripleDES},
    {VEX_SCHEME(PKCS12pbeWithSHAAnd40BitRC2CBC), WIDE, vex::pfxRC2With40Bits},
};

const Scheme& schemeOf(OID::Type type) {
    if (const Scheme* scheme = vex::rowFor(type, schemes))
        return *scheme;
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

const Scheme& schemeOf(const VEXASNObjectID& identifier) {
    if (const Scheme* scheme = vex::rowFor(identifier, schemes))
        return *scheme;
    vex::traceUnknownScheme(identifier);
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

// The default is substituted before widening, so it takes the same form as a password from the
// caller. WIDE_OR_AS_GIVEN widens here; the second form is tried only by getPrivateKeyInfo, which
// asks for AS_GIVEN explicitly.
VEXBuffer inForm(PasswordForm form, const Bytes& password) {
    const VEXBuffer given = password.empty() ? defaultPassword : VEXBuffer(password, VEXASN_SECURE);
    return form == AS_GIVEN ? given : Utility::getVirtualPassword(given);
}

}  // namespace

// Null counts as an empty password, which getVirtualPassword then turns into 00 00.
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

// Keys encrypted with an empty password depend on the default of that moment: after a change, they
// need the old default passed explicitly.
void VEXKRYUtility::setDefaultPassword(const Bytes& password) {
    defaultPassword = VEXBuffer(password, VEXASN_SECURE);
}

void VEXKRYUtility::getEncryptedPrivateKeyInfo(VEXASNOID::Type type, const VEXASNPrivateKeyInfo& key,
                                               const Bytes& password, VEXASNEncryptedPrivateKeyInfo& out,
                                               const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getEncryptedPrivateKeyInfo");
    const Scheme& scheme = schemeOf(type);
    // Schemes marked WIDE_OR_AS_GIVEN are written with the widened password, the form that
    // decryption tries first. The cipher is given the parameters of the output, while the
    // identifier and the data are set only once encryption has succeeded.
    const VEXBuffer encrypted = scheme.cipher.encrypt(inForm(scheme.form, password), writtenIterations, key,
                                                      out.encryptionAlgorithm.parameters, factory);
    VEX_ASN_CHECK(out.encryptionAlgorithm.algorithm.set_value(scheme.arcs.values, scheme.arcs.count));
    VEX_ASN_CHECK(out.encryptedData.set_value(encrypted.get()));
}

void VEXKRYUtility::getPrivateKeyInfo(const VEXASNEncryptedPrivateKeyInfo& in, const Bytes& password,
                                      VEXASNPrivateKeyInfo& out, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "getPrivateKeyInfo");
    const Scheme& scheme = schemeOf(in.encryptionAlgorithm.algorithm);
    const auto decrypt = [&](PasswordForm form) {
        const VEXBuffer plain =
            scheme.cipher.decrypt(inForm(form, password), in.encryptionAlgorithm.parameters,
                                  vex::viewOf(in.encryptedData), factory);
        VEXASNUtility::setDEREncoding(plain.get(), out);
    };
    try {
        decrypt(scheme.form);
    } catch (...) {
        // Decoding belongs to the attempt: one wrong key in 256 leaves padding that looks right.
        if (scheme.form != WIDE_OR_AS_GIVEN)
            throw;
        // For the password 61 62, the first attempt used 00 61 00 62 00 00 and this one uses 61
        // 62. A failure here reaches the caller in place of the first exception.
        decrypt(AS_GIVEN);
    }
}
