/*
 * Lays out a digest as a SEQUENCE of its algorithm and then its value.
 */
#include <vex/keys/vexasndigestinfo.h>

VEXASNDigestInfo::VEXASNDigestInfo(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&digestAlgorithm, &digest});
}
