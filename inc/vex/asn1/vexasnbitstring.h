#pragma once

#include <vex/asn1/vexasnoctets.h>
#include <vex/asn1/vexasnprimitive.h>

#include <atomic>

/// BIT STRING (X.690, 8.6). The first bit is the top bit of the first octet, and the unused bits of the last
/// octet are 0. The constructed form is read with definite lengths, up to 32 levels deep.
class VEXASNBitString : public VEXASNPrimitive {
public:
    explicit VEXASNBitString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNPrimitive(VEXASN_TAG_BIT_STRING, {true, true, false}, security), octets_(security) {}

    VEX_ASN_IDENTITY()

    int get_value(unsigned char*& octets, unsigned long& bitCount) const;
    /// The octets that hold the bits.
    int get_view(VEXASNCBuffer& octets) const;

    /// Copies the bits. Null with a count gives ASN_INVALID_VALUE.
    int set_value(const unsigned char* octets, unsigned long bitCount);

    int set_default_value(const unsigned char* octets, unsigned long bitCount);
    using VEXASNPrimitive::set_default_value;

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    int encode_value(VEXASNBuffer& out) const override;
    void set_secure(VEXASNSecurityType security) override;

private:
    friend class VEXASNNamedBits;

    unsigned long bit_count() const { return bitCount_.load(std::memory_order_relaxed); }
    void set_bit_count(unsigned long count) const { bitCount_.store(count, std::memory_order_relaxed); }
    int append_segment(VEXASNCBuffer segment);
    /// Cuts the string short, or adds zero bits.
    void end_after(unsigned long bitCount);

    VEXASNOctets octets_;
    // Encoding named bits drops trailing zero bits from the count alone, so that a const object stays safe to
    // share. `octets_` may therefore hold zero octets beyond the count.
    mutable std::atomic<unsigned long> bitCount_{0};
};

/// A BIT STRING whose bits have names, bit 0 being the first.
class VEXASNNamedBits : public VEXASNBitString {
public:
    explicit VEXASNNamedBits(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNBitString(security) {}

    /// An absent object starts without bits. Setting a bit lengthens the string as needed.
    int set_bit(unsigned int index, bool on);
    /// A bit beyond the string is false.
    int get_bit(unsigned int index, bool& on) const;

    /// Drops the trailing zero bits from the value (X.690, 11.2.2) and encodes it, so that the DER holds
    /// under any tag.
    int encode_value(VEXASNBuffer& out) const override;

protected:
    /// Replaces the value with bits 0 to `count` - 1 of `mask`, named bit n being 1 << n. It ends with its
    /// last one bit, or is a single zero bit.
    int set_mask(long mask, unsigned int count);
    /// The reverse. `mask` is 0 after a failure.
    int get_mask(long& mask, unsigned int count) const;

private:
    void make_room_for(unsigned long index);
    void trim() const;
};
