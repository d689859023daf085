#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <string>

namespace vex {

/// Two lower-case digits for each byte. Unlike VEXUtility::binaryToHexString, it leaves no trace record.
inline std::string hexOf(const VEXASNCBuffer& bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const unsigned char byte : bytes)
        text += {digits[byte >> 4], digits[byte & 0xF]};
    return text;
}

}  // namespace vex
