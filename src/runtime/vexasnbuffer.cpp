/*
 * Implements a bounds-checked view of bytes and the growing buffer built on it, which owns its
 * block. Appends go through `makeRoomFor` and `extend`, which may move the block, so pointers into
 * it do not outlast them. A secure buffer wipes a block before giving it up, and growth,
 * assignment and release all keep to that.
 */
#include <vex/runtime/vexasnbuffer.h>
#include <vex/runtime/vexexception.h>
#include <vex/runtime/vexsystem.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace {

// Beyond this capacity appends double the block, so that building a large encoding stays linear.
constexpr unsigned long doublingThreshold = 4096;

// As numbers, because the pointers may belong to different objects. What lies before `start` comes out huge.
std::uintptr_t offsetFrom(const unsigned char* start, const unsigned char* bytes) {
    return reinterpret_cast<std::uintptr_t>(bytes) - reinterpret_cast<std::uintptr_t>(start);
}

}  // namespace

void VEXASNCBuffer::refuseLength(const char* file, int line) {
    throw VEXASNException(file, line, ASN_NO_MEMORY, "Length < 0");
}

void VEXASNCBuffer::set(const unsigned char* bytes, unsigned long length) {
    *this = VEXASNCBuffer(bytes, length);
}

void VEXASNCBuffer::reset() {
    // Back to the start but no further than the end: in a buffer that owns its block, the capacity beyond
    // what was written holds whatever the heap left there.
    remaining_ = static_cast<unsigned int>(end() - base_);
    // Must follow the line above, which still needs the old position. With 4 of 10 bytes consumed,
    // `remaining_` has just gone from 6 back to 10.
    cursor_ = base_;
}

void VEXASNCBuffer::isValid(const unsigned char* bytes, unsigned long count) const {
    // The test of `count` comes before the subtraction, which could otherwise wrap. With 10 bytes
    // remaining and a count of 4, offsets 0 to 6 pass. A count of 0 passes with any pointer.
    if (count != 0 && (!cursor_ || count > remaining_ || offsetFrom(cursor_, bytes) > remaining_ - count))
        throw VEXASNException(VEX_HERE, ASN_NO_MEMORY, "isValid() failed bounds check");
}

bool VEXASNCBuffer::isSameSecret(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
    // Differences are gathered without an early exit, so the time taken does not tell where the
    // first one lies.
    unsigned long difference = a.size() ^ b.size();
    for (unsigned long index = 0; index < a.size(); ++index)
        difference |= static_cast<unsigned long>(a[index] ^ b[index]);
    return difference == 0;
}

VEXASNBuffer::VEXASNBuffer(unsigned long capacity, VEXASNSecurityType security) : security_(security) {
    extend(capacity);
}

// The delegated constructor completes the object, so the destructor runs even if `append` throws.
VEXASNBuffer::VEXASNBuffer(const VEXASNBuffer& other) : VEXASNBuffer(other.security_) {
    append(other);
}

VEXASNBuffer::VEXASNBuffer(VEXASNBuffer&& other) noexcept : security_(other.security_) {
    swapBlock(other);
}

VEXASNBuffer& VEXASNBuffer::operator=(VEXASNBuffer other) noexcept {
    // The old block leaves in `other`, so both sides take the mark if either has it. A secure
    // buffer thus stays secure whatever it is assigned.
    if (isSecure() || other.isSecure())
        security_ = other.security_ = VEXASN_SECURE;
    swapBlock(other);
    return *this;
}

int VEXASNBuffer::clear() {
    cursor_ = storage_;
    remaining_ = 0;
    // The whole capacity is wiped, since bytes from earlier, longer content may lie past the
    // present end.
    if (isSecure())
        vex_memset(storage_, 0, capacity_, nullptr);
    return 0;
}

void VEXASNBuffer::detach() {
    // The block is neither wiped nor freed here: that passes to whoever holds its pointer.
    storage_ = nullptr;
    capacity_ = 0;
    VEXASNCBuffer::set(nullptr, 0);
}

// Adds `count` to the capacity, not to the content. The sum goes up to the next multiple of
// `blockStep`, a whole step further if it is one already, but never past `maxLength`.
int VEXASNBuffer::extend(unsigned long count) {
    const unsigned long needed =
        checked(static_cast<unsigned long>(capacity_) + checked(count, VEX_HERE), VEX_HERE);
    const auto capacity =
        static_cast<unsigned int>(std::min((needed / blockStep + 1) * blockStep, maxLength));
    const unsigned long offset = consumed();

    // realloc would leave a secret behind in the block that it gives up.
    const bool copies = isSecure() || !storage_;
    void* block = copies ? vex_malloc(capacity, nullptr) : vex_realloc(storage_, capacity, nullptr);
    if (copies && storage_) {
        std::memcpy(block, storage_, capacity_);
        // Wipes by the old `capacity_`, so it has to run before the members take their new values.
        release();
    }
    base_ = storage_ = static_cast<unsigned char*>(block);
    baseLength_ = capacity_ = capacity;
    cursor_ = storage_ + offset;
    return 0;
}

int VEXASNBuffer::append(const unsigned char* bytes, unsigned long count) {
    if (count == 0)
        return 0;
    // Taken before `grow`, after which `bytes` may point into a block that is gone.
    const std::uintptr_t offset = offsetFrom(storage_, bytes);
    const bool ownBytes = offset < capacity_;  // then growing moves them
    unsigned char* added = grow(count);
    std::memmove(added, ownBytes ? storage_ + offset : bytes, count);
    return 0;
}

int VEXASNBuffer::append_int(long value) {
    return append(std::to_string(value).c_str());
}

// Filling a separate buffer first lets `bytes` lie in this one, and leaves this one unchanged if
// the append throws.
void VEXASNBuffer::set(const unsigned char* bytes, unsigned long length) {
    VEXASNBuffer content(security_);
    content.append(bytes, length);
    swapBlock(content);
}

void VEXASNBuffer::makeRoomFor(unsigned long count, unsigned long leastStep) {
    checked(consumed() + remaining_ + checked(count, VEX_HERE), VEX_HERE);
    // With a capacity of 8192, an append of 10 bytes asks for 8192 more unless `leastStep` is
    // larger. The cap below cuts only the surplus, as the check above has shown that the content
    // fits in `maxLength`.
    const unsigned long step = std::max({count, leastStep, capacity_ > doublingThreshold ? capacity() : 0});
    extend(std::min(step, maxLength - capacity_));
}

void VEXASNBuffer::swapBlock(VEXASNBuffer& other) noexcept {
    // Swaps the view part alone. Swapping whole buffers would go through the assignment operator,
    // which calls this method again. `security_` stays put, so callers settle it themselves.
    std::swap<VEXASNCBuffer>(*this, other);
    std::swap(storage_, other.storage_);
    std::swap(capacity_, other.capacity_);
}

void VEXASNBuffer::release() noexcept {
    if (isSecure())
        vex_memset(storage_, 0, capacity_, nullptr);
    vex_free(storage_, nullptr);
}
