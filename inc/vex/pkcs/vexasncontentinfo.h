#pragma once

#include <vex/pkcs/vexasnsigneddatabase.h>

/// The content inside a signed data, which cannot be another signed data.
class VEXASNSignedContent : public VEXASNChoice {
public:
    enum Alternative : int { DATA, DIGESTED_DATA, ENCRYPTED_DATA, ENVELOPED_DATA };

    /// `security` has no effect; call `set_secure` for secret content.
    explicit VEXASNSignedContent(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNOctetString data;
    VEXASNDigestedData digestedData;
    VEXASNEncryptedData encryptedData;
    VEXASNEnvelopedData envelopedData;
};

/// The ContentInfo inside a signed data. Its `contentType` starts as data.
class VEXASNSignedContentInfo : public VEXASNContentInfoBase<VEXASNSignedContent> {
public:
    /// `security` has no effect; call `set_secure` for secret content.
    explicit VEXASNSignedContentInfo(VEXASNSecurityType security = VEXASN_NORMAL);
};

/// X.509 certificates only: the extended certificates of PKCS #6 do not read.
class VEXASNExtendedCertsAndCertificates : public VEXASNSetOf<VEXASNx509Certificate> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

class VEXASNCertRevocationLists : public VEXASNSetOf<VEXASNCertificateList> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

/// SignedData with the members that RFC 2315 gives it. A new one writes `certificates` and `crls` as empty
/// sets.
template <class SignerInfos>
using VEXASNStandardSignedData =
    VEXASNSignedDataBase<VEXASNSignedContentInfo, VEXASNExtendedCertsAndCertificates,
                         VEXASNCertRevocationLists, SignerInfos>;

class VEXASNPKCSSignerInfo : public VEXASNSignerInfoBase {
public:
    explicit VEXASNPKCSSignerInfo(VEXASNSecurityType security = VEXASN_NORMAL);
};

class VEXASNPKCSSignerInfos : public VEXASNSetOf<VEXASNPKCSSignerInfo> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

class VEXASNPKCSSignedData : public VEXASNStandardSignedData<VEXASNPKCSSignerInfos> {
public:
    explicit VEXASNPKCSSignedData(VEXASNSecurityType security = VEXASN_NORMAL);
};

class VEXASNContent : public VEXASNContentBase<VEXASNPKCSSignedData> {
public:
    /// `security` has no effect; call `set_secure` for secret content.
    explicit VEXASNContent(VEXASNSecurityType security = VEXASN_NORMAL);
};

/// ContentInfo (RFC 2315, 7) as PKCS #12 files use it. VEXASNPKCS7 has the same encoding.
class VEXASNContentInfo : public VEXASNContentInfoBase<VEXASNContent> {
public:
    /// `security` has no effect; call `set_secure` for secret content.
    explicit VEXASNContentInfo(VEXASNSecurityType security = VEXASN_NORMAL);
};
