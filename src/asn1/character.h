#pragma once

#include <vex/runtime/vexasnbuffer.h>

#include <optional>

// One character at a time, for the code sets in which characters differ in length.
//
// A decoder consumes one character of `text`, which is not empty, and gives nothing for malformed octets.
// An encoder appends one, or returns false and appends nothing when the code set lacks it.
namespace vex {

/// The highest code points of ISO 8859-1, UCS-2 and UCS-4.
constexpr char32_t lastLatin1 = 0xFF;
constexpr char32_t lastBMP = 0xFFFF;
constexpr char32_t lastCodePoint = 0x7FFFFFFF;

std::optional<char32_t> decodeUTF8(VEXASNCBuffer& text);
bool encodeUTF8(char32_t character, VEXASNBuffer& out);

std::optional<char32_t> decodeT61(VEXASNCBuffer& text);
bool encodeT61(char32_t character, VEXASNBuffer& out);

}  // namespace vex
