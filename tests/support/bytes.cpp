/*
 * Converts octets to and from hex and text, with the VEXBuffer overloads passing their view to the
 * VEXASNCBuffer ones.
 */
#include "support/bytes.h"

#include <vex/runtime/vexutility.h>

#include <algorithm>
#include <iterator>

namespace test {

std::string hex(const VEXASNCBuffer& bytes) {
    return VEXUtility::binaryToHexString(bytes).c_str();
}

std::string hex(const VEXBuffer& bytes) {
    return hex(bytes.get());
}

VEXBuffer unhex(std::string_view digits) {
    std::string packed;
    // Spaces go before the conversion, so "30 0a" is read as 300a.
    std::remove_copy(digits.begin(), digits.end(), std::back_inserter(packed), ' ');
    return VEXUtility::hexStringToBinary(VEXString(packed));
}

VEXBuffer bytes(std::string_view text) {
    return VEXASNCBuffer(text);
}

std::string text(const VEXASNCBuffer& bytes) {
    return std::string(bytes.chars());
}

std::string text(const VEXBuffer& bytes) {
    return text(bytes.get());
}

}  // namespace test
