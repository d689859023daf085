#pragma once

// Certificate revocation lists, in two forms with one encoding. The working form, VEXASNCertificateList,
// keeps its entries undecoded and searches them; it is the one that the library passes around. The full
// form, VEXASNCertificateListEx, has an object for each entry.

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasnobjectcontainer.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/asn1/vexasntime.h>
#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnx500name.h>
#include <vex/x509/vexasnx509extension.h>

/// One entry of a CRL (RFC 5280, 5.1.2.6).
class VEXASNRevokedCertificate : public VEXASNSequence {
public:
    explicit VEXASNRevokedCertificate(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger userCertificate;  ///< the serial number
    VEXASNMerinTime revocationDate;
    VEXASNx509Extensions crlEntryExtensions;  ///< OPTIONAL
};

/// The entries of a CRL, decoded.
class VEXASNRevokedCertificates : public VEXASNSequenceOf<VEXASNRevokedCertificate> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

/// The entries of a CRL, undecoded: an open type that takes only a SEQUENCE, of definite length. To have them
/// all, `write` it and `read` the result into a VEXASNRevokedCertificates.
class VEXASNUndecodedEntries : public VEXASNAny {
public:
    explicit VEXASNUndecodedEntries(VEXASNSecurityType security = VEXASN_NORMAL);

    bool check_type(unsigned long tag, int tagClass) const override;
    bool encoding_primitive_permitted() const override { return false; }
    /// Also notes where in its input the element ended.
    int read(VEXASNCBuffer& in) override;
    /// The content octets as they came; while VEXASNReadOctets::VALUES_ONLY outside a check, the DER of each
    /// entry, or the status of the first that does not decode.
    int encode_value(VEXASNBuffer& out) const override;

private:
    friend class VEXASNTBSCertList;

    // The signed part around the list finds the entries' octets by it during its own read, and so keeps them
    // only once. Afterwards it points into input that may be gone.
    const unsigned char* readEnd_ = nullptr;
};

/// TBSCertList (RFC 5280, 5.1.2) in either form.
template <class Entries>
class VEXASNTBSCertListOf : public VEXASNSequence {
public:
    explicit VEXASNTBSCertListOf(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(security) {
        version.set_optional(true);
        nextUpdate.set_optional(true);
        revokedCertificates.set_optional(true);
        crlExtensions.set_optional(true);
        register_children(
            {&version, &signature, &issuer, &thisUpdate, &nextUpdate, &revokedCertificates, &crlExtensions});
    }

    VEXASNInteger version;  ///< OPTIONAL; 1 for version 2
    VEXASNAlgorithmID signature;
    VEXASNx500Name issuer;
    VEXASNMerinTime thisUpdate;
    VEXASNMerinTime nextUpdate;                                             ///< OPTIONAL
    Entries revokedCertificates;                                            ///< OPTIONAL
    VEXASNExplicit<VEXASNx509Extensions, VEXASN_CONTEXT, 0> crlExtensions;  ///< OPTIONAL
};

/// The signed part of the working form.
class VEXASNTBSCertList : public VEXASNTBSCertListOf<VEXASNUndecodedEntries> {
public:
    using VEXASNTBSCertListOf::VEXASNTBSCertListOf;

    VEX_ASN_IDENTITY()

    /// A signed part writes the octets it was read from while they hold its values.
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

    /// Looks for the first entry whose serial number has the same value (VEXASNInteger::haveSameValue), as a
    /// list names a certificate by its serial number (RFC 5280, 5.1.2.6), and decodes it into `entry`, which
    /// is otherwise left alone. A damaged list must not pass for a clean record: when the entries cannot be
    /// walked, or the one that matches does not decode, this throws VEXASNException with the status.
    bool findRevokedCertificate(const VEXASNInteger& serialNumber, VEXASNRevokedCertificate& entry) const;

protected:
    void note_part(PartNotice notice) override;

private:
    template <class>
    friend class VEXASNCertificateListOf;

    bool writeAsRead(VEXASNBuffer& out) const;

    VEXASNReadOctets readOctets_;  // all but the content of the entries, which `revokedCertificates` holds
};

/// The signed part of the full form.
class VEXASNTBSCertListEx : public VEXASNTBSCertListOf<VEXASNRevokedCertificates> {
public:
    using VEXASNTBSCertListOf::VEXASNTBSCertListOf;

    VEX_ASN_IDENTITY()

    /// A signed part writes the octets it was read from while they hold its values.
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

protected:
    void note_part(PartNotice notice) override;

private:
    template <class>
    friend class VEXASNCertificateListOf;

    bool writeAsRead(VEXASNBuffer& out) const;

    VEXASNReadOctets readOctets_;
};

/// CertificateList (RFC 5280, 5.1) in either form.
template <class SignedPart>
class VEXASNCertificateListOf : public VEXASNSequence {
public:
    explicit VEXASNCertificateListOf(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNSequence(security) {
        register_children({&tbsCertList, &signatureAlgorithm, &signatureValue});
    }

    /// A CRL writes the octets it was read from while they hold its values.
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

    SignedPart tbsCertList;
    VEXASNAlgorithmID signatureAlgorithm;
    VEXASNBitString signatureValue;

protected:
    void note_part(PartNotice notice) override;

private:
    bool writeAsRead(VEXASNBuffer& out) const;

    VEXASNReadOctets readOctets_;  // all but `tbsCertList`, which keeps its own
};

extern template class VEXASNCertificateListOf<VEXASNTBSCertList>;
extern template class VEXASNCertificateListOf<VEXASNTBSCertListEx>;

/// The working form.
class VEXASNCertificateList : public VEXASNCertificateListOf<VEXASNTBSCertList> {
public:
    using VEXASNCertificateListOf::VEXASNCertificateListOf;
};

/// The full form.
class VEXASNCertificateListEx : public VEXASNCertificateListOf<VEXASNTBSCertListEx> {
public:
    using VEXASNCertificateListOf::VEXASNCertificateListOf;
};

class VEXASNCRLContainer : public VEXASNTemplateContainer<VEXASNCertificateList> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};
