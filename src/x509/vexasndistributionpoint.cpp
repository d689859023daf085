/*
 * Sets up the members of CRL distribution point structures by registering them in the order in
 * which a SEQUENCE lists them, with those that may be absent marked optional or given a default of
 * false. It also keeps reason codes within their range.
 */
#include <vex/x509/vexasndistributionpoint.h>

VEXASNDistributionPointName::VEXASNDistributionPointName(VEXASNSecurityType security)
    : VEXASNChoice(security) {
    register_children({&fullName, &nameRelativeToCRLIssuer});
}

VEXASNDistributionPoint::VEXASNDistributionPoint(VEXASNSecurityType security) : VEXASNSequence(security) {
    distributionPoint.set_optional(true);
    reasons.set_optional(true);
    cRLIssuer.set_optional(true);
    register_children({&distributionPoint, &reasons, &cRLIssuer});
}

VEXASNXIssuingDistributionPoint::VEXASNXIssuingDistributionPoint(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    distributionPoint.set_optional(true);
    onlyContainsUserCerts.inner.set_default_value(false);
    onlyContainsCACerts.inner.set_default_value(false);
    onlySomeReasons.set_optional(true);
    indirectCRL.inner.set_default_value(false);
    register_children(
        {&distributionPoint, &onlyContainsUserCerts, &onlyContainsCACerts, &onlySomeReasons, &indirectCRL});
}

// Takes 0 to 8 and refuses anything else before the base class sees it, so a refused value changes
// nothing here: 8 is passed on, while 9 and -1 give ASN_INVALID_VALUE.
int VEXASNXCRLReason::set_value(long reason) {
    constexpr long unspecified = 0;
    constexpr long removeFromCRL = 8;
    if (reason < unspecified || reason > removeFromCRL)
        return ASN_INVALID_VALUE;
    return VEXASNInteger::set_value(reason);
}
