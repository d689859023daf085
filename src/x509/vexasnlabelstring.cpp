/*
 * Makes a label string a choice between a printable and a visible string.
 */
#include <vex/x509/vexasnlabelstring.h>

VEXASNLabelString::VEXASNLabelString(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&printable, &visible});
}

VEX_ASN_DEFINE_IDENTITY(VEXASNLabelString)
