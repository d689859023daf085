#pragma once

#include <vex/asn1/vexasnany.h>
#include <vex/pkcs/vexasnsigneddatabase.h>

/// What is read always goes into `any`, which needs a syntax object for content of indefinite length.
/// `encryptedData` serves for writing.
class VEXASNSignedDataContent : public VEXASNChoice {
public:
    enum Alternative : int { ANY, ENCRYPTED_DATA };

    explicit VEXASNSignedDataContent(VEXASNSecurityType security = VEXASN_NORMAL);
    ~VEXASNSignedDataContent() override;

    VEXASNAny any;
    VEXASNEncryptedData encryptedData;
};

class VEXASNSignedDataContentInfo : public VEXASNContentInfoBase<VEXASNSignedDataContent> {
public:
    explicit VEXASNSignedDataContentInfo(VEXASNSecurityType security = VEXASN_NORMAL);
    ~VEXASNSignedDataContentInfo() override;
};

class VEXASNCertList : public VEXASNSequenceOf<VEXASNx509Certificate> {
public:
    using VEXASNSequenceOf::VEXASNSequenceOf;
};

class VEXASNSignerInfo : public VEXASNSignerInfoBase {
public:
    explicit VEXASNSignerInfo(VEXASNSecurityType security = VEXASN_NORMAL);
    ~VEXASNSignerInfo() override;
};

class VEXASNSignerInfos : public VEXASNSetOf<VEXASNSignerInfo> {
public:
    explicit VEXASNSignerInfos(VEXASNSecurityType security = VEXASN_NORMAL);
    ~VEXASNSignerInfos() override;
};

/// A signed data around content of any type. `certificates` is absent when it is new or reads as empty.
///
/// `crls` is a single CRL under the implicit tag, where RFC 2315 has a set of them. A message that carries
/// CRLs therefore passes neither from nor to standard software; VEXASNPKCS7SignedData is the class for that.
class VEXASNSignedData : public VEXASNSignedDataBase<VEXASNSignedDataContentInfo, VEXASNCertList,
                                                     VEXASNCertificateList, VEXASNSignerInfos> {
public:
    explicit VEXASNSignedData(VEXASNSecurityType security = VEXASN_NORMAL);
    ~VEXASNSignedData() override;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
};
