#include <vex/x509/vexasnextensionvalues.h>

VEXASNXAuthorityKeyID::VEXASNXAuthorityKeyID(VEXASNSecurityType security) : VEXASNSequence(security) {
    keyIdentifier.set_optional(true);
    authorityCertIssuer.set_optional(true);
    authorityCertSerialNumber.set_optional(true);
    register_children({&keyIdentifier, &authorityCertIssuer, &authorityCertSerialNumber});
}

VEXASNXPrivateKeyUsagePeriod::VEXASNXPrivateKeyUsagePeriod(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    notBefore.set_optional(true);
    notAfter.set_optional(true);
    register_children({&notBefore, &notAfter});
}

VEXASNXBasicConstraints::VEXASNXBasicConstraints(VEXASNSecurityType security) : VEXASNSequence(security) {
    cA.set_default_value(false);
    pathLenConstraint.set_optional(true);
    register_children({&cA, &pathLenConstraint});
}

VEXASNGeneralSubtree::VEXASNGeneralSubtree(VEXASNSecurityType security) : VEXASNSequence(security) {
    minimum.inner.set_default_value(0);
    maximum.set_optional(true);
    register_children({&base, &minimum, &maximum});
}

VEXASNXNameConstraints::VEXASNXNameConstraints(VEXASNSecurityType security) : VEXASNSequence(security) {
    permittedSubtrees.set_optional(true);
    excludedSubtrees.set_optional(true);
    register_children({&permittedSubtrees, &excludedSubtrees});
}

VEXASNXPolicyConstraints::VEXASNXPolicyConstraints(VEXASNSecurityType security) : VEXASNSequence(security) {
    requireExplicitPolicy.set_optional(true);
    inhibitPolicyMapping.set_optional(true);
    register_children({&requireExplicitPolicy, &inhibitPolicyMapping});
}

VEXASNAccessDescription::VEXASNAccessDescription(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&accessMethod, &accessLocation});
}
