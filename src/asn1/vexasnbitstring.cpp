/*
 * Keeps a string of bits in octets, the first bit at the top of the first octet, with a count of
 * the bits in use. Values that are set or decoded pass through end_after(), which fits the octets
 * to the count and clears the unused low bits of the last one. Decoding treats a primitive
 * encoding as a single segment, so both forms share append_segment(). VEXASNNamedBits uses the
 * bits as numbered flags: setting one makes room for it, and encoding drops trailing zero bits by
 * lowering the count alone.
 */
#include <vex/asn1/vexasnbitstring.h>

#include "asn1/octets.h"
#include "asn1/pointerwatch.h"
#include "asn1/segments.h"

#include <algorithm>

namespace {

unsigned long unusedBits(unsigned long bitCount) {
    // 10 bits leave 6 unused. The outer remainder turns the 8 that a multiple of 8 would give into
    // 0.
    return (CHAR_BIT - bitCount % CHAR_BIT) % CHAR_BIT;
}

unsigned long octetsFor(unsigned long bitCount) {
    // Divides before it adds, so that a count near the maximum can't overflow: 10 bits take 1 + 1
    // = 2 octets.
    return bitCount / CHAR_BIT + (unusedBits(bitCount) != 0 ? 1 : 0);
}

unsigned char maskOf(unsigned long bit) {
    return vex::topBit >> bit % CHAR_BIT;
}

bool isSet(const VEXASNCBuffer& octets, unsigned long bit) {
    return (octets[bit / CHAR_BIT] & maskOf(bit)) != 0;
}

}  // namespace

VEX_ASN_DEFINE_IDENTITY(VEXASNBitString)

int VEXASNBitString::get_value(unsigned char*& octets, unsigned long& bitCount) const {
    note_writable();
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    octets = const_cast<unsigned char*>(source->octets_.data());
    bitCount = source->bit_count();
    // The watch is told octets, not bits, so the count is converted.
    vex::PointerWatch::handOut(*this, octets, octetsFor(bitCount));
    return 0;
}

int VEXASNBitString::get_view(VEXASNCBuffer& octets) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    // trim() lowers the count without shortening the buffer, so octets past the count may remain
    // and must be left out.
    octets = source->octets_.view().first(octetsFor(source->bit_count()));
    return 0;
}

int VEXASNBitString::set_value(const unsigned char* octets, unsigned long bitCount) {
    if (!octets && bitCount != 0)
        return ASN_INVALID_VALUE;
    invalidate_value(VEXASN_INVALIDATE_ALL);
    octets_.assign({octets, octetsFor(bitCount)});
    end_after(bitCount);
    set_value_valid();
    return 0;
}

int VEXASNBitString::set_default_value(const unsigned char* octets, unsigned long bitCount) {
    return make_default<VEXASNBitString>(octets, bitCount);
}

void VEXASNBitString::end_after(unsigned long bitCount) {
    octets_.resize(octetsFor(bitCount));
    set_bit_count(bitCount);
    // With no bits there is no last octet to mask.
    if (octets_.empty())
        return;
    unsigned char& last = octets_.data()[octets_.size() - 1];
    // With 10 bits the last octet has 6 unused, so 0xFF becomes 0xC0.
    last = vex::withoutLowBits(last, unusedBits(bitCount));
}

int VEXASNBitString::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (length > in.size())
        return ASN_NO_MORE_DATA;
    // Empties the value first, since append_segment() adds to what is there and takes the bit
    // count from the size of the buffer.
    end_after(0);
    if (!is_constructed())
        return append_segment(in.take(length));
    const vex::SegmentWalker segments(
        VEXASN_TAG_BIT_STRING, [this](const VEXASNCBuffer& segment) { return append_segment(segment); });
    return segments.walk({in, length, false});
}

int VEXASNBitString::append_segment(VEXASNCBuffer segment) {
    if (!vex::hasValidUnusedCount(segment))
        return ASN_BAD_UNUSED_BITCOUNT;
    // Only the last segment may end within an octet (X.690, 8.6.4).
    if (unusedBits(bit_count()) != 0)
        return ASN_SEGMENTED_BITCOUNT_ERROR;
    const unsigned char unused = segment.take(1)[0];
    octets_.append(segment);
    // Earlier segments ended on whole octets, so the size gives the total: 2 octets with 3 unused
    // bits make 13 bits.
    end_after(octets_.size() * CHAR_BIT - unused);
    return 0;
}

