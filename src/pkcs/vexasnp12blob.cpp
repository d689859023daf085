/*
 * Builds the blobs that pair a certificate or key with its two optional labels.
 */
#include <vex/pkcs/vexasnp12blob.h>

// Each derived constructor calls this with its own item, since that member does not exist yet
// while the base constructor runs. The item comes first, before the labels.
void VEXASNP12Blob::register_members(VEXASNObject& item) {
    friendlyName.set_optional(true);
    localKeyID.set_optional(true);
    register_children({&item, &friendlyName, &localKeyID});
}

VEXASNP12CertificateBlob::VEXASNP12CertificateBlob(VEXASNSecurityType security) : VEXASNP12Blob(security) {
    register_members(certificate);
}

VEXASNP12PrivateKeyInfoBlob::VEXASNP12PrivateKeyInfoBlob(VEXASNSecurityType security)
    : VEXASNP12Blob(security) {
    register_members(privateKeyInfo);
}

VEXASNP12EncryptedPrivateKeyInfoBlob::VEXASNP12EncryptedPrivateKeyInfoBlob(VEXASNSecurityType security)
    : VEXASNP12Blob(security) {
    register_members(encryptedPrivateKeyInfo);
}
