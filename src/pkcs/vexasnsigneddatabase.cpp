#include <vex/pkcs/vexasnsigneddatabase.h>

VEXASNSignerInfoBase::VEXASNSignerInfoBase(VEXASNSecurityType security) : VEXASNSequence(security) {
    authenticatedAttributes.set_optional(true);
    unauthenticatedAttributes.set_optional(true);
    // A new set is present, and a verifier would check the signature against an empty [0] (RFC 2315, 9.3).
    authenticatedAttributes.invalidate_value(VEXASN_INVALIDATE_ALL);
    unauthenticatedAttributes.invalidate_value(VEXASN_INVALIDATE_ALL);
    register_children({&version, &issuerAndSerialNumber, &digestAlgorithm, &authenticatedAttributes,
                       &digestEncryptionAlgorithm, &encryptedDigest, &unauthenticatedAttributes});
}
