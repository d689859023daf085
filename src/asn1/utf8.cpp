// UTF-8 as RFC 3629 defines it: one to four octets for each Unicode scalar value, and nothing else.

#include "asn1/character.h"

#include <iterator>

namespace vex {
namespace {

struct Form {
    unsigned char firstLead;
    unsigned char lastLead;
    char32_t last;  ///< the highest code point that it can hold
};

/// Indexed by the number of continuation octets. F5 to FF lead nothing (RFC 3629, 3).
constexpr Form forms[] = {
    {0x00, 0x7F, 0x7F}, {0xC0, 0xDF, 0x7FF}, {0xE0, 0xEF, 0xFFFF}, {0xF0, 0xF4, lastCodePoint}};

constexpr unsigned int continuationBits = 6;
constexpr unsigned int continuationValue = 0x3F;
constexpr unsigned int continuationMark = 0x80;

/// `character` must have a form: it is a scalar value.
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
    // A second spelling of a character would let different names compare alike, and a lenient reader take
    // an overlong form for a slash (RFC 3629, 10).
    // Beyond U+10FFFF no form is long enough, so that test comes first.
    return isScalarValue(character) && count == continuationsFor(character) ? std::optional(character)
                                                                            : std::nullopt;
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
    if (!isScalarValue(character))
        return false;
    const unsigned int count = continuationsFor(character);
    unsigned char* octets = out.grow(count + 1);
    for (unsigned int index = count; index > 0; --index, character >>= continuationBits)
        octets[index] = static_cast<unsigned char>(continuationMark | (character & continuationValue));
    octets[0] = static_cast<unsigned char>(forms[count].firstLead | character);
    return true;
}

}  // namespace vex
