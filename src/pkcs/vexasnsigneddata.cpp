/*
 * Constructs the signed data types, most of which only hand their security type to a base class.
 * Decoding a signed data adds one step to that of its base: a certificate list that was read but
 * is empty gets emptied through its tag as well.
 */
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

// An implicit tag keeps an empty list that it has read, in case that was signed. No signature covers this
// one.
int VEXASNSignedData::decode_value(VEXASNCBuffer& in, unsigned long length) {
    // The base must decode first, because the count below is that of the certificates it has just
    // read.
    if (const int status = VEXASNSignedDataBase::decode_value(in, length))
        return status;
    return certificates.get_child_count() == 0 ? certificates.inner.empty() : 0;
}
