/*
 * Constructs the PKCS #7 types, each of which passes its security type to a base class that does
 * the rest.
 */
#include <vex/pkcs/vexasnpkcs7.h>

VEXASNPKCS7SignerInfo::VEXASNPKCS7SignerInfo(VEXASNSecurityType security) : VEXASNSignerInfoBase(security) {}

VEXASNPKCS7SignedData::VEXASNPKCS7SignedData(VEXASNSecurityType security) : VEXASNSignedDataBase(security) {}

VEXASNPKCS7Content::VEXASNPKCS7Content(VEXASNSecurityType security) : VEXASNContentBase(security) {}

VEXASNPKCS7::VEXASNPKCS7(VEXASNSecurityType security) : VEXASNContentInfoBase(security) {}
