#pragma once

#include <vex/pkcs/vexasncontentinfo.h>

class VEXASNPKCS7SignerInfo : public VEXASNSignerInfoBase {
public:
    explicit VEXASNPKCS7SignerInfo(VEXASNSecurityType security = VEXASN_NORMAL);
};

class VEXASNPKCS7SignerInfos : public VEXASNSetOf<VEXASNPKCS7SignerInfo> {
public:
    using VEXASNSetOf::VEXASNSetOf;
};

class VEXASNPKCS7SignedData : public VEXASNStandardSignedData<VEXASNPKCS7SignerInfos> {
public:
    explicit VEXASNPKCS7SignedData(VEXASNSecurityType security = VEXASN_NORMAL);
};

class VEXASNPKCS7Content : public VEXASNContentBase<VEXASNPKCS7SignedData> {
public:
    explicit VEXASNPKCS7Content(VEXASNSecurityType security = VEXASN_NORMAL);
};

/// A whole PKCS #7 message (RFC 2315, 7), such as an S/MIME signature or a bundle of certificates.
///
///     VEXASNPKCS7 message;
///     VEXASNUtility::setDEREncoding(der, message);
///     if (message.content.inner.selected() == VEXASNPKCS7Content::SIGNED_DATA)
///         for (const auto& certificate : message.content.inner.signedData.certificates.inner)
///             ...
class VEXASNPKCS7 : public VEXASNContentInfoBase<VEXASNPKCS7Content> {
public:
    explicit VEXASNPKCS7(VEXASNSecurityType security = VEXASN_NORMAL);
};
