#pragma once

// Requests for a certificate. These classes hold a signature, but neither make nor check it.

#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/keys/vexasnattribute.h>
#include <vex/x509/vexasnalgorithmid.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnx500name.h>

/// CertificationRequestInfo (PKCS #10; RFC 2986, 4.1).
class VEXASNCertificationRequestInfo : public VEXASNSequence {
public:
    /// A request is public, so `security` has no effect.
    explicit VEXASNCertificationRequestInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    /// What the requester signed: the info writes the octets it was read from while they hold its values,
    /// and otherwise the DER of those values. A request read in BER is thus written back in that BER, also
    /// one whose requester signed the DER; `set_bug56mode` has it written as DER.
    int read(VEXASNCBuffer& in) override;
    int write(VEXASNBuffer& out) const override;
    void invalidate_encoding() const override;
    /// Also has `write` give the DER until the next read.
    void set_bug56mode(bool on) override;

    VEXASNInteger version;
    VEXASNx500Name subject;
    VEXASNSubjectPublicKeyInfo subjectPKInfo;
    VEXASNImplicit<VEXASNAttributes, VEXASN_CONTEXT, 0> attributes;  ///< mandatory, even when empty

protected:
    void note_part(PartNotice notice) override;

private:
    VEXASNReadOctets readOctets_;
};

/// CertificationRequest (PKCS #10; RFC 2986, 4.2).
class VEXASNCertificationRequest : public VEXASNSequence {
public:
    /// A request is public, so `security` has no effect.
    explicit VEXASNCertificationRequest(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNCertificationRequestInfo certificationRequestInfo;
    VEXASNAlgorithmID signatureAlgorithm;
    VEXASNBitString signature;
};

/// The signed part of an SPKAC.
class VEXASNPublicKeyAndChallenge : public VEXASNSequence {
public:
    explicit VEXASNPublicKeyAndChallenge(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNSubjectPublicKeyInfo spki;
    VEXASNIA5String challenge;
};

/// SignedPublicKeyAndChallenge (SPKAC), which a browser sends for a key that it has generated.
class VEXASNSignedPublicKeyAndChallenge : public VEXASNSequence {
public:
    explicit VEXASNSignedPublicKeyAndChallenge(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNPublicKeyAndChallenge publicKeyAndChallenge;
    VEXASNAlgorithmID signatureAlgorithm;
    VEXASNBitString signature;
};
