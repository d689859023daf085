// SHA-2 (FIPS 180-4). The two families differ in their word, their rotations and their number of rounds.

#include <vex/crypto/vexredezodskryutility.h>
#include <vex/runtime/vextrace.h>

#include <climits>
#include <utility>

#include "crypto/blockhash.h"

namespace {

using Constants = std::array<std::uint64_t, 8>;

// Sections 4.2 and 5.3. The constants of SHA-256 are the high halves of those of SHA-512, and the initial
// values of SHA-224 are the low halves of those of SHA-384.
constexpr std::uint64_t roundConstants[] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};
constexpr Constants initialSHA512 = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                     0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                     0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
constexpr Constants initialSHA384 = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                     0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                     0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};

constexpr unsigned int halfBits = 32;

// The counts of one of the four sigma functions (4.1.2, 4.1.3).
struct Counts {
    unsigned int first, second, third;
};

struct Family256 {
    using Word = std::uint32_t;
    static constexpr unsigned int rounds = 64;
    static constexpr Counts bigSigma0{2, 13, 22}, bigSigma1{6, 11, 25}, smallSigma0{7, 18, 3},
        smallSigma1{17, 19, 10};

    static Word constant(unsigned int round) { return roundConstants[round] >> halfBits; }
    static Word rotate(Word word, unsigned int count) { return word >> count | word << (halfBits - count); }
};

struct Family512 {
    using Word = vexint64;
    static constexpr unsigned int rounds = 80;
    static constexpr Counts bigSigma0{28, 34, 39}, bigSigma1{14, 18, 41}, smallSigma0{1, 8, 7},
        smallSigma1{19, 61, 6};

    static Word constant(unsigned int round) { return Word(roundConstants[round]); }
    static Word rotate(Word word, unsigned int count) { return word.rotateRight(count); }
};

template <class Family>
struct Compression : Family {
    using Word = typename Family::Word;
    using State = std::array<Word, 8>;
    using Family::rotate;

    // Only the last sixteen words of the message schedule are ever needed.
    static constexpr unsigned int window = 16;
    using Schedule = std::array<Word, window>;

    static Word bigSigma(Word x, Counts by) {
        return rotate(x, by.first) ^ rotate(x, by.second) ^ rotate(x, by.third);
    }
    static Word smallSigma(Word x, Counts by) {
        return rotate(x, by.first) ^ rotate(x, by.second) ^ (x >> by.third);
    }

    static Word bigEndian(const unsigned char* bytes) {
        std::uint64_t value = 0;
#pragma GCC unroll 8
        for (unsigned int i = 0; i < sizeof(Word); ++i)
            value = value << CHAR_BIT | bytes[i];
        return static_cast<Word>(value);
    }

    static Word scheduled(const Schedule& w, unsigned int t) {
        return smallSigma(w[(t - 2) % window], Family::smallSigma1) + w[(t - 7) % window] +
               smallSigma(w[(t - 15) % window], Family::smallSigma0) + w[t % window];
    }

    static State afterRound(const State& working, Word input) {
        const auto& [a, b, c, d, e, f, g, h] = working;
        const Word t1 = h + input + (g ^ (e & (f ^ g))) + bigSigma(e, Family::bigSigma1);
        const Word t2 = bigSigma(a, Family::bigSigma0) + (b ^ ((a ^ b) & (b ^ c)));
        return {t1 + t2, a, b, c, d + t1, e, f, g};
    }

    // 6.2.2 and 6.4.2. Unrolled, the working variables stay in registers instead of moving along.
    [[gnu::flatten]] static void apply(State& state, const unsigned char* block) {
        Schedule w;
        State working = state;
#pragma GCC unroll 80
        for (unsigned int t = 0; t < Family::rounds; ++t) {
            w[t % window] = t < window ? bigEndian(block + t * sizeof(Word)) : scheduled(w, t);
            working = afterRound(working, Family::constant(t) + w[t % window]);
        }
        for (unsigned int i = 0; i < state.size(); ++i)
            state[i] += working[i];
    }
};

template <class Word>
VEXBuffer leadingBits(const std::array<Word, 8>& state, unsigned int bits) {
    VEXASNBuffer bytes;
    for (const Word word : state)
        for (unsigned int i = sizeof word; i-- > 0;)
            bytes.append(static_cast<unsigned char>(static_cast<std::uint64_t>(word) >> i * CHAR_BIT));
    bytes.truncate(bits / CHAR_BIT);
    return {std::move(bytes)};
}

}  // namespace

vexRedezodsKRYUtilitySHA256::vexRedezodsKRYUtilitySHA256(bool fullLength) : fullLength_(fullLength) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "vexRedezodsKRYUtilitySHA256::ctor");
}

VEXBuffer vexRedezodsKRYUtilitySHA256::digestData(const VEXASNCBuffer& data) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "vexRedezodsKRYUtilitySHA256::digestData");
    return vex::digestWhole(*this, data);
}

void vexRedezodsKRYUtilitySHA256::digestDataInit() {
    for (unsigned int i = 0; i < state_.size(); ++i)
        state_[i] = static_cast<std::uint32_t>(fullLength_ ? initialSHA512[i] >> halfBits : initialSHA384[i]);
}

void vexRedezodsKRYUtilitySHA256::digestDataUpdate(const unsigned char* block) {
    Compression<Family256>::apply(state_, block);
}

VEXBuffer vexRedezodsKRYUtilitySHA256::digestDataFinal() const {
    return leadingBits(state_, fullLength_ ? 256 : 224);
}

vexRedezodsKRYUtilitySHA512::vexRedezodsKRYUtilitySHA512(bool fullLength) : fullLength_(fullLength) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "vexRedezodsKRYUtilitySHA512::ctor");
}

VEXBuffer vexRedezodsKRYUtilitySHA512::digestData(const VEXASNCBuffer& data) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "vexRedezodsKRYUtilitySHA512::digestData");
    return vex::digestWhole(*this, data);
}

void vexRedezodsKRYUtilitySHA512::digestDataInit() {
    for (unsigned int i = 0; i < state_.size(); ++i)
        state_[i] = vexint64(fullLength_ ? initialSHA512[i] : initialSHA384[i]);
}

void vexRedezodsKRYUtilitySHA512::digestDataUpdate(const unsigned char* block) {
    Compression<Family512>::apply(state_, block);
}

VEXBuffer vexRedezodsKRYUtilitySHA512::digestDataFinal() const {
    return leadingBits(state_, fullLength_ ? 512 : 384);
}
