#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <climits>

// The ways in which X.690 spells numbers in octets.
namespace vex {

constexpr unsigned char topBit = 0x80;

/// Tag numbers and arcs are written in base 128, with the top bit set in every digit but the last.
constexpr unsigned int base128Bits = 7;
constexpr unsigned char base128Digit = 0x7F;

/// The widest INTEGER that is handed out as a `long`.
constexpr unsigned long maxLongOctets = 4;

/// Appends `number` in the fewest digits to a VEXASNBuffer or to VEXASNOctets.
template <class Number, class Out>
void appendBase128(Number number, Out& out) {
    unsigned char digits[sizeof number * CHAR_BIT / base128Bits + 1];
    unsigned long first = sizeof digits;
    for (unsigned char more = 0; number != 0 || more == 0; more = topBit, number >>= base128Bits)
        digits[--first] = static_cast<unsigned char>((number & base128Digit) | more);
    out.append(VEXASNCBuffer(digits + first, sizeof digits - first));
}

/// Stores the low `count` octets of `number`, the most significant first.
inline void storeBigEndian(unsigned long number, unsigned char* octets, unsigned long count) {
    for (; count > 0; number >>= CHAR_BIT)
        octets[--count] = static_cast<unsigned char>(number);
}

/// Two's complement without the leading octets that only repeat its sign: 00 before a non-negative value, FF
/// before a negative one. The other spellings of an INTEGER add those in front (X.690, 8.3.2).
inline VEXASNCBuffer withoutSignOctets(VEXASNCBuffer octets) {
    constexpr unsigned char allOnes = 0xFF;
    while (octets.size() > 1 && (octets[0] == 0 || octets[0] == allOnes) &&
           (octets[0] == 0) == ((octets[1] & topBit) == 0))
        octets.skip(1);
    return octets;
}

/// The value of at most `maxLongOctets` octets of two's complement; 0 for none.
inline long signedValue(const VEXASNCBuffer& octets) {
    long value = (octets[0] & topBit) != 0 ? -1 : 0;
    for (const unsigned char octet : octets)
        value = value * (1 << CHAR_BIT) + octet;
    return value;
}

/// The content of a primitive BIT STRING starts with a count that its last octet can bear (X.690, 8.6.2).
inline bool hasValidUnusedCount(const VEXASNCBuffer& content) {
    return !content.empty() && content[0] < CHAR_BIT && (content[0] == 0 || content.size() > 1);
}

inline unsigned char withoutLowBits(unsigned char octet, unsigned long count) {
    return static_cast<unsigned char>(octet >> count << count);
}

}  // namespace vex
