/*
 * Keeps the octets of a value in a block that grows on demand, with a zero octet written just past
 * the last one. Every change of content asks reserve for room first and then lets set_size move
 * the end and write that zero. Octets of a secure value are wiped when they fall off the end or
 * their block is released.
 */
#include <vex/asn1/vexasnoctets.h>

#include <vex/runtime/vexerrors.h>
#include <vex/runtime/vexsystem.h>

#include <algorithm>
#include <cstring>
#include <new>

void VEXASNOctets::assign(const VEXASNCBuffer& octets) {
    // A part of the present octets fits where they are, so it is still there to be copied.
    if (octets.size() > capacity()) {
        // Emptied first, so that reserve neither copies the old octets nor doubles their size: 100
        // octets that replace 60 get room for 100, not 120.
        set_size(0);
        reserve(octets.size());
    }
    if (!octets.empty())
        std::memmove(data(), octets.data(), octets.size());
    set_size(octets.size());
}

int VEXASNOctets::take_from(VEXASNCBuffer& in, unsigned long length) {
    if (length > in.size())
        return ASN_NO_MORE_DATA;
    assign(in.take(length));
    return 0;
}

void VEXASNOctets::append(const VEXASNCBuffer& octets) {
    reserve(size_ + octets.size());
    std::copy(octets.begin(), octets.end(), data() + size_);
    set_size(size_ + octets.size());
}

void VEXASNOctets::resize(unsigned long size) {
    reserve(size);
    if (size > size_)
        std::memset(data() + size_, 0, size - size_);
    set_size(size);
}

int VEXASNOctets::append_to(VEXASNBuffer& out) const {
    if (secure_)
        out.makeSecure();
    return out.append(view());
}

void VEXASNOctets::reserve(unsigned long size) {
    if (size <= capacity())
        return;
    if (size > VEXASNCBuffer::maxLength)
        throw std::bad_alloc();
    // Doubling keeps a value of many segments linear. A value that comes whole gets no slack.
    const unsigned long grown = std::max(size, 2UL * size_);
    // The extra octet holds the closing zero and is not counted in the capacity.
    auto* bytes = static_cast<unsigned char*>(vex_malloc(grown + 1, nullptr));
    std::memcpy(bytes, data(), size_ + 1UL);
    release();
    block_ = {bytes, grown};
    allocated_ = true;
}

void VEXASNOctets::set_size(unsigned long size) {
    if (secure_ && size < size_)
        vex_memset(data() + size, 0, size_ - size, nullptr);
    size_ = static_cast<unsigned int>(size);
    data()[size] = 0;
}

void VEXASNOctets::release() noexcept {
    if (secure_)
        vex_memset(data(), 0, capacity(), nullptr);
    if (allocated_)
        vex_free(block_.bytes, nullptr);
}
