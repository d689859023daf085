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

/// The octets that may follow a lead: continuations, narrowed after E0, ED, F0 and F4 so that no form is
/// overlong, a surrogate or past U+10FFFF (RFC 3629, 4).
struct Sequence {
    unsigned int continuations;
    unsigned char lowSecond;
    unsigned char highSecond;
};

std::optional<Sequence> sequenceAfter(unsigned char lead) {
    using Octet = unsigned char;
    constexpr Octet low = 0x80;
    constexpr Octet high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return Sequence{1, low, high};
    if (lead >= 0xE0 && lead <= 0xEF)
        return Sequence{2, lead == 0xE0 ? Octet{0xA0} : low, lead == 0xED ? Octet{0x9F} : high};
    if (lead >= 0xF0 && lead <= 0xF4)
        return Sequence{3, lead == 0xF0 ? Octet{0x90} : low, lead == 0xF4 ? Octet{0x8F} : high};
    return std::nullopt;
}

bool isContinuation(unsigned char octet) {
    return (octet & ~continuationValue) == continuationMark;
}

}  // namespace

bool isUTF8(const VEXASNCBuffer& text) {
    const unsigned char* at = text.begin() + asciiPrefix(text);
    const unsigned char* const end = text.end();
    while (at != end) {
        if (*at <= lastASCII) {
            ++at;
            continue;
        }
        const auto sequence = sequenceAfter(*at);
        if (!sequence || static_cast<unsigned long>(end - at) <= sequence->continuations ||
            at[1] < sequence->lowSecond || at[1] > sequence->highSecond)
            return false;
        for (unsigned int index = 2; index <= sequence->continuations; ++index) {
            if (!isContinuation(at[index]))
                return false;
        }
        at += sequence->continuations + 1;
    }
    return true;
}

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
