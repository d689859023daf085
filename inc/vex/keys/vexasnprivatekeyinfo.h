#pragma once

#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasntagged.h>
#include <vex/keys/vexasnattribute.h>
#include <vex/x509/vexasnalgorithmid.h>

/// PrivateKeyInfo (PKCS #8; RFC 5208, 5).
class VEXASNPrivateKeyInfo : public VEXASNSequence {
public:
    /// `security` is that of `privateKey`, the only secret here.
    explicit VEXASNPrivateKeyInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNInteger version;
    VEXASNAlgorithmID privateKeyAlgorithm;
    VEXASNOctetString privateKey;
    /// OPTIONAL; absent until it is read, or an attribute is added and filled.
    VEXASNImplicit<VEXASNAttributes, VEXASN_CONTEXT, 0> attributes;
};

/// EncryptedPrivateKeyInfo (PKCS #8; RFC 5208, 6).
class VEXASNEncryptedPrivateKeyInfo : public VEXASNSequence {
public:
    /// Nothing here is in the clear, so `security` has no effect.
    explicit VEXASNEncryptedPrivateKeyInfo(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNAlgorithmID encryptionAlgorithm;
    VEXASNOctetString encryptedData;
};

/// The parameters of the password-based schemes of PKCS #12 (RFC 7292, C) and of PBES1 (RFC 8018, A.3).
class VEXASNPKCS12PBEParams : public VEXASNSequence {
public:
    /// The parameters are public, so `security` has no effect.
    explicit VEXASNPKCS12PBEParams(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNOctetString salt;
    VEXASNInteger iterations;
};
