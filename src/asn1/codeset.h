#pragma once

#include <vex/runtime/vexasnbuffer.h>

// The code sets of the character strings. Each is named by the universal tag of its string type.
namespace vex {

/// Appends `text`, which is in the code set `from` and lies outside `out`, in the code set `to`. Text that
/// needs no conversion is checked and copied. Gives 0, or ASN_CANT_CONVERT for text that is no well-formed
/// text of `from` (UTF-8 of RFC 3629, UTF-16 in a BMPString, Unicode scalar values in a UniversalString,
/// 7-bit octets in a PrintableString or VisibleString), for a character that `to` lacks and for a tag that is
/// no code set; vexasnconverters.h tells what `out` holds then.
int convertText(unsigned long from, unsigned long to, const VEXASNCBuffer& text, VEXASNBuffer& out);

bool isCodeSet(unsigned long tag);

/// Whether `text` is well-formed text of the code set `codeSet`, as convertText checks it.
bool isText(unsigned long codeSet, const VEXASNCBuffer& text);

/// The octets in one unit of BMPString and of UniversalString. The other code sets have units of one.
constexpr unsigned long bmpUnitSize = 2;
constexpr unsigned long universalUnitSize = 4;

/// The platform's characters are those of ASCII, so they have the same codes in IA5, and those are all that
/// the two have in common.
constexpr bool isNative(unsigned char character) {
    return character <= 0x7F;
}

/// The IA5 code of a native character, or 0xFF when it has none.
constexpr unsigned char nativeToIA5(char character) {
    const auto code = static_cast<unsigned char>(character);
    return isNative(code) ? code : 0xFF;
}

}  // namespace vex
