/*
 * Feeds a message that arrives in pieces to a digest engine one block at a time, and pads its end.
 * Whole blocks go straight from the input, while a remainder waits in pending_ for more data. The
 * count of all bytes in length_ also tells how full pending_ is. Results come from a padded copy.
 */
#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexsystem.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace vex {

enum class ByteOrder { Big, Little };

/// Cuts a message into blocks for a digest engine, and pads it as SHA-2 and MD5 do (FIPS 180-4, 5.1).
template <class Engine, ByteOrder Order = ByteOrder::Big>
class BlockHash {
public:
    explicit BlockHash(const Engine& engine) : engine_(engine) { restart(); }
    BlockHash(const BlockHash&) = default;
    BlockHash& operator=(const BlockHash&) = delete;
    // Clears the message bytes still held, in the copies made by finished as well.
    ~BlockHash() { vex_memset(pending_.data(), 0, blockSize, nullptr); }

    void restart() {
        engine_.digestDataInit();
        length_ = 0;
    }

    void update(VEXASNCBuffer data) {
        if (pendingSize() != 0)
            gather(data.take(blockSize - pendingSize()));
        for (; data.size() >= blockSize; length_ += blockSize)
            engine_.digestDataUpdate(data.take(blockSize).data());
        if (!data.empty())
            gather(data);
    }

    /// The engine as the padded message so far leaves it. The message may go on.
    Engine finished() const {
        BlockHash padded = *this;
        padded.pad();
        return padded.engine_;
    }

private:
    static constexpr unsigned int blockSize = Engine::blockSize;
    static constexpr unsigned int lengthFieldSize = blockSize / 8;

    unsigned int pendingSize() const { return length_ % blockSize; }

    /// `bytes` must fit into the pending block.
    void gather(const VEXASNCBuffer& bytes) {
        std::copy(bytes.begin(), bytes.end(), pending_.begin() + pendingSize());
        length_ += bytes.size();
        // After the addition, a remainder of 0 means the block is full. Calls with no bytes and
        // nothing pending must be avoided, as they would digest old contents; update makes none.
        if (pendingSize() == 0)
            engine_.digestDataUpdate(pending_.data());
    }

    void pad() {
        constexpr unsigned char oneBit = 0x80;
        std::array<unsigned char, 2 * blockSize> padding{oneBit};
        // With blocks of 64 bytes, 55 pending leave room for the 0x80 and the 8 length bytes, so 9
        // are added. With 56 there is no room, and 72 are added.
        const unsigned int blocks = pendingSize() + lengthFieldSize < blockSize ? 1 : 2;
        const unsigned int size = blocks * blockSize - pendingSize();
        // Taken before update, which counts the padding into length_.
        const std::uint64_t bits = length_ * CHAR_BIT;
        for (unsigned int i = 0; i < sizeof bits; ++i)
            padding[Order == ByteOrder::Big ? size - 1 - i : size - lengthFieldSize + i] =
                bits >> i * CHAR_BIT;
        update({padding.data(), size});
    }

    Engine engine_;
    std::array<unsigned char, blockSize> pending_{};
    std::uint64_t length_ = 0;
};

template <ByteOrder Order = ByteOrder::Big, class Engine>
VEXBuffer digestWhole(Engine& engine, const VEXASNCBuffer& message) {
    // The constructor restarts its own copy, so earlier state in the caller's engine has no
    // effect.
    BlockHash<Engine, Order> hash(engine);
    hash.update(message);
    engine = hash.finished();
    return engine.digestDataFinal();
}

}  // namespace vex
