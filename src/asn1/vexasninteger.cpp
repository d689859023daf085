#include <vex/asn1/vexasninteger.h>

#include "asn1/octets.h"
#include "asn1/valueview.h"

namespace {

/// The octets of the shortest two's complement of `value` (X.690, 8.3.2).
unsigned long shortestLength(long value) {
    unsigned long length = 1;
    for (long magnitude = value < 0 ? ~value : value; magnitude >= vex::topBit; magnitude >>= CHAR_BIT)
        ++length;
    return length;
}

}  // namespace

VEX_ASN_DEFINE_IDENTITY(VEXASNInteger)

int VEXASNInteger::get_view(VEXASNCBuffer& octets) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    octets = source->octets_.view();
    return 0;
}

bool VEXASNInteger::haveSameValue(const VEXASNInteger& a, const VEXASNInteger& b) {
    VEXASNCBuffer first;
    VEXASNCBuffer second;
    return a.get_view(first) == 0 && b.get_view(second) == 0 &&
           vex::withoutSignOctets(first) == vex::withoutSignOctets(second);
}

int VEXASNInteger::get_value(unsigned char*& octets, unsigned long& count) const {
    note_writable();
    return vex::getPointerAndCount(*this, octets, count);
}

int VEXASNInteger::get_value(long& value) const {
    VEXASNCBuffer octets;
    if (const int status = get_view(octets))
        return status;
    if (octets.size() > vex::maxLongOctets)
        return ASN_VALUE_OVERFLOW;
    value = vex::signedValue(octets);
    return 0;
}

int VEXASNInteger::set_value(long value) {
    invalidate_value(VEXASN_INVALIDATE_ALL);
    octets_.resize(shortestLength(value));
    vex::storeBigEndian(static_cast<unsigned long>(value), octets_.data(), octets_.size());
    set_value_valid();
    return 0;
}

int VEXASNInteger::set_value(const unsigned char* octets, unsigned long count) {
    if (!octets || count == 0)
        return ASN_INVALID_VALUE;
    invalidate_value(VEXASN_INVALIDATE_ALL);
    octets_.assign({octets, count});
    set_value_valid();
    return 0;
}

int VEXASNInteger::set_default_value(long value) {
    return make_default<VEXASNInteger>(value);
}

int VEXASNInteger::set_default_value(const unsigned char* octets, unsigned long count) {
    return make_default<VEXASNInteger>(octets, count);
}

int VEXASNInteger::decode_value(VEXASNCBuffer& in, unsigned long length) {
    return octets_.take_from(in, length);
}

int VEXASNInteger::encode_value(VEXASNBuffer& out) const {
    return is_present() ? octets_.append_to(out) : ASN_VALUE_NOT_SET;
}

void VEXASNInteger::set_secure(VEXASNSecurityType security) {
    octets_.set_secure(security);
    VEXASNPrimitive::set_secure(security);
}
