#pragma once

// The digest engines of the built-in SHA-2 provider (FIPS 180-4).

#include <vex/runtime/vexbuffer.h>

#include <array>
#include <cstdint>

class VEXRedezodsKRYUtility {
public:
    struct Algorithm {
        /// What an algorithm object of the built-in provider computes.
        enum ID : int {
            SHA256 = 0,
            SHA384 = 1,
            SHA512 = 2,
            SHA224 = 3,
            SHA256WithRSA = 4,
            SHA384WithRSA = 5,
            SHA512WithRSA = 6,
            SHA224WithRSA = 7,
        };
    };
};

/// A word of SHA-512. Sums are modulo 2^64, and counts run from 1 to 63.
class vexint64 {
public:
    constexpr vexint64() = default;
    constexpr explicit vexint64(std::uint64_t value) : value_(value) {}
    constexpr explicit operator std::uint64_t() const { return value_; }

    constexpr vexint64& operator+=(vexint64 other) { return *this = *this + other; }
    constexpr vexint64 operator+(vexint64 other) const { return vexint64(value_ + other.value_); }
    constexpr vexint64 operator&(vexint64 other) const { return vexint64(value_ & other.value_); }
    constexpr vexint64 operator^(vexint64 other) const { return vexint64(value_ ^ other.value_); }
    constexpr vexint64 operator~() const { return vexint64(~value_); }
    constexpr vexint64 operator>>(unsigned int count) const { return vexint64(value_ >> count); }
    constexpr vexint64 rotateRight(unsigned int count) const {
        return vexint64(value_ >> count | value_ << (64 - count));
    }

private:
    std::uint64_t value_ = 0;
};

/// SHA-256 and SHA-224.
class vexRedezodsKRYUtilitySHA256 {
public:
    static constexpr unsigned int blockSize = 64;

    /// True for SHA-256, false for SHA-224.
    explicit vexRedezodsKRYUtilitySHA256(bool fullLength);
    virtual ~vexRedezodsKRYUtilitySHA256() = default;

    /// The digest of a whole message.
    VEXBuffer digestData(const VEXASNCBuffer& data);

    /// The steps, for a caller that pads the message itself: Update takes exactly one block, and Final only
    /// writes out the state.
    void digestDataInit();
    void digestDataUpdate(const unsigned char* block);
    VEXBuffer digestDataFinal() const;

private:
    bool fullLength_;
    std::array<std::uint32_t, 8> state_{};
};

/// SHA-512 and SHA-384, with the same members.
class vexRedezodsKRYUtilitySHA512 {
public:
    static constexpr unsigned int blockSize = 128;

    /// True for SHA-512, false for SHA-384.
    explicit vexRedezodsKRYUtilitySHA512(bool fullLength);
    virtual ~vexRedezodsKRYUtilitySHA512() = default;

    VEXBuffer digestData(const VEXASNCBuffer& data);

    void digestDataInit();
    void digestDataUpdate(const unsigned char* block);
    VEXBuffer digestDataFinal() const;

private:
    bool fullLength_;
    std::array<vexint64, 8> state_{};
};
