/*
 * Sets up the PKCS #7 content and signed data types on top of shared bases. Signer info and signed
 * data pass the security mode on, while the content types ignore the argument.
 */
#include <vex/pkcs/vexasncontentinfo.h>

#include <vex/asn1/vexasnoid.h>

VEXASNSignedContent::VEXASNSignedContent(VEXASNSecurityType /*security*/) {
    register_children({&data, &digestedData, &encryptedData, &envelopedData});
}

VEXASNSignedContentInfo::VEXASNSignedContentInfo(VEXASNSecurityType /*security*/)
    : VEXASNContentInfoBase(VEXASN_NORMAL) {
    contentType.set_value(VEXASNOID::VALUE_PKCS7DataID);
}

VEXASNPKCSSignerInfo::VEXASNPKCSSignerInfo(VEXASNSecurityType security) : VEXASNSignerInfoBase(security) {}

VEXASNPKCSSignedData::VEXASNPKCSSignedData(VEXASNSecurityType security) : VEXASNSignedDataBase(security) {}

VEXASNContent::VEXASNContent(VEXASNSecurityType /*security*/) : VEXASNContentBase(VEXASN_NORMAL) {}

// Always starts as VEXASN_NORMAL. An owner that needs secure handling must set it afterwards, as
// VEXASNPFX does for authSafe.
VEXASNContentInfo::VEXASNContentInfo(VEXASNSecurityType /*security*/)
    : VEXASNContentInfoBase(VEXASN_NORMAL) {}
