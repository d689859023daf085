/*
 * Lays out the encrypted, enveloped and digested content types of PKCS #7, with the members
 * registered in the order of their SEQUENCE.
 */
#include <vex/pkcs/vexasncontenttypes.h>

VEXASNEncryptedContentInfo::VEXASNEncryptedContentInfo(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    // PKCS #7 lets the encrypted content be left out, when it is supplied by other means.
    encryptedContent.set_optional(true);
    register_children({&contentType, &contentEncryptionAlgorithm, &encryptedContent});
}

// The security argument has no effect here, unlike in the other constructors of these types, which
// hand it to the base.
VEXASNEncryptedData::VEXASNEncryptedData(VEXASNSecurityType /*security*/) {
    register_children({&version, &encryptedContentInfo});
}

VEXASNRecipientInfo::VEXASNRecipientInfo(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&version, &issuerAndSerialNumber, &keyEncryptionAlgorithm, &encryptedKey});
}

VEXASNEnvelopedData::VEXASNEnvelopedData(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&version, &recipientInfos, &encryptedContentInfo});
}

VEXASNDigestContentInfo::VEXASNDigestContentInfo(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&contentType, &content});
}

VEXASNDigestedData::VEXASNDigestedData(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&version, &digestAlgorithm, &contentInfo, &digest});
}
