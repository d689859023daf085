#include <vex/pkcs/vexasnsigneddata.h>

VEXASNSignedDataContent::VEXASNSignedDataContent(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&any, &encryptedData});
}
VEXASNSignedDataContent::~VEXASNSignedDataContent() = default;

VEXASNSignedDataContentInfo::VEXASNSignedDataContentInfo(VEXASNSecurityType security)
    : VEXASNContentInfoBase(security) {}
VEXASNSignedDataContentInfo::~VEXASNSignedDataContentInfo() = default;

VEXASNSignerInfo::VEXASNSignerInfo(VEXASNSecurityType security) : VEXASNSignerInfoBase(security) {}
VEXASNSignerInfo::~VEXASNSignerInfo() = default;

VEXASNSignerInfos::VEXASNSignerInfos(VEXASNSecurityType security) : VEXASNSetOf(security) {}
VEXASNSignerInfos::~VEXASNSignerInfos() = default;

VEXASNSignedData::VEXASNSignedData(VEXASNSecurityType security) : VEXASNSignedDataBase(security) {}
VEXASNSignedData::~VEXASNSignedData() = default;
