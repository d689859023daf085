/*
 * Computes MD5 by running the 64 steps of its four rounds over each block. BlockHash cuts and pads
 * the message, and Engine keeps the state of four words between blocks. Words, length field and
 * result are all little-endian.
 */
#include "crypto/md5.h"

#include <cmath>
#include <utility>

#include "crypto/blockhash.h"

namespace {

using Word = std::uint32_t;
using State = std::array<Word, 4>;

constexpr unsigned int wordBits = 32;
constexpr unsigned int blockWords = 16;

// The four rounds of RFC 1321, 3.4. Each mixes in every word of the block once.
struct Round {
    Word (*mix)(Word x, Word y, Word z);
    // Step 17 reads word (1 + 17 * 5) % 16 = 6. The strides are odd, so 16 steps reach each of the
    // 16 words once.
    unsigned int firstWord, wordStride;
    std::array<unsigned int, 4> rotations;
};

constexpr Round rounds[] = {
    {[](Word x, Word y, Word z) { return (x & y) | (~x & z); }, 0, 1, {7, 12, 17, 22}},
    {[](Word x, Word y, Word z) { return (x & z) | (y & ~z); }, 1, 5, {5, 9, 14, 20}},
    {[](Word x, Word y, Word z) { return x ^ y ^ z; }, 5, 3, {4, 11, 16, 23}},
    {[](Word x, Word y, Word z) { return y ^ (x | ~z); }, 0, 7, {6, 10, 15, 21}},
};

Word stepConstant(unsigned int step) {
    // RFC 1321 counts steps from 1, hence the addition. The cast drops the fraction: step 0 gives
    // 0xd76aa478.
    return static_cast<Word>(std::ldexp(std::fabs(std::sin(step + 1)), wordBits));
}

Word wordAt(const unsigned char* block, unsigned int index) {
    Word word = 0;
    // Starts at the highest byte, so the bytes 01 02 03 04 become 0x04030201.
    for (unsigned int i = sizeof word; i-- > 0;)
        word = word << CHAR_BIT | block[index * sizeof word + i];
    return word;
}

State afterStep(const State& working, const unsigned char* block, unsigned int step) {
    const auto& [a, b, c, d] = working;
    const Round& round = rounds[step / blockWords];
    const Word input = wordAt(block, (round.firstWord + step * round.wordStride) % blockWords);
    const Word sum = a + round.mix(b, c, d) + input + stepConstant(step);
    const unsigned int count = round.rotations[step % round.rotations.size()];
    // Rotates the sum to the left. The counts lie between 4 and 23, so neither shift reaches the
    // width of the word.
    return {d, b + (sum << count | sum >> (wordBits - count)), b, c};
}

class Engine {
public:
    static constexpr unsigned int blockSize = blockWords * sizeof(Word);

    void digestDataInit() { state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}; }

    void digestDataUpdate(const unsigned char* block) {
        State working = state_;
        for (unsigned int step = 0; step < std::size(rounds) * blockWords; ++step)
            working = afterStep(working, block, step);
        for (unsigned int i = 0; i < state_.size(); ++i)
            state_[i] += working[i];
    }

    VEXBuffer digestDataFinal() const {
        VEXASNBuffer bytes(VEXASN_SECURE);
        // Lowest byte first: the word 0x67452301 is written as 01 23 45 67.
        for (const Word word : state_)
            for (unsigned int shift = 0; shift < wordBits; shift += CHAR_BIT)
                bytes.append(static_cast<unsigned char>(word >> shift));
        return {std::move(bytes)};
    }

private:
    State state_{};
};

}  // namespace

VEXBuffer vex::md5(const VEXASNCBuffer& message) {
    Engine engine;
    return digestWhole<ByteOrder::Little>(engine, message);
}