int VEXASNBitString::encode_value(VEXASNBuffer& out) const {
    if (!is_present())
        return ASN_VALUE_NOT_SET;
    // Must come before the first append, so that the content goes into a buffer that is already
    // secure.
    if (get_security() == VEXASN_SECURE)
        out.makeSecure();
    const unsigned long bitCount = bit_count();
    // The count of unused bits leads the content, so an empty string still writes one octet, 0.
    out.append(static_cast<unsigned char>(unusedBits(bitCount)));
    return out.append(octets_.data(), octetsFor(bitCount));
}

void VEXASNBitString::set_secure(VEXASNSecurityType security) {
    octets_.set_secure(security);
    VEXASNPrimitive::set_secure(security);
}

int VEXASNNamedBits::set_bit(unsigned int index, bool on) {
    // Drops octets that trim() or an absent value left behind, so old bits can't come back when
    // the string grows. Presence is asked before the invalidation below.
    end_after(is_present() ? bit_count() : 0);
    invalidate_value(VEXASN_INVALIDATE_ALL);
    if (on)
        make_room_for(index);
    // Clearing a bit past the end changes no octet, as it reads as unset anyway, but the value
    // still becomes present.
    if (index / CHAR_BIT < octets_.size()) {
        unsigned char& octet = octets_.data()[index / CHAR_BIT];
        octet = on ? octet | maskOf(index) : octet & ~maskOf(index);
    }
    set_value_valid();
    return 0;
}

// The last octet gets at least as many used bits as the octet of the new bit, even when that is an earlier
// one. Encoding trims them.
void VEXASNNamedBits::make_room_for(unsigned long index) {
    const unsigned long lastOctet = std::max(octets_.size(), index / CHAR_BIT + 1) - 1;
    // With 3 bits, index 9 gives 8 + 1 + 1 = 10 bits. With 9 bits, index 5 gives 8 + 5 + 1 = 14,
    // although its own octet is the first.
    end_after(std::max(bit_count(), lastOctet * CHAR_BIT + index % CHAR_BIT + 1));
}

int VEXASNNamedBits::get_bit(unsigned int index, bool& on) const {
    VEXASNCBuffer octets;
    if (const int status = get_view(octets))
        return status;
    on = isSet(octets, index);
    return 0;
}

// Bit n of the mask becomes named bit n, so mask 5 with count 3 sets bits 0 and 2, and the octet
// is 0xA0. The count must not exceed the bits of a long.
int VEXASNNamedBits::set_mask(long mask, unsigned int count) {
    constexpr unsigned char zero = 0;
    // Starts from a single zero bit, so earlier bits are gone, and a mask of 0 still makes a
    // present value.
    int status = VEXASNBitString::set_value(&zero, 1);
    for (unsigned int bit = 0; status == 0 && bit < count; ++bit)
        if ((mask >> bit & 1) != 0)
            status = set_bit(bit, true);
    return status;
}

int VEXASNNamedBits::get_mask(long& mask, unsigned int count) const {
    mask = 0;
    VEXASNCBuffer octets;
    if (const int status = get_view(octets))
        return status;
    // Named bits past the end of the string read as unset, so the count may exceed the length of
    // the string.
    for (unsigned int bit = 0; bit < count; ++bit)
        if (isSet(octets, bit))
            mask |= 1L << bit;
    return 0;
}

int VEXASNNamedBits::encode_value(VEXASNBuffer& out) const {
    if (is_present())
        trim();
    return VEXASNBitString::encode_value(out);
}

// Every encoding is trimmed, so no cached length depends on the bits dropped here, and none is stale.
void VEXASNNamedBits::trim() const {
    // 0xA0 with 8 bits shrinks to 3 bits, and a string of zeros to none. The octets stay, and
    // readers go by the count.
    unsigned long count = bit_count();
    while (count > 0 && !isSet(octets_.view(), count - 1))
        --count;
    set_bit_count(count);
}
