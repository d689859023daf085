/*
 * Sets, hands out, decodes and encodes an octet string whose content lives in one octet store.
 * Reading falls back to the default value, while encoding needs a value of its own.
 */
#include <vex/asn1/vexasnoctetstring.h>

#include "asn1/segments.h"
#include "asn1/valueview.h"

int VEXASNOctetString::get_view(VEXASNCBuffer& octets) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    octets = source->octets_.view();
    return 0;
}

int VEXASNOctetString::get_value(unsigned char*& octets, unsigned long& count) const {
    // The caller gets a writable pointer and may change octets without calling set_value, so this
    // is noted beforehand.
    note_writable();
    return vex::getPointerAndCount(*this, octets, count);
}

int VEXASNOctetString::set_value(const VEXASNCBuffer& octets) {
    invalidate_value(VEXASN_INVALIDATE_ALL);
    octets_.assign(octets);
    set_value_valid();
    return 0;
}

int VEXASNOctetString::set_value(const unsigned char* octets, unsigned long count) {
    // A null pointer is accepted only with a count of 0, which sets an empty value.
    return octets || count == 0 ? set_value(VEXASNCBuffer(octets, count)) : ASN_INVALID_VALUE;
}

int VEXASNOctetString::set_default_value(const unsigned char* octets, unsigned long count) {
    return make_default<VEXASNOctetString>(octets, count);
}

int VEXASNOctetString::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (!is_constructed())
        return octets_.take_from(in, length);
    // Segments are appended, so the old octets must go first. Segments AA BB and CC become the one
    // value AA BB CC.
    octets_.clear();
    const vex::SegmentWalker segments(VEXASN_TAG_OCTET_STRING, [this](const VEXASNCBuffer& segment) {
        octets_.append(segment);
        return 0;
    });
    return segments.walk({in, length, is_indefinite_length()});
}

int VEXASNOctetString::encode_value(VEXASNBuffer& out) const {
    return is_present() ? octets_.append_to(out) : ASN_VALUE_NOT_SET;
}

void VEXASNOctetString::set_secure(VEXASNSecurityType security) {
    octets_.set_secure(security);
    VEXASNPrimitive::set_secure(security);
}
