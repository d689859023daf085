// Seed material from the operating system, mixed with the jitter of the processor clock. The jitter alone
// cannot be relied on: some clocks have none, and some tick faster than they can be read.

#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vextrace.h>
#include <vex/runtime/vexwipe.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <optional>

#include "crypto/md5.h"

namespace {

constexpr unsigned int sampleBits = 4;
constexpr unsigned int sampleClasses = 1 << sampleBits;
constexpr unsigned int poolSize = 256;
constexpr unsigned int samplesPerPool = 2 * poolSize;
constexpr unsigned int blockSize = 8;

constexpr std::uint64_t millibitsPerBlock = 96'000;
constexpr std::uint64_t initialTarget = 64;
constexpr std::uint64_t extraWhenNegligible = 32;
constexpr std::uint64_t extraOverNeed = 3;
// A clock that has not filled a block after so many readings is not asked again during the call.
constexpr unsigned int readingsPerBlock = 1 << 16;

using Histogram = std::array<std::uint32_t, sampleClasses>;

std::uint64_t log2_millibits(std::uint64_t count) {
    return count == 0 ? 0 : std::lround(1000 * std::log2(count));
}

// The Shannon entropy of all the counted samples together; 0 when they are all alike.
std::uint64_t millibitsIn(const Histogram& histogram) {
    const std::uint64_t total = log2_millibits(std::accumulate(histogram.begin(), histogram.end(), 0U));
    std::uint64_t sum = 0;
    for (const std::uint32_t count : histogram)
        sum += count * (total - log2_millibits(count));
    return sum;
}

class JitterSource {
public:
    /// XORs the next block into `out`; false when the clock did not yield enough for it.
    bool mixInto(unsigned char* out, unsigned int length);

private:
    std::optional<long> takeSample();
    void absorb(long sample);
    bool hasEnough();
    void foldPool();

    // What starts anew with each block.
    struct Block {
        std::array<unsigned char, blockSize> bytes{};
        Histogram histogram{};
        std::uint64_t samples = 0;
        unsigned int readings = 0;
        long retained = 0;
        bool countsNext = false;  ///< false after our own work has disturbed the timing
    };

    Block block_;
    std::array<unsigned char, poolSize> pool_{};
    std::uint64_t target_ = initialTarget;  ///< the number of samples at which to estimate next
};

// How often the clock can be read again before it changes, if that is at least once.
std::optional<long> JitterSource::takeSample() {
    long count = 0;
    for (std::clock_t start = std::clock(); ++block_.readings < readingsPerBlock;) {
        const std::clock_t now = std::clock();
        if (now == start)
            ++count;
        else if (count > 0)
            return count;
        start = now;
    }
    return std::nullopt;
}

void JitterSource::absorb(long sample) {
    unsigned char& cell = pool_[block_.samples % samplesPerPool / 2];
    cell = static_cast<unsigned char>(cell << sampleBits | sample % sampleClasses);

    // A difference of one is only the phase between the clock and the loop.
    if (std::abs(block_.retained - sample) != 1)
        block_.retained = sample;
    block_.histogram[block_.retained % sampleClasses] += block_.countsNext;
    block_.countsNext = true;

    if (++block_.samples % samplesPerPool == 0)
        foldPool();
}

bool JitterSource::hasEnough() {
    const std::uint64_t samples = block_.samples;
    if (samples < target_)
        return false;
    block_.countsNext = false;
    const std::uint64_t estimate = millibitsIn(block_.histogram);
    if (estimate <= samples) {
        target_ = samples + extraWhenNegligible;
        return false;
    }
    const std::uint64_t need = millibitsPerBlock * samples / estimate;
    target_ = need <= samples ? need : need + extraOverNeed;
    return need <= samples;
}

void JitterSource::foldPool() {
    const VEXBuffer digest = vex::md5({pool_.data(), poolSize});
    for (unsigned int i = 0; i < digest.getLength(); ++i)
        block_.bytes[i % blockSize] ^= digest.get()[i];
    block_.countsNext = false;
}

bool JitterSource::mixInto(unsigned char* out, unsigned int length) {
    block_ = {};
    std::optional<long> sample;
    while (!hasEnough() && (sample = takeSample()))
        absorb(*sample);
    // Folding the same pool twice would cancel out.
    if (block_.samples % samplesPerPool != 0)
        foldPool();
    for (unsigned int i = 0; i < length; ++i)
        out[i] ^= block_.bytes[i];
    return sample.has_value();
}

void fillFromSystem(unsigned char* out, std::size_t length) {
    constexpr std::size_t mostPerCall = 256;
    for (std::size_t done = 0; done < length; done += mostPerCall)
        if (getentropy(out + done, std::min(mostPerCall, length - done)) != 0)
            throw VEXKRYException(VEX_HERE, VEXKRY_ERR_RANDOMDATAGEN_FAILED, "getentropy", errno);
}

}  // namespace

void VEXKRYUtility::generate_random_seed(unsigned char* out, unsigned int length) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "generate_random_seed");
    fillFromSystem(out, length);
    JitterSource jitter;
    const vex::WipeGuard wipe(jitter);
    for (unsigned int rest = length; rest > 0;) {
        const unsigned int count = std::min(rest, blockSize);
        rest -= count;
        if (!jitter.mixInto(out + rest, count))
            return;
    }
}
