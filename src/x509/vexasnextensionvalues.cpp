/*
 * Registers the members of several certificate extension values and marks which of them may be
 * absent or have a default. Two of the structures contain a general name, which is a choice and so
 * can be left without a selection. Their writes let the base class do the encoding, then pass its
 * status through a shared helper that can replace a general error with a more exact one.
 */
#include <vex/x509/vexasnextensionvalues.h>

namespace {

/// A structure knows only that it is incomplete. This says why, when `name` is the reason.
int explained(int status, const VEXASNGeneralName& name) {
    // Both conditions are needed. ASN_VALUE_NOT_SET with a selected name has some other cause, and
    // any other status, 0 included, is returned unchanged even when nothing is selected.
    const bool unselected = name.selected() == VEXASNChoice::noSelection;
    return status == ASN_VALUE_NOT_SET && unselected ? ASN_NO_SELECTION : status;
}

}  // namespace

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
    // The default is set on the value inside the wrapper, through `inner`, while being optional is
    // set on the member itself.
    minimum.inner.set_default_value(0);
    maximum.set_optional(true);
    register_children({&base, &minimum, &maximum});
}

int VEXASNGeneralSubtree::write(VEXASNBuffer& out) const {
    return explained(VEXASNSequence::write(out), base);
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

int VEXASNAccessDescription::write(VEXASNBuffer& out) const {
    const int status = VEXASNSequence::write(out);
    // When accessMethod is absent, that alone accounts for an incomplete structure, so the status
    // is left as it is, even if accessLocation has no selection either.
    return accessMethod.is_present() ? explained(status, accessLocation) : status;
}
