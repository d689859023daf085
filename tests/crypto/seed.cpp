/*
 * Replaces the C library's clock and getentropy with functions that the tests control, then
 * examines the seeds drawn through them. Both have C linkage at global scope, so calls to those
 * names reach them. They share three globals: the fixture's constructor resets the source of
 * entropy and the clock before each test, and distinctBlocks sets the count of readings to zero
 * before it draws.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <set>

#include "crypto/fixtures.h"
#include "crypto/md5.h"

namespace {

enum Entropy { REAL, ZEROS, REFUSED };

Entropy entropy = REAL;
std::function<std::clock_t()> fakeClock;
long readings = 0;

}  // namespace

extern "C" std::clock_t clock() noexcept {
    ++readings;
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // POSIX sets CLOCKS_PER_SEC to a million, so nanoseconds divided by 1000 are ticks.
    return fakeClock ? fakeClock() : now.tv_sec * CLOCKS_PER_SEC + now.tv_nsec / 1000;
}

extern "C" int getentropy(void* out, std::size_t length) {
    errno = ENOSYS;
    // Keeps getentropy's limit of 256 bytes per call, so a caller has to split longer requests.
    if (entropy == REFUSED || length > 256 || getrandom(out, length, 0) < 0)
        return -1;
    if (entropy == ZEROS)
        std::memset(out, 0, length);
    return 0;
}

namespace test {
namespace {

class Seed : public testing::Test {
protected:
    Seed() {
        entropy = REAL;
        fakeClock = nullptr;
    }

    /// How many different blocks of eight bytes a seed of `count` such blocks has, not counting zeros.
    static std::size_t distinctBlocks(unsigned int count) {
        std::vector<std::uint64_t> blocks(count);
        readings = 0;
        Crypto::generate_random_seed(reinterpret_cast<unsigned char*>(blocks.data()),
                                     count * sizeof blocks[0]);
        std::set<std::uint64_t> distinct(blocks.begin(), blocks.end());
        // Zero is what an unfilled block holds, so it must not count as seed.
        distinct.erase(0);
        return distinct.size();
    }
};

TEST_F(Seed, FillsExactlyWhatIsAskedFor) {
    EXPECT_EQ(distinctBlocks(0), 0U);
    EXPECT_EQ(readings, 0);
    EXPECT_EQ(distinctBlocks(40), 40U);

    unsigned char guarded[12] = {};
    Crypto::generate_random_seed(guarded + 1, 10);
    // The OR is zero only if neither neighbour of the ten bytes was written.
    EXPECT_EQ(guarded[0] | guarded[11], 0);
}

TEST_F(Seed, GivesUpOnAClockWithoutJitter) {
    const std::function<std::clock_t()> clocks[] = {
        [] { return -1; },            // stands still
        [] { return readings; },      // ticks faster than it is read
        [] { return readings / 5; },  // every tick takes equally long
    };
    for (const auto& useless : clocks) {
        fakeClock = useless;
        EXPECT_EQ(distinctBlocks(1000), 1000U);
        // Bounds the work: a useless clock must not be read without end.
        EXPECT_LT(readings, 100'000);
    }
}

TEST_F(Seed, JitterAloneGivesDifferentBlocks) {
    entropy = ZEROS;
    // The generator has its default seed, so the ticks, about one in eight readings, repeat from
    // run to run.
    fakeClock = [random = std::mt19937(), now = 0L]() mutable { return now += random() % 8 == 0; };
    EXPECT_EQ(distinctBlocks(20), 20U);
    EXPECT_LT(readings, 20'000);
}

TEST_F(Seed, ThrowsWithoutTheSystemsEntropy) {
    entropy = REFUSED;
    EXPECT_ERROR(distinctBlocks(1), VEXKRYException, VEXKRY_ERR_RANDOMDATAGEN_FAILED);
}

TEST(Md5, MatchesRfc1321) {
    EXPECT_EQ(hex(vex::md5(abc)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(vex::md5(Bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"))),
              "d174ab98d277d9f5a5611c2c9f419d9f");
}

}  // namespace
}  // namespace test
