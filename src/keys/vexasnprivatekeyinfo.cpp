#include <vex/keys/vexasnprivatekeyinfo.h>

VEXASNPrivateKeyInfo::VEXASNPrivateKeyInfo(VEXASNSecurityType security) : privateKey(security) {
    attributes.set_optional(true);
    // A new set is present, and would be written as an empty [0].
    attributes.invalidate_value(VEXASN_INVALIDATE_ALL);
    register_children({&version, &privateKeyAlgorithm, &privateKey, &attributes});
}

VEXASNEncryptedPrivateKeyInfo::VEXASNEncryptedPrivateKeyInfo(VEXASNSecurityType /*security*/) {
    register_children({&encryptionAlgorithm, &encryptedData});
}

VEXASNPKCS12PBEParams::VEXASNPKCS12PBEParams(VEXASNSecurityType /*security*/) {
    register_children({&salt, &iterations});
}
