#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <string>

namespace vex {

/// Two lower-case digits for each byte, or upper-case ones where a standard asks for them.
/// Unlike VEXUtility::binaryToHexString, it leaves no trace record.
inline std::string hexOf(const VEXASNCBuffer& bytes, bool upperCase = false) {
    const char* const digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes)
        text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

/// Text to show: each octet that is not printable ASCII becomes a backslash and two lower-case digits.
/// Control characters too: a NUL would let `bank\0.evil` pass for `bank`, and a line end forge a log entry.
/// DEL is a control character as well (ISO 646), though it sits above the printable range. Text whose
/// backslashes are not escaped already, as those of a printed name are, has them doubled as a name does, so
/// that no text reads as the escape of another.
inline std::string withHexPairs(const VEXASNCBuffer& text, bool doubleBackslashes = false) {
    constexpr unsigned char del = 0x7F;
    std::string escaped;
    escaped.reserve(text.size());
    for (const unsigned char& octet : text) {
        if (octet == '\\' && doubleBackslashes)
            escaped += "\\\\";
        else if (octet >= ' ' && octet < del)
            escaped += static_cast<char>(octet);
        else
            escaped += '\\' + hexOf({&octet, 1});
    }
    return escaped;
}

}  // namespace vex
