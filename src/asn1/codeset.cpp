#include "asn1/codeset.h"

#include <vex/asn1/vexasnheader.h>
#include <vex/runtime/vexzrtglobal.h>

#include "asn1/character.h"
#include "asn1/octets.h"

#include <climits>
#include <string_view>

namespace vex {
namespace {

// The fixed-width code sets: one big-endian unit for each character.

template <unsigned long UnitSize>
std::optional<char32_t> decodeUnit(VEXASNCBuffer& text) {
    if (text.size() < UnitSize)
        return std::nullopt;
    char32_t character = 0;
    for (const unsigned char octet : text.take(UnitSize))
        character = character << CHAR_BIT | octet;
    return character;
}

/// UCS-4 holds Unicode's characters alone since ISO/IEC 10646 was aligned with it.
std::optional<char32_t> decodeUniversal(VEXASNCBuffer& text) {
    const auto character = decodeUnit<universalUnitSize>(text);
    return character && isScalarValue(*character) ? character : std::nullopt;
}

/// A pair of surrogates is one character beyond the BMP; a surrogate outside a pair is none (RFC 2781, 2.2).
std::optional<char32_t> decodeBMP(VEXASNCBuffer& text) {
    constexpr unsigned int halfBits = 10;
    constexpr char32_t firstBeyondBMP = 0x10000;
    const auto unit = decodeUnit<bmpUnitSize>(text);
    if (!unit || isScalarValue(*unit))
        return unit;
    const auto low = *unit < firstLowSurrogate ? decodeUnit<bmpUnitSize>(text) : std::nullopt;
    if (!low || *low < firstLowSurrogate || *low > lastSurrogate)
        return std::nullopt;
    return firstBeyondBMP + ((*unit - firstHighSurrogate) << halfBits | (*low - firstLowSurrogate));
}

template <unsigned long UnitSize, char32_t Last>
bool encodeUnit(char32_t character, VEXASNBuffer& out) {
    if (character > Last)
        return false;
    storeBigEndian(character, out.grow(UnitSize), UnitSize);
    return true;
}

constexpr auto decodeLatin1 = decodeUnit<1>;
constexpr auto encodeLatin1 = encodeUnit<1, lastLatin1>;

/// The types whose characters are a part of ASCII hold 7-bit octets.
std::optional<char32_t> decodeASCII(VEXASNCBuffer& text) {
    const auto character = decodeLatin1(text);
    return character && *character <= lastASCII ? character : std::nullopt;
}

bool encodeVisible(char32_t character, VEXASNBuffer& out) {
    return character >= ' ' && character <= '~' && encodeLatin1(character, out);
}

// X.680, 41.4.
bool encodePrintable(char32_t character, VEXASNBuffer& out) {
    constexpr std::u32string_view punctuation = U" '()+,-./:=?";
    const auto within = [character](char32_t first, char32_t last) {
        return character >= first && character <= last;
    };
    return (within('a', 'z') || within('A', 'Z') || within('0', '9') ||
            punctuation.find(character) != std::u32string_view::npos) &&
           encodeLatin1(character, out);
}

/// Writes the low octet even of a character that it refuses.
bool encodeLowOctet(char32_t character, VEXASNBuffer& out) {
    out.append(static_cast<unsigned char>(character));
    return character <= lastLatin1;
}

struct Codec {
    std::optional<char32_t> (*decode)(VEXASNCBuffer& text);
    bool (*encode)(char32_t character, VEXASNBuffer& out);
    /// Whether each octet below 0x80 is the ASCII character of that code, read or written.
    bool readsASCII = false;
    bool writesASCII = false;
    /// Checks whole text at once, where a check is quicker than decoding.
    bool (*isText)(const VEXASNCBuffer& text) = nullptr;
};

bool isASCII(const VEXASNCBuffer& text) {
    return asciiPrefix(text) == text.size();
}

// Certificates put all sorts of ASCII characters into PrintableStrings, so those are read as any ASCII text.
std::optional<Codec> codecOf(unsigned long codeSet, bool t61AsLatin1) {
    switch (codeSet) {
        case VEXASN_TAG_UTF8_STRING:
            return Codec{decodeUTF8, encodeUTF8, true, true, isUTF8};
        case VEXASN_TAG_PRINTABLE_STRING:
            return Codec{decodeASCII, encodePrintable, true, false, isASCII};
        case VEXASN_TAG_TELETEX_STRING:
            return t61AsLatin1 ? Codec{decodeLatin1, encodeLowOctet, true, true}
                               : Codec{decodeT61, encodeT61};
        case VEXASN_TAG_IA5_STRING:
            return Codec{decodeLatin1, encodeLatin1, true, true};
        case VEXASN_TAG_VISIBLE_STRING:
            return Codec{decodeASCII, encodeVisible, true, false, isASCII};
        case VEXASN_TAG_UNIVERSAL_STRING:
            return Codec{decodeUniversal, encodeUnit<universalUnitSize, lastCodePoint>};
        case VEXASN_TAG_BMP_STRING:
            return Codec{decodeBMP, encodeUnit<bmpUnitSize, lastBMP>};
        default:
            return std::nullopt;
    }
}

/// Whether all valid text of `from` has the same octets in `to`. A PrintableString that was read may hold any
/// ASCII character, so its text is checked on the way to VisibleString, whose text callers show as 0x20 to
/// 0x7E alone.
bool needsNoConversion(unsigned long from, unsigned long to) {
    const bool holdsASCII = to == VEXASN_TAG_IA5_STRING || to == VEXASN_TAG_UTF8_STRING;
    if (from == VEXASN_TAG_PRINTABLE_STRING && (holdsASCII || to == VEXASN_TAG_TELETEX_STRING))
        return true;
    return from == to || (from == VEXASN_TAG_VISIBLE_STRING && holdsASCII);
}

/// The conversions that leave their output as far as they got; see vexasnconverters.h.
bool keepsPartialOutput(unsigned long from, unsigned long to, bool t61AsLatin1) {
    if (from == VEXASN_TAG_UTF8_STRING)
        return to == VEXASN_TAG_IA5_STRING || to == VEXASN_TAG_BMP_STRING ||
               to == VEXASN_TAG_UNIVERSAL_STRING;
    return from == VEXASN_TAG_BMP_STRING && to == VEXASN_TAG_TELETEX_STRING && t61AsLatin1;
}

/// Whether the text is characters of its code set from end to end.
bool isWellFormed(const Codec& source, VEXASNCBuffer text) {
    if (source.isText)
        return source.isText(text);
    while (!text.empty()) {
        if (source.readsASCII) {
            text.skip(asciiPrefix(text));
            if (text.empty())
                break;
        }
        if (!source.decode(text))
            return false;
    }
    return true;
}

bool transcode(const Codec& source, const Codec& target, VEXASNCBuffer text, VEXASNBuffer& out) {
    out.reserve(text.size());
    const bool copiesASCII = source.readsASCII && target.writesASCII;
    while (!text.empty()) {
        if (copiesASCII) {
            out.append(text.take(asciiPrefix(text)));
            if (text.empty())
                break;
        }
        const auto character = source.decode(text);
        if (!character || !target.encode(*character, out))
            return false;
    }
    return true;
}

}  // namespace

bool isCodeSet(unsigned long tag) {
    return codecOf(tag, false).has_value();
}

bool isText(unsigned long codeSet, const VEXASNCBuffer& text) {
    const auto codec = codecOf(codeSet, VEXZRTGlobal::treatT61asLatin1());
    return codec && isWellFormed(*codec, text);
}

int convertText(unsigned long from, unsigned long to, const VEXASNCBuffer& text, VEXASNBuffer& out) {
    const bool t61AsLatin1 = VEXZRTGlobal::treatT61asLatin1();
    const auto source = codecOf(from, t61AsLatin1);
    const auto target = codecOf(to, t61AsLatin1);
    if (!source || !target)
        return ASN_CANT_CONVERT;
    // Octets read from outside are checked even where they need no conversion.
    if (needsNoConversion(from, to))
        return isWellFormed(*source, text) ? out.append(text) : ASN_CANT_CONVERT;

    const unsigned long start = out.size();
    if (transcode(*source, *target, text, out))
        return 0;
    if (!keepsPartialOutput(from, to, t61AsLatin1))
        out.truncate(start);
    return ASN_CANT_CONVERT;
}

}  // namespace vex
