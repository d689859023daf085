#pragma once

// Signed data (RFC 2315, 9) comes under three sets of names: VEXASNContentInfo, VEXASNPKCS7 and
// VEXASNSignedData, each with its kin. Here is what they have in common, and so most of their members.

#include <vex/asn1/vexasnchoice.h>
#include <vex/keys/vexasnattribute.h>
#include <vex/pkcs/vexasncontenttypes.h>
#include <vex/x509/vexasncertificatelist.h>

/// ContentInfo (RFC 2315, 7). `Content` is a CHOICE, decided by trial when it is read and by `select` when it
/// is written. Nothing ties it to `contentType`: a caller who needs the two to agree checks that.
template <class Content>
class VEXASNContentInfoBase : public VEXASNSequence {
public:
    VEXASNObjectID contentType;
    /// OPTIONAL. Content that fits no alternative makes `read` give ASN_UNCONSUMED_DATA.
    VEXASNExplicit<Content, VEXASN_CONTEXT, 0> content;

protected:
    explicit VEXASNContentInfoBase(VEXASNSecurityType security) : VEXASNSequence(security) {
        content.set_optional(true);
        register_children({&contentType, &content});
    }
};

/// The content of an outermost ContentInfo.
template <class SignedData>
class VEXASNContentBase : public VEXASNChoice {
public:
    enum Alternative : int { DATA, ENCRYPTED_DATA, DIGESTED_DATA, SIGNED_DATA, ENVELOPED_DATA };

    VEXASNOctetString data;
    VEXASNEncryptedData encryptedData;
    VEXASNDigestedData digestedData;
    SignedData signedData;
    VEXASNEnvelopedData envelopedData;

protected:
    explicit VEXASNContentBase(VEXASNSecurityType security) : VEXASNChoice(security) {
        register_children({&data, &encryptedData, &digestedData, &signedData, &envelopedData});
    }
};

/// SignerInfo (RFC 2315, 9.2). Each set of attributes is absent until it is read, or an attribute is added
/// and filled.
class VEXASNSignerInfoBase : public VEXASNSequence {
public:
    VEXASNInteger version;
    VEXASNIssuerAndSerialNumber issuerAndSerialNumber;
    VEXASNAlgorithmID digestAlgorithm;
    /// OPTIONAL. When it is present, what is signed is the encoding of `inner` (RFC 2315, 9.3).
    VEXASNImplicit<VEXASNAttributes, VEXASN_CONTEXT, 0> authenticatedAttributes;
    VEXASNAlgorithmID digestEncryptionAlgorithm;
    VEXASNOctetString encryptedDigest;
    VEXASNImplicit<VEXASNAttributes, VEXASN_CONTEXT, 1> unauthenticatedAttributes;  ///< OPTIONAL

protected:
    explicit VEXASNSignerInfoBase(VEXASNSecurityType security);
};

class VEXASNDigestAlgorithmIDs : public VEXASNSetOf<VEXASNAlgorithmID> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

/// SignedData (RFC 2315, 9.1). Signing and verifying are the caller's work.
template <class ContentInfo, class Certificates, class CRLs, class SignerInfos>
class VEXASNSignedDataBase : public VEXASNSequence {
public:
    VEXASNInteger version;
    VEXASNDigestAlgorithmIDs digestAlgorithms;
    ContentInfo contentInfo;
    VEXASNImplicit<Certificates, VEXASN_CONTEXT, 0> certificates;  ///< OPTIONAL
    VEXASNImplicit<CRLs, VEXASN_CONTEXT, 1> crls;                  ///< OPTIONAL
    SignerInfos signerInfos;

protected:
    explicit VEXASNSignedDataBase(VEXASNSecurityType security) : VEXASNSequence(security) {
        certificates.set_optional(true);
        crls.set_optional(true);
        register_children({&version, &digestAlgorithms, &contentInfo, &certificates, &crls, &signerInfos});
    }
};
