#pragma once

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnobjectcontainer.h>
#include <vex/keys/vexasnprivatekeyinfo.h>
#include <vex/x509/vexasnx509certificate.h>

/// An item of a PKCS #12 file with the two attributes of its bag, as VEXASNPFX hands it out. It is encoded
/// as SEQUENCE { item, friendlyName, localKeyID }, which is no standard structure.
class VEXASNP12Blob : public VEXASNSequence {
public:
    VEXASNBMPString friendlyName;  ///< OPTIONAL
    VEXASNOctetString localKeyID;  ///< OPTIONAL; a key and its certificate share it

protected:
    explicit VEXASNP12Blob(VEXASNSecurityType security) : VEXASNSequence(security) {}
    void register_members(VEXASNObject& item);
};

class VEXASNP12CertificateBlob : public VEXASNP12Blob {
public:
    explicit VEXASNP12CertificateBlob(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNx509Certificate certificate;
};

class VEXASNP12PrivateKeyInfoBlob : public VEXASNP12Blob {
public:
    explicit VEXASNP12PrivateKeyInfoBlob(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNPrivateKeyInfo privateKeyInfo;
};

class VEXASNP12EncryptedPrivateKeyInfoBlob : public VEXASNP12Blob {
public:
    explicit VEXASNP12EncryptedPrivateKeyInfoBlob(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNEncryptedPrivateKeyInfo encryptedPrivateKeyInfo;
};

class VEXASNP12CertificateBlobContainer : public VEXASNTemplateContainer<VEXASNP12CertificateBlob> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};

class VEXASNP12PrivateKeyInfoBlobContainer : public VEXASNTemplateContainer<VEXASNP12PrivateKeyInfoBlob> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};

class VEXASNP12EncryptedPrivateKeyInfoBlobContainer
    : public VEXASNTemplateContainer<VEXASNP12EncryptedPrivateKeyInfoBlob> {
public:
    using VEXASNTemplateContainer::VEXASNTemplateContainer;
};
