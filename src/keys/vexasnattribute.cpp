/*
 * Sets up an attribute as a type and value pair, and lets an optional attribute set without
 * members write nothing and return 0.
 */
#include <vex/keys/vexasnattribute.h>

VEXASNAttribute::VEXASNAttribute(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&type, &value});
}

int VEXASNAttributes::write(VEXASNBuffer& out) const {
    return is_optional() && get_child_count() == 0 ? 0 : VEXASNSetOf::write(out);
}
