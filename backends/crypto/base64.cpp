// Base64 (RFC 4648, 4). Results are sensitive, because private keys travel this way.

#include <algorithm>
#include <string_view>

#include "algorithms.h"
#include "common/staged.h"
#include "step.h"

namespace zel {
namespace {

constexpr unsigned long groupBytes = 3;
constexpr unsigned long groupCharacters = 4;

class Encoder : public staged::Gathering {
public:
    VEXBuffer finish() const {
        const Bytes& data = gathered();
        // Rounds up to whole groups: 0 bytes give 0 characters, 1 to 3 give 4, and 4 give (4 + 2)
        // / 3 * 4 = 8.
        const unsigned long size = (data.size() + groupBytes - 1) / groupBytes * groupCharacters;
        VEXASNBuffer text(VEXASN_SECURE);
        // EVP_EncodeBlock ends its text with a null character, which needs room here and is cut
        // off again below.
        EVP_EncodeBlock(text.grow(size + sizeof '\0'), data.data(), static_cast<int>(data.size()));
        text.truncate(size);
        return {std::move(text)};
    }
};

/// Takes whole groups, with blanks and line breaks anywhere.
class Decoder {
public:
    void start() { text_.clear(); }

    // Blanks are dropped as chunks arrive, so a group may be split between two chunks or by a line
    // break.
    void update(const Bytes& chunk) {
        constexpr std::string_view blanks = " \t\r\n";
        for (const char character : chunk.chars())
            if (blanks.find(character) == std::string_view::npos)
                text_.append(static_cast<unsigned char>(character));
    }

    VEXBuffer finish() const {
        const Step step(VEXKRY_ERR_DECODE_FAILED);
        const unsigned long size = text_.size() / groupCharacters * groupBytes;
        const std::string_view text = text_.chars();
        // Everything from the first "=" on, or nothing when there is none. For "TQ==" that is
        // "==", so 3 - 2 = 1 byte remains; for "TW=E" it is "=E", which is refused.
        const std::string_view padding = text.substr(std::min(text.find('='), text.size()));
        VEXASNBuffer data(VEXASN_SECURE);
        // libcrypto reads "=" as zero bits wherever it stands, and drops some stray characters at the end.
        if (text.size() % groupCharacters != 0 || !(padding.empty() || padding == "=" || padding == "==") ||
            EVP_DecodeBlock(data.grow(size), dataOf(text_), static_cast<int>(text.size())) !=
                static_cast<int>(size))
            step.fail("not Base64");
        data.truncate(size - padding.size());
        return {std::move(data)};
    }

private:
    VEXASNBuffer text_{VEXASN_SECURE};
};

}  // namespace

VEXKRYEncodeAlgorithm* makeBase64Encoder() {
    return new staged::Encode<Encoder>;
}

VEXKRYDecodeAlgorithm* makeBase64Decoder() {
    return new staged::Decode<Decoder>;
}

}  // namespace zel
