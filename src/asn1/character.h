#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <cstdint>
#include <cstring>
#include <optional>

// One character at a time, for the code sets in which characters differ in length.
//
// A decoder consumes one character of `text`, which is not empty, and gives nothing for malformed octets.
// An encoder appends one, or returns false and appends nothing when the code set lacks it.
namespace vex {

/// The highest code points of ISO 8859-1, ASCII, the BMP and Unicode.
constexpr char32_t lastLatin1 = 0xFF;
constexpr char32_t lastASCII = 0x7F;
constexpr char32_t lastBMP = 0xFFFF;
constexpr char32_t lastCodePoint = 0x10FFFF;

/// The code points that UTF-16 spends on surrogate pairs (RFC 2781, 2.1).
constexpr char32_t firstHighSurrogate = 0xD800;
constexpr char32_t firstLowSurrogate = 0xDC00;
constexpr char32_t lastSurrogate = 0xDFFF;

/// Whether a code point is a character that UTF-8 and UTF-16 can carry: a Unicode scalar value (RFC 3629, 3).
/// Every decoder gives only these, so that text which converts at all converts to every Unicode code set.
constexpr bool isScalarValue(char32_t character) {
    return character <= lastCodePoint && (character < firstHighSurrogate || character > lastSurrogate);
}

/// The number of octets below 0x80 at the start of the text. Most text is ASCII, and in the code sets that
/// hold it as it is, this spares a call for each character.
inline unsigned long asciiPrefix(const VEXASNCBuffer& text) {
    constexpr std::uint64_t highBits = 0x8080808080808080;
    const unsigned char* const start = text.begin();
    const unsigned char* at = start;
    for (std::uint64_t word = 0; text.end() - at >= static_cast<long>(sizeof word); at += sizeof word) {
        std::memcpy(&word, at, sizeof word);
        if ((word & highBits) != 0)
            break;
    }
    while (at != text.end() && *at <= lastASCII)
        ++at;
    return static_cast<unsigned long>(at - start);
}

/// Whether the whole text is UTF-8 as decodeUTF8 reads it, checked without a call for each character.
bool isUTF8(const VEXASNCBuffer& text);
std::optional<char32_t> decodeUTF8(VEXASNCBuffer& text);
bool encodeUTF8(char32_t character, VEXASNBuffer& out);

std::optional<char32_t> decodeT61(VEXASNCBuffer& text);
bool encodeT61(char32_t character, VEXASNBuffer& out);

}  // namespace vex
