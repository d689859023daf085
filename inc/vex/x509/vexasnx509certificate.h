#pragma once

#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnobjectcontainer.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/asn1/vexasntime.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnx500name.h>
#include <vex/x509/vexasnx509extension.h>

/// The versions of a certificate, by the numbers that are encoded.
enum VEXASNx509VersionType : int { VEXASN_X509_V1 = 0, VEXASN_X509_V2 = 1, VEXASN_X509_V3 = 2 };

/// Version (RFC 5280, 4.1.2.1): [0] EXPLICIT INTEGER DEFAULT v1.
class VEXASNVersion : public VEXASNExplicit<VEXASNInteger, VEXASN_CONTEXT, 0> {
public:
    explicit VEXASNVersion(VEXASNSecurityType security = VEXASN_NORMAL);

    /// Both give ASN_INVALID_VALUE, and change nothing, for a number that is none of the three versions.
    virtual int set_value(VEXASNx509VersionType version);
    virtual int get_value(VEXASNx509VersionType& version) const;

    /// False while the DEFAULT stands in for a value.
    bool is_present() const override { return inner.is_present(); }
    /// Unlike other tagged members, a version that was read or set is written in this mode even if it is v1.
    void set_bug56mode(bool on) override;
};

/// Validity (RFC 5280, 4.1.2.5).
class VEXASNValidity : public VEXASNSequence {
public:
    explicit VEXASNValidity(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNMerinTime notBefore;
    VEXASNMerinTime notAfter;
};

/// TBSCertificate (RFC 5280, 4.1.2): what the issuer signs.
class VEXASNTBSCertificate : public VEXASNSequence {
public:
    explicit VEXASNTBSCertificate(VEXASNSecurityType security = VEXASN_NORMAL);

    VEX_ASN_IDENTITY()

    /// Also fills `readEncoding`, or empties it on failure.
    int read(VEXASNCBuffer& in) override;
    /// The octets it was read from while they hold its values, and otherwise the DER of those values.
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

    VEXASNVersion version;  ///< DEFAULT v1
    VEXASNInteger serialNumber;
    VEXASNAlgorithmID signature;
    VEXASNx500Name issuer;
    VEXASNValidity validity;
    VEXASNx500Name subject;
    VEXASNSubjectPublicKeyInfo subjectPublicKeyInfo;
    VEXASNImplicit<VEXASNBitString, VEXASN_CONTEXT, 1> issuerUniqueID;   ///< OPTIONAL
    VEXASNImplicit<VEXASNBitString, VEXASN_CONTEXT, 2> subjectUniqueID;  ///< OPTIONAL
    VEXASNExplicit<VEXASNx509Extensions, VEXASN_CONTEXT, 3> extensions;  ///< OPTIONAL

    /// The whole element as the last `read` found it, for callers to read; secure when the signed part
    /// is. Nothing else changes it, and neither `write` nor a signature check uses it: whatever a caller does
    /// to it, the signed part writes either the octets its values came from or their DER.
    VEXASNBuffer readEncoding;

protected:
    void note_part(PartNotice notice) override;

private:
    friend class VEXASNx509Certificate;

    bool writeAsRead(VEXASNBuffer& out) const;

    VEXASNReadOctets readOctets_;
};

/// Certificate (RFC 5280, 4.1).
class VEXASNx509Certificate : public VEXASNSequence {
public:
    explicit VEXASNx509Certificate(VEXASNSecurityType security = VEXASN_NORMAL);

    /// A certificate writes the octets it was read from while they hold its values. After a failure it keeps
    /// no octets of its input: `tbsCertificate.readEncoding` is empty too.
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

    VEXASNTBSCertificate tbsCertificate;
    VEXASNAlgorithmID signatureAlgorithm;
    VEXASNBitString signatureValue;

protected:
    void note_part(PartNotice notice) override;

private:
    bool writeAsRead(VEXASNBuffer& out) const;

    VEXASNReadOctets readOctets_;  // all but `tbsCertificate`, which keeps its own
};

/// Up to two certificates. They carry no tags, so a single one is always read into `forward`.
class VEXASNCertificatePair : public VEXASNSequence {
public:
    explicit VEXASNCertificatePair(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNx509Certificate forward;  ///< OPTIONAL
    VEXASNx509Certificate reverse;  ///< OPTIONAL
};

/// IssuerAndSerialNumber (RFC 2315, 6.7), which identifies a certificate.
class VEXASNIssuerAndSerialNumber : public VEXASNSequence {
public:
    explicit VEXASNIssuerAndSerialNumber(VEXASNSecurityType security = VEXASN_NORMAL);

    VEX_ASN_IDENTITY()

    VEXASNx500Name issuer;
    VEXASNInteger serialNumber;
};

class VEXASNCertificateContainer : public VEXASNTemplateContainer<VEXASNx509Certificate> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};
