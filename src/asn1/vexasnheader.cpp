#include <vex/asn1/vexasnheader.h>

#include "asn1/octets.h"

#include <cstdint>
#include <cstring>

int VEXASNHeader::read_high_tag(VEXASNCBuffer& in) {
    tag = 0;
    for (unsigned long next = 1; next < in.size(); ++next) {
        tag = tag << vex::base128Bits | (in[next] & vex::base128Digit);
        if (tag > UINT32_MAX)
            return ASN_VALUE_OVERFLOW;
        if ((in[next] & vex::topBit) == 0) {
            in.skip(next + 1);
            return 0;
        }
    }
    return ASN_NO_MORE_DATA;
}

int VEXASNHeader::read_long_length(VEXASNCBuffer& in) {
    const unsigned long count = in[0] - longLengthForm;
    if (count >= in.size())
        return ASN_NO_MORE_DATA;
    indefinite = false;
    length = 0;
    for (unsigned long next = 1; next <= count; ++next) {
        length = length << CHAR_BIT | in[next];
        if (length > UINT32_MAX)
            return ASN_INVALID_LENGTH;
    }
    in.skip(count + 1);
    return 0;
}

void VEXASNHeader::write_identifier(VEXASNBuffer& out) const {
    const bool knownClass = tagClass >= VEXASN_UNIVERSAL && tagClass <= VEXASN_PRIVATE;
    const unsigned int form = (knownClass ? tagClass << classShift : 0) | (constructed ? constructedBit : 0);
    out.append(static_cast<unsigned char>(form | (tag < highTagForm ? tag : highTagForm)));
    if (tag >= highTagForm)
        vex::appendBase128(tag, out);
}

void VEXASNHeader::write_length(VEXASNBuffer& out, unsigned long length) {
    const unsigned long octets = length_octets(length);
    store_length(length, out.grow(octets), octets);
}

void VEXASNHeader::store_length(unsigned long length, unsigned char* octets, unsigned long count) {
    if (count == 1) {
        octets[0] = static_cast<unsigned char>(length);
        return;
    }
    octets[0] = static_cast<unsigned char>(longLengthForm | (count - 1));
    vex::storeBigEndian(length, octets + 1, count - 1);
}

void VEXASNHeader::insert_length(VEXASNBuffer& out, unsigned long position) {
    place_length(out, position, 1);
}

void VEXASNHeader::place_length(VEXASNBuffer& out, unsigned long position, unsigned long expected) {
    const unsigned long length = out.size() - position - expected;
    const unsigned long octets = length_octets(length);
    // The content moves up or down by the difference, and the buffer ends where it then ends.
    const unsigned long added = octets > expected ? octets - expected : 0;
    unsigned char* const end = out.grow(added) + added;
    unsigned char* const header = end - (out.size() - position);
    if (octets != expected) {
        std::memmove(header + octets, header + expected, length);
        out.truncate(position + octets + length);
    }
    store_length(length, header, octets);
}
