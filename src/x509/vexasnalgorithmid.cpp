/*
 * Registers the members of two ASN.1 sequences as children, in the order of their fields; an
 * algorithm's parameters may be absent.
 */
#include <vex/x509/vexasnalgorithmid.h>

VEXASNAlgorithmID::VEXASNAlgorithmID(VEXASNSecurityType security) : VEXASNSequence(security) {
    parameters.set_optional(true);
    register_children({&algorithm, &parameters});
}

VEXASNSubjectPublicKeyInfo::VEXASNSubjectPublicKeyInfo(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&algorithm, &subjectPublicKey});
}

VEX_ASN_DEFINE_IDENTITY(VEXASNSubjectPublicKeyInfo)
