/*
 * Holds the value handling of the boolean type and the content check of the null type.
 */
#include <vex/asn1/vexasnprimitive.h>

int VEXASNBoolean::get_value(bool& value) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    value = source->value_;
    return 0;
}

int VEXASNBoolean::set_value(bool value) {
    invalidate_value(VEXASN_INVALIDATE_ALL);
    value_ = value;
    set_value_valid();
    return 0;
}

int VEXASNBoolean::set_default_value(bool value) {
    return make_default<VEXASNBoolean>(value);
}

int VEXASNBoolean::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (length != 1)
        return ASN_INVALID_ENCODING;
    if (in.empty())
        return ASN_NO_MORE_DATA;
    // Any octet but zero reads as true, while encode_value writes only FF for it. A value read
    // from 01 is therefore written back as FF.
    value_ = in.take(1)[0] != 0;
    return 0;
}

int VEXASNBoolean::encode_value(VEXASNBuffer& out) const {
    constexpr unsigned char derFalse = 0x00;
    constexpr unsigned char derTrue = 0xFF;  // X.690, 11.1
    return is_present() ? out.append(value_ ? derTrue : derFalse) : ASN_VALUE_NOT_SET;
}

int VEXASNNull::decode_value(VEXASNCBuffer& /*in*/, unsigned long length) {
    // A null is its identifier and a zero length, so there is no content to take from the input.
    return length == 0 ? 0 : ASN_INVALID_ENCODING;
}
