#pragma once

// The values of the extensions that concern revocation.

#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnprimitive.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/x509/vexasngeneralname.h>
#include <vex/x509/vexasnmaskbits.h>
#include <vex/x509/vexasnx500name.h>

/// ReasonFlags (RFC 5280, 4.2.1.13), as a mask from unused, 0x01, to certificateHold, 0x40. The mask has no
/// place for privilegeWithdrawn and aACompromise: use `get_bit` and `set_bit`.
class VEXASNReasonFlags : public VEXASNMaskBits<7> {
public:
    using VEXASNMaskBits::VEXASNMaskBits;
};

/// DistributionPointName (RFC 5280, 4.2.1.13).
class VEXASNDistributionPointName : public VEXASNChoice {
public:
    /// The indexes for `select` and `selected`.
    enum Alternative : int { FULL_NAME, NAME_RELATIVE_TO_CRL_ISSUER };

    explicit VEXASNDistributionPointName(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNImplicit<VEXASNGeneralNames, VEXASN_CONTEXT, 0> fullName;
    VEXASNImplicit<VEXASNRDN, VEXASN_CONTEXT, 1> nameRelativeToCRLIssuer;
};

/// DistributionPoint (RFC 5280, 4.2.1.13). The CRL distribution points extension is a SEQUENCE OF these.
class VEXASNDistributionPoint : public VEXASNSequence {
public:
    explicit VEXASNDistributionPoint(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNExplicit<VEXASNDistributionPointName, VEXASN_CONTEXT, 0> distributionPoint;  ///< OPTIONAL
    VEXASNImplicit<VEXASNReasonFlags, VEXASN_CONTEXT, 1> reasons;                      ///< OPTIONAL
    VEXASNImplicit<VEXASNGeneralNames, VEXASN_CONTEXT, 2> cRLIssuer;                   ///< OPTIONAL
};

/// IssuingDistributionPoint (RFC 3280, 5.2.5) without onlyContainsAttributeCerts: a value that has this
/// member gives ASN_UNCONSUMED_DATA.
class VEXASNXIssuingDistributionPoint : public VEXASNSequence {
public:
    explicit VEXASNXIssuingDistributionPoint(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNExplicit<VEXASNDistributionPointName, VEXASN_CONTEXT, 0> distributionPoint;  ///< OPTIONAL
    VEXASNImplicit<VEXASNBoolean, VEXASN_CONTEXT, 1> onlyContainsUserCerts;            ///< DEFAULT FALSE
    VEXASNImplicit<VEXASNBoolean, VEXASN_CONTEXT, 2> onlyContainsCACerts;              ///< DEFAULT FALSE
    VEXASNImplicit<VEXASNReasonFlags, VEXASN_CONTEXT, 3> onlySomeReasons;              ///< OPTIONAL
    VEXASNImplicit<VEXASNBoolean, VEXASN_CONTEXT, 4> indirectCRL;                      ///< DEFAULT FALSE
};

/// CRLReason (RFC 5280, 5.3.1), an ENUMERATED. Any code is read.
class VEXASNXCRLReason : public VEXASNInteger {
public:
    explicit VEXASNXCRLReason(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNInteger(VEXASN_TAG_ENUMERATED, security) {}

    /// Takes the codes from unspecified, 0, to removeFromCRL, 8. Others give ASN_INVALID_VALUE and change
    /// nothing.
    virtual int set_value(long reason);
};
