#pragma once

// The values of the key, constraint and access extensions of a certificate. Each is read from, and written
// into, the `extnValue` of a VEXASNx509Extension. None checks more than its ASN.1 type does.

#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnlist.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/asn1/vexasntime.h>
#include <vex/x509/vexasngeneralname.h>
#include <vex/x509/vexasnmaskbits.h>

/// AuthorityKeyIdentifier (RFC 5280, 4.2.1.1).
class VEXASNXAuthorityKeyID : public VEXASNSequence {
public:
    explicit VEXASNXAuthorityKeyID(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNImplicit<VEXASNOctetString, VEXASN_CONTEXT, 0> keyIdentifier;          ///< OPTIONAL
    VEXASNImplicit<VEXASNGeneralNames, VEXASN_CONTEXT, 1> authorityCertIssuer;   ///< OPTIONAL
    VEXASNImplicit<VEXASNInteger, VEXASN_CONTEXT, 2> authorityCertSerialNumber;  ///< OPTIONAL
};

/// KeyUsage (RFC 5280, 4.2.1.3), as a mask in which named bit n is 1 << n: from digitalSignature, 0x001, to
/// decipherOnly, 0x100.
class VEXASNXKeyUsage : public VEXASNMaskBits<9> {
public:
    using VEXASNMaskBits::VEXASNMaskBits;
};

/// PrivateKeyUsagePeriod (RFC 3280, 4.2.1.4).
class VEXASNXPrivateKeyUsagePeriod : public VEXASNSequence {
public:
    explicit VEXASNXPrivateKeyUsagePeriod(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNImplicit<VEXASNGeneralizedTime, VEXASN_CONTEXT, 0> notBefore;  ///< OPTIONAL
    VEXASNImplicit<VEXASNGeneralizedTime, VEXASN_CONTEXT, 1> notAfter;   ///< OPTIONAL
};

/// BasicConstraints (RFC 5280, 4.2.1.9).
class VEXASNXBasicConstraints : public VEXASNSequence {
public:
    explicit VEXASNXBasicConstraints(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNBoolean cA;                 ///< DEFAULT FALSE
    VEXASNInteger pathLenConstraint;  ///< OPTIONAL
};

/// GeneralSubtree (RFC 5280, 4.2.1.10).
class VEXASNGeneralSubtree : public VEXASNSequence {
public:
    explicit VEXASNGeneralSubtree(VEXASNSecurityType security = VEXASN_NORMAL);

    /// ASN_NO_SELECTION while `base` has none.
    int write(VEXASNBuffer& out) const override;

    VEXASNGeneralName base;
    VEXASNImplicit<VEXASNInteger, VEXASN_CONTEXT, 0> minimum;  ///< DEFAULT 0
    VEXASNImplicit<VEXASNInteger, VEXASN_CONTEXT, 1> maximum;  ///< OPTIONAL
};

/// NameConstraints (RFC 5280, 4.2.1.10).
class VEXASNXNameConstraints : public VEXASNSequence {
public:
    using Subtrees = VEXASNSequenceOf<VEXASNGeneralSubtree>;

    explicit VEXASNXNameConstraints(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNImplicit<Subtrees, VEXASN_CONTEXT, 0> permittedSubtrees;  ///< OPTIONAL
    VEXASNImplicit<Subtrees, VEXASN_CONTEXT, 1> excludedSubtrees;   ///< OPTIONAL
};

/// PolicyConstraints (RFC 5280, 4.2.1.11).
class VEXASNXPolicyConstraints : public VEXASNSequence {
public:
    explicit VEXASNXPolicyConstraints(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNImplicit<VEXASNInteger, VEXASN_CONTEXT, 0> requireExplicitPolicy;  ///< OPTIONAL
    VEXASNImplicit<VEXASNInteger, VEXASN_CONTEXT, 1> inhibitPolicyMapping;   ///< OPTIONAL
};

/// InhibitAnyPolicy (RFC 5280, 4.2.1.14): the number of certificates to skip.
class VEXASNXinhibitAnyPolicy : public VEXASNInteger {
public:
    explicit VEXASNXinhibitAnyPolicy(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNInteger(security) {}
};

/// AccessDescription (RFC 5280, 4.2.2.1). The authority information access extension is a SEQUENCE OF these.
class VEXASNAccessDescription : public VEXASNSequence {
public:
    explicit VEXASNAccessDescription(VEXASNSecurityType security = VEXASN_NORMAL);

    /// ASN_NO_SELECTION when all that is missing is the selection of `accessLocation`.
    int write(VEXASNBuffer& out) const override;

    VEXASNObjectID accessMethod;
    VEXASNGeneralName accessLocation;
};
