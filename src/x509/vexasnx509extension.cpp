/*
 * Registers the members of an extension, whose critical flag is false when left out.
 */
#include <vex/x509/vexasnx509extension.h>

VEXASNx509Extension::VEXASNx509Extension(VEXASNSecurityType security) : VEXASNSequence(security) {
    critical.set_default_value(false);
    critical.set_optional(true);
    register_children({&extnID, &critical, &extnValue});
}
