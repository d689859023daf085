/*
 * Encrypts and decrypts data under a password. Each scheme is a constant that joins a key
 * derivation to the two halves of a cipher, and small templates bring functions with other
 * arguments into the common shape. Encryption draws a salt, derives the key and hands out salt and
 * iteration count as parameters; decryption reads these back and derives from them. Both
 * directions pass through crypt.
 */
#include "crypto/passwordcipher.h"

#include <vex/asn1/vexasnstatus.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <string>

namespace vex {
namespace {

using Utility = VEXKRYUtility;
using Factory = VEXKRYAlgorithmFactory;
using Bytes = VEXASNCBuffer;

constexpr unsigned int saltLength = 8;

// The derivations and ciphers, each in one shape.

template <unsigned int Bits>
VEXKRYKey deriveRC2(const Bytes& password, const Bytes& salt, unsigned int iterations, VEXBuffer* ivOut,
                    const Factory* factory) {
    return Utility::generateKey_PFXRC2WithSHA1(Bits, password, salt, iterations, ivOut, factory);
}

// RC4 is a stream cipher and has no IV, so ivOut stays as it is and withoutIV ignores the empty
// buffer later.
template <unsigned int Bits>
VEXKRYKey deriveRC4(const Bytes& password, const Bytes& salt, unsigned int iterations, VEXBuffer* /*ivOut*/,
                    const Factory* factory) {
    return Utility::generateKey_PFXRC4WithSHA1(Bits, password, salt, iterations, factory);
}

// The operation is a template argument, so each instance is a plain function that fits the
// pointers in PasswordCipher. The type of parameters is deduced from the pointer it is assigned
// to.
template <auto Operation, class Parameters>
VEXBuffer withoutIV(const VEXKRYKey& key, const Bytes& /*iv*/, bool /*pad*/, const Bytes& data,
                    Parameters parameters, const Factory* factory) {
    return Operation(key, data, parameters, factory);
}

constexpr PasswordCipher des(decltype(PasswordCipher::derive) derive) {
    return {derive, Utility::encryptData_DESCBCIV8, Utility::decryptData_DESCBCIV8};
}

template <unsigned int Bits>
constexpr PasswordCipher rc2{deriveRC2<Bits>, Utility::encryptData_RC2CBCIV8, Utility::decryptData_RC2CBCIV8};

template <unsigned int Bits>
constexpr PasswordCipher rc4{deriveRC4<Bits>, withoutIV<Utility::encryptData_RC4>,
                             withoutIV<Utility::decryptData_RC4>};

// Derives the key and IV, and passes `data` through one half of the cipher.
template <class Operation>
VEXBuffer crypt(const PasswordCipher& cipher, Operation operation, const VEXBuffer& password,
                const VEXASNPKCS12PBEParams& parameters, const Bytes& data, const Factory* factory) {
    VEXBuffer iv;
    // The iteration count is checked while the arguments are evaluated, so a count out of range
    // throws before any derivation starts. The call also fills iv, which the operation below
    // needs.
    const VEXKRYKey key = cipher.derive(password.get(), viewOf(parameters.salt),
                                        iterationsOf(parameters.iterations), &iv, factory);
    return operation(key, iv.get(), true, data, nullptr, factory);
}

std::string nameOf(const VEXASNObjectID& identifier) {
    VEXASNBuffer text;
    // An identifier without a display name is shown in its general form instead.
    if (identifier.display_name(text) != 0)
        identifier.display(text);
    return std::string(text.chars());
}

}  // namespace

constexpr PasswordCipher pbeDESWithMD2 = des(Utility::generateKey_PBEDESWithMD2);
constexpr PasswordCipher pbeDESWithMD5 = des(Utility::generateKey_PBEDESWithMD5);
constexpr PasswordCipher pbeDESWithSHA1 = des(Utility::generateKey_PBEDESWithSHA1);
constexpr PasswordCipher pfxTripleDES{Utility::generateKey_PFXDES3KEYWithSHA1,
                                      Utility::encryptData_DES3KEYEDECBCIV8,
                                      Utility::decryptData_DES3KEYEDECBCIV8};
constexpr PasswordCipher pfxRC2With40Bits = rc2<40>;
constexpr PasswordCipher pfxRC2With128Bits = rc2<128>;
constexpr PasswordCipher pfxRC4With40Bits = rc4<40>;
constexpr PasswordCipher pfxRC4With128Bits = rc4<128>;

VEXBuffer PasswordCipher::encrypt(const VEXBuffer& password, unsigned int iterations,
                                  const VEXASNObject& plain, VEXASNAny& parameters,
                                  const Factory* factory) const {
    VEXASNPKCS12PBEParams chosen;
    // A new salt for each call gives the same password and data a different key each time.
    VEX_ASN_CHECK(chosen.salt.set_value(newSalt(factory).get()));
    VEX_ASN_CHECK(chosen.iterations.set_value(iterations));
    // Holds the unencrypted encoding of the object, hence the secure buffer.
    VEXASNBuffer der(VEXASN_SECURE);
    VEX_ASN_CHECK(plain.write(der));
    VEXBuffer encrypted = crypt(*this, encryptData, password, chosen, der, factory);
    // Comes after the encryption, so an exception there leaves the caller's parameters as they
    // were.
    copyInto(parameters, chosen);
    return encrypted;
}

VEXBuffer PasswordCipher::decrypt(const VEXBuffer& password, const VEXASNAny& parameters,
                                  const Bytes& encrypted, const Factory* factory) const {
    VEXASNPKCS12PBEParams stored;
    // The salt and count must be those used for encryption, or another key results.
    copyInto(stored, parameters);
    VEXBuffer plain = crypt(*this, decryptData, password, stored, encrypted, factory);
    // Marks the decrypted bytes as sensitive before they are handed to the caller.
    plain.setSensitiveData();
    return plain;
}

VEXBuffer newSalt(const Factory* factory) {
    return Utility::generateRandomData(saltLength, nullptr, factory);
}

unsigned int iterationsOf(const VEXASNInteger& count) {
    long iterations = 0;
    const int status = count.get_value(iterations);
    // A count too large for a long is reported just like one that is negative or above the limit.
    // Zero and the limit itself pass. This test precedes the general check, which would throw the
    // overflow under its own status.
    if (status == ASN_VALUE_OVERFLOW || iterations < 0 || iterations > Utility::maxIterations)
        throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
    VEX_ASN_CHECK(status);
    // The count is known not to be negative here, so the cast cannot turn a sign into a huge
    // number.
    return static_cast<unsigned int>(iterations);
}

// Only writes a trace message; raising an error is left to the caller.
void traceUnknownScheme(const VEXASNObjectID& identifier) {
    VEX_TRACE(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, "INVALID_ALGORITHM " << nameOf(identifier));
}

}  // namespace vex
