#pragma once

// The three kinds of record of a key database. Their DER is what a back end stores.

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectcontainer.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/keys/vexasncertificationrequest.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/x509/vexasncertificatelist.h>
#include <vex/x509/vexasnlabelstring.h>
#include <vex/x509/vexasnmaskbits.h>
#include <vex/x509/vexasnx509certificate.h>

/// A pending request with its private key.
class VEXASNKeyPair : public VEXASNSequence {
public:
    explicit VEXASNKeyPair(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNCertificationRequest certificationRequest;
    VEXASNEncryptedPrivateKeyInfo privateKey;
};

class VEXASNCertificateWithPrivateKey : public VEXASNSequence {
public:
    explicit VEXASNCertificateWithPrivateKey(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNx509Certificate certificate;
    VEXASNEncryptedPrivateKeyInfo privateKey;
};

/// The body of a key record or of a key-pair record.
class VEXASNKeyRecordEntry : public VEXASNChoice {
public:
    /// The indexes for `select` and `selected`.
    enum Alternative : int { KEY_PAIR, CERTIFICATE, CERTIFICATE_WITH_PRIVATE_KEY };

    explicit VEXASNKeyRecordEntry(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNExplicit<VEXASNKeyPair, VEXASN_CONTEXT, 0> keyPair;
    VEXASNExplicit<VEXASNx509Certificate, VEXASN_CONTEXT, 1> certificate;
    VEXASNExplicit<VEXASNCertificateWithPrivateKey, VEXASN_CONTEXT, 2> certificateWithPrivateKey;
};

/// Seven flags, of which the library uses two.
class VEXASNKeyRecordFlags : public VEXASNMaskBits<7> {
public:
    static constexpr long trustedMask = 0x01;
    static constexpr long defaultMask = 0x02;

    using VEXASNMaskBits::VEXASNMaskBits;
};

/// Data of an application's own, which the library never looks at.
class VEXASNUserField : public VEXASNSequence {
public:
    explicit VEXASNUserField(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNObjectID type;
    VEXASNAny value;
};

class VEXASNUserFields : public VEXASNSequenceOf<VEXASNUserField> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

/// The members of a key record and of a key-pair record, which differ only in the entries they expect.
class VEXASNEntryRecord : public VEXASNSequence {
public:
    VEXASNInteger version;
    VEXASNKeyRecordEntry entry;
    VEXASNLabelString label;
    VEXASNKeyRecordFlags flags;
    VEXASNUserFields userFields;  ///< OPTIONAL

protected:
    explicit VEXASNEntryRecord(VEXASNSecurityType security);
};

/// A certificate, with or without its private key. The accessors point into the record, and throw
/// VEXASNException ASN_WRONG_TYPE unless `entry` has one of those two selected.
class VEXASNKeyRecord : public VEXASNEntryRecord {
public:
    explicit VEXASNKeyRecord(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNEntryRecord(security) {}

    const VEXASNx509Certificate& getCertificate() const;
    VEXASNx509Certificate& getCertificate();
    /// Null for a certificate alone.
    const VEXASNEncryptedPrivateKeyInfo* getEncryptedPrivateKeyInfo() const;
    VEXASNEncryptedPrivateKeyInfo* getEncryptedPrivateKeyInfo();
};

/// A pending request with its private key.
class VEXASNKeyPairRecord : public VEXASNEntryRecord {
public:
    explicit VEXASNKeyPairRecord(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNEntryRecord(security) {}

    /// Throws VEXASNException ASN_WRONG_TYPE unless `entry` has the key pair selected.
    const VEXASNKeyPair& getKeyPair() const;
    VEXASNKeyPair& getKeyPair();
};

class VEXASNCRLRecord : public VEXASNSequence {
public:
    explicit VEXASNCRLRecord(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNCertificateList crl;
    VEXASNLabelString label;
    VEXASNUserFields userFields;  ///< OPTIONAL
};

class VEXASNKeyRecordContainer : public VEXASNTemplateContainer<VEXASNKeyRecord> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};

class VEXASNKeyPairRecordContainer : public VEXASNTemplateContainer<VEXASNKeyPairRecord> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};

class VEXASNCRLRecordContainer : public VEXASNTemplateContainer<VEXASNCRLRecord> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};
