// UTF-8 over the whole of UCS-4 (RFC 2279, 2), so that every UniversalString has a UTF-8 form.

#include "asn1/character.h"

#include <iterator>

namespace vex {
namespace {

struct Form {
    unsigned char firstLead;
    unsigned char lastLead;
    char32_t last;  ///< the highest code point that it can hold
};

/// Indexed by the number of continuation octets.
constexpr Form forms[] = {{0x00, 0x7F, 0x7F},     {0xC0, 0xDF, 0x7FF},     {0xE0, 0xEF, 0xFFFF},
                          {0xF0, 0xF7, 0x1FFFFF}, {0xF8, 0xFB, 0x3FFFFFF}, {0xFC, 0xFD, lastCodePoint}};

constexpr unsigned int continuationBits = 6;
constexpr unsigned int continuationValue = 0x3F;
constexpr unsigned int continuationMark = 0x80;

/// `character` must have a form.
unsigned int continuationsFor(char32_t character) {
    unsigned int count = 0;
    while (character > forms[count].last)
        ++count;
    return count;
}

std::optional<char32_t> completeSequence(char32_t character, unsigned int count, VEXASNCBuffer& text) {
    // Past its end the text reads as 0, which is no continuation octet.
    for (unsigned int index = 0; index < count; ++index) {
        if ((text[index] & ~continuationValue) != continuationMark)
            return std::nullopt;
        character = character << continuationBits | (text[index] & continuationValue);
    }
    text.skip(count);
    // A second spelling of a character would let different names compare alike (RFC 3629, 10).
    return count == continuationsFor(character) ? std::optional(character) : std::nullopt;
}

}  // namespace

std::optional<char32_t> decodeUTF8(VEXASNCBuffer& text) {
    const unsigned char lead = text.take(1)[0];
    for (unsigned int count = 0; count < std::size(forms); ++count) {
        if (lead >= forms[count].firstLead && lead <= forms[count].lastLead)
            return completeSequence(lead - forms[count].firstLead, count, text);
    }
    return std::nullopt;
}

bool encodeUTF8(char32_t character, VEXASNBuffer& out) {
    if (character > lastCodePoint)
        return false;
    const unsigned int count = continuationsFor(character);
    unsigned char* octets = out.grow(count + 1);
    for (unsigned int index = count; index > 0; --index, character >>= continuationBits)
        octets[index] = static_cast<unsigned char>(continuationMark | (character & continuationValue));
    octets[0] = static_cast<unsigned char>(forms[count].firstLead | character);
    return true;
}

}  // namespace vex
