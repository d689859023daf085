/*
 * Lists the members of the bag types in encoding order; a safe bag may lack attributes.
 */
#include <vex/pkcs/vexasnsafebag.h>

VEXASNSafeBag::VEXASNSafeBag(VEXASNSecurityType security) : VEXASNSequence(security) {
    bagAttributes.set_optional(true);
    register_children({&bagId, &bagValue, &bagAttributes});
}

VEXASNCertBag::VEXASNCertBag(VEXASNSecurityType /*security*/) {
    register_children({&certId, &certValue});
}
