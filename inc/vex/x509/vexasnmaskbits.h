#pragma once

#include <vex/asn1/vexasnbitstring.h>

/// Named bits of which the first `Count` are set and read as one mask, named bit n being 1 << n.
template <unsigned int Count>
class VEXASNMaskBits : public VEXASNNamedBits {
public:
    explicit VEXASNMaskBits(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNNamedBits(security) {}

    /// Replaces all the bits. Those of `mask` from `Count` on are ignored.
    virtual int set_value(long mask) { return set_mask(mask, Count); }
    /// Bits from `Count` on are kept as they were read, but not reported. Without a value, gives
    /// ASN_VALUE_NOT_SET and a `mask` of 0.
    virtual int get_value(long& mask) const { return get_mask(mask, Count); }

    using VEXASNNamedBits::get_value;
    using VEXASNNamedBits::set_value;
};
