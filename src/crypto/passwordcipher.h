#pragma once

// Password-based encryption, as PKCS #8 keys and PKCS #12 files share it.

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/crypto/vexkryutility.h>

namespace vex {

/// A key derivation and the cipher that takes its key and IV. The password is used as given. `parameters` are
/// those of an algorithm identifier, and hold a VEXASNPKCS12PBEParams.
struct PasswordCipher {
    /// Encrypts the DER of `plain` with a new salt, and sets `parameters`.
    VEXBuffer encrypt(const VEXBuffer& password, unsigned int iterations, const VEXASNObject& plain,
                      VEXASNAny& parameters, const VEXKRYAlgorithmFactory* factory = nullptr) const;
    /// The result is sensitive.
    VEXBuffer decrypt(const VEXBuffer& password, const VEXASNAny& parameters, const VEXASNCBuffer& encrypted,
                      const VEXKRYAlgorithmFactory* factory = nullptr) const;

    decltype(&VEXKRYUtility::generateKey_PBEDESWithMD5) derive;
    decltype(&VEXKRYUtility::encryptData_DESCBCIV8) encryptData;
    decltype(&VEXKRYUtility::decryptData_DESCBCIV8) decryptData;
};

/// With the derivation of PKCS #5 (RFC 8018, 5.1).
extern const PasswordCipher pbeDESWithMD2, pbeDESWithMD5, pbeDESWithSHA1;
/// With that of PKCS #12 (RFC 7292, appendix B).
extern const PasswordCipher pfxTripleDES, pfxRC2With40Bits, pfxRC2With128Bits, pfxRC4With40Bits,
    pfxRC4With128Bits;

/// Two cells of a table's row for a scheme: its `arcs` and its `type`.
#define VEX_SCHEME(name) VEXASNOID::VALUE_##name, VEXASNOID::TYPE_##name

/// Eight random bytes.
VEXBuffer newSalt(const VEXKRYAlgorithmFactory* factory = nullptr);

/// Throws VEXASNException ASN_INVALID_VALUE for a count below 0 or above VEXKRYUtility::maxIterations.
unsigned int iterationsOf(const VEXASNInteger& count);

void traceUnknownScheme(const VEXASNObjectID& identifier);

}  // namespace vex
