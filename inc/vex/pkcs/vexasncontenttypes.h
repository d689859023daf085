#pragma once

// The content types of PKCS #7 (RFC 2315) other than signed data. They are structures only: encrypting,
// digesting and setting `version` are the caller's work.

#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnx509certificate.h>

/// EncryptedContentInfo (RFC 2315, 10.1).
class VEXASNEncryptedContentInfo : public VEXASNSequence {
public:
    explicit VEXASNEncryptedContentInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID contentType;
    VEXASNAlgorithmID contentEncryptionAlgorithm;
    VEXASNImplicit<VEXASNOctetString, VEXASN_CONTEXT, 0> encryptedContent;  ///< OPTIONAL
};

/// EncryptedData (RFC 2315, 13).
class VEXASNEncryptedData : public VEXASNSequence {
public:
    /// Nothing here is in the clear, so `security` has no effect.
    explicit VEXASNEncryptedData(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNEncryptedContentInfo encryptedContentInfo;
};

/// RecipientInfo (RFC 2315, 10.2).
class VEXASNRecipientInfo : public VEXASNSequence {
public:
    explicit VEXASNRecipientInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNIssuerAndSerialNumber issuerAndSerialNumber;
    VEXASNAlgorithmID keyEncryptionAlgorithm;
    VEXASNOctetString encryptedKey;
};

/// A SEQUENCE OF, where RFC 2315 has a SET OF.
class VEXASNRecipientInfos : public VEXASNSequenceOf<VEXASNRecipientInfo> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

/// EnvelopedData (RFC 2315, 10.1). Because of its `recipientInfos`, it neither reads nor writes the standard
/// encoding.
class VEXASNEnvelopedData : public VEXASNSequence {
public:
    explicit VEXASNEnvelopedData(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNRecipientInfos recipientInfos;
    VEXASNEncryptedContentInfo encryptedContentInfo;
};

/// The ContentInfo inside a digested data. Its content is always there, and always an OCTET STRING.
class VEXASNDigestContentInfo : public VEXASNSequence {
public:
    explicit VEXASNDigestContentInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID contentType;
    VEXASNExplicit<VEXASNOctetString, VEXASN_CONTEXT, 0> content;
};

/// DigestedData (RFC 2315, 12).
class VEXASNDigestedData : public VEXASNSequence {
public:
    explicit VEXASNDigestedData(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNAlgorithmID digestAlgorithm;
    VEXASNDigestContentInfo contentInfo;
    VEXASNOctetString digest;
};
