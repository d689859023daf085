#pragma once

#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexerrors.h>

/// The classes of a tag (X.690, 8.1.2.2).
enum VEXASNTagClass : int {
    VEXASN_UNIVERSAL = 0,
    VEXASN_APPLICATION = 1,
    VEXASN_CONTEXT = 2,
    VEXASN_PRIVATE = 3,
};

/// The universal tags of the types that the library knows (X.680, 8.6).
enum VEXASNUniversalTag : int {
    VEXASN_TAG_END_OF_CONTENTS = 0,
    VEXASN_TAG_BOOLEAN = 1,
    VEXASN_TAG_INTEGER = 2,
    VEXASN_TAG_BIT_STRING = 3,
    VEXASN_TAG_OCTET_STRING = 4,
    VEXASN_TAG_NULL = 5,
    VEXASN_TAG_OBJECT_ID = 6,
    VEXASN_TAG_ENUMERATED = 10,
    VEXASN_TAG_UTF8_STRING = 12,
    VEXASN_TAG_SEQUENCE = 16,
    VEXASN_TAG_SET = 17,
    VEXASN_TAG_PRINTABLE_STRING = 19,
    VEXASN_TAG_TELETEX_STRING = 20,
    VEXASN_TAG_IA5_STRING = 22,
    VEXASN_TAG_UTC_TIME = 23,
    VEXASN_TAG_GENERALIZED_TIME = 24,
    VEXASN_TAG_VISIBLE_STRING = 26,
    VEXASN_TAG_UNIVERSAL_STRING = 28,
    VEXASN_TAG_BMP_STRING = 30,
};

/// The identifier and length octets of one BER element (X.690, 8.1.2 and 8.1.3), for code that walks an
/// encoding without building objects. A reader that fails consumes nothing; input that ends too soon gives
/// ASN_NO_MORE_DATA. Forms longer than need be are accepted.
class VEXASNHeader {
public:
    unsigned long tag = 0;
    int tagClass = VEXASN_UNIVERSAL;
    bool constructed = false;
    bool indefinite = false;
    unsigned long length = 0;  ///< 0 in the indefinite form

    /// ASN_VALUE_OVERFLOW for a tag number beyond 32 bits.
    int read_identifier(VEXASNCBuffer& in);
    /// ASN_INVALID_LENGTH for a length beyond 32 bits. Does not look at the content.
    int read_length(VEXASNCBuffer& in);
    /// Reads both, and makes sure that `in` holds the `length` content octets that follow.
    int read(VEXASNCBuffer& in);

    bool is_universal(unsigned long number) const { return tagClass == VEXASN_UNIVERSAL && tag == number; }

    /// Appends the identifier in the fewest octets.
    void write_identifier(VEXASNBuffer& out) const;
    /// Appends a definite length in the fewest octets.
    static void write_length(VEXASNBuffer& out, unsigned long length);
    /// Puts the length of all that follows it into the one octet left free at `position`, and moves the
    /// content up when the length needs more.
    static void insert_length(VEXASNBuffer& out, unsigned long position);
    /// The same where the octets from `position` on were left free for a length of `expected` octets: they
    /// move only when the length needs another count, so that a large content written after a fitting gap
    /// is never moved.
    static void place_length(VEXASNBuffer& out, unsigned long position, unsigned long expected);
    /// How many octets the definite length `length` takes in the fewest.
    static unsigned long length_octets(unsigned long length) {
        if (length < longLengthForm)
            return 1;
        unsigned long octets = 1;
        for (; length != 0; length >>= 8)
            ++octets;
        return octets;
    }

private:
    /// Puts `length` into the `count` octets at `octets`, which are the fewest it takes.
    static void store_length(unsigned long length, unsigned char* octets, unsigned long count);

    static constexpr int classShift = 6;
    static constexpr unsigned char constructedBit = 0x20;
    static constexpr unsigned char highTagForm = 0x1F;
    static constexpr unsigned char longLengthForm = 0x80;

    int read_high_tag(VEXASNCBuffer& in);
    int read_long_length(VEXASNCBuffer& in);
};

inline int VEXASNHeader::read_identifier(VEXASNCBuffer& in) {
    if (in.empty())
        return ASN_NO_MORE_DATA;
    tagClass = in[0] >> classShift;
    constructed = (in[0] & constructedBit) != 0;
    tag = in[0] & highTagForm;
    if (tag == highTagForm)
        return read_high_tag(in);
    in.skip(1);
    return 0;
}

inline int VEXASNHeader::read_length(VEXASNCBuffer& in) {
    if (in.empty())
        return ASN_NO_MORE_DATA;
    if (in[0] > longLengthForm)
        return read_long_length(in);
    indefinite = in[0] == longLengthForm;
    length = indefinite ? 0 : in[0];
    in.skip(1);
    return 0;
}

inline int VEXASNHeader::read(VEXASNCBuffer& in) {
    VEXASNCBuffer rest = in;
    if (const int status = read_identifier(rest))
        return status;
    if (const int status = read_length(rest))
        return status;
    if (length > rest.size())
        return ASN_NO_MORE_DATA;
    in = rest;
    return 0;
}
