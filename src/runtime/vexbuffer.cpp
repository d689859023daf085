/*
 * Implements a byte string over a block that several objects can share. Assigning and appending
 * build a new block and leave the old one to its other holders, while writing through a mutable
 * reference and marking as sensitive act on the shared block itself. The text for `c_str` is kept
 * beside the bytes and carries the same security mark.
 */
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexexception.h>

#include <algorithm>
#include <ostream>

#include "runtime/hex.h"

namespace {

const unsigned char* asBytes(const char* chars) {
    return reinterpret_cast<const unsigned char*>(chars);
}

VEXASNCBuffer viewOf(const unsigned char* bytes, unsigned int length) {
    // A null pointer gives an empty view, whatever length comes with it.
    return {bytes, bytes ? length : 0};
}

// Sized once, so that bytes marked sensitive only later have left no copy behind.
std::unique_ptr<VEXASNBuffer> joined(const VEXASNCBuffer& head, const VEXASNCBuffer& tail,
                                     VEXASNSecurityType security) {
    auto storage = std::make_unique<VEXASNBuffer>(security);
    storage->reserve(head.size() + tail.size());
    storage->append(head);
    storage->append(tail);
    return storage;
}

}  // namespace

VEXBuffer::VEXBuffer(std::unique_ptr<VEXASNBuffer> storage) : shared_(std::make_shared<Shared>()) {
    // Null storage becomes an empty buffer, so the other methods can use `bytes` without a test.
    shared_->bytes = storage ? std::move(storage) : std::make_unique<VEXASNBuffer>();
    if (shared_->bytes->isSecure())
        shared_->text.makeSecure();
}

VEXBuffer::VEXBuffer() : VEXBuffer(std::make_unique<VEXASNBuffer>()) {}

VEXBuffer::VEXBuffer(unsigned int length, const unsigned char* bytes) : VEXBuffer(viewOf(bytes, length)) {}

VEXBuffer::VEXBuffer(unsigned int length, const char* bytes) : VEXBuffer(length, asBytes(bytes)) {}

VEXBuffer::VEXBuffer(const unsigned char* bytes, unsigned int length) : VEXBuffer(length, bytes) {}

VEXBuffer::VEXBuffer(const char* bytes, unsigned int length) : VEXBuffer(length, bytes) {}

VEXBuffer::VEXBuffer(const VEXASNCBuffer& bytes, VEXASNSecurityType security)
    : VEXBuffer(joined(bytes, {}, security)) {}

// Takes ownership of `storage`, which must come from `new`.
VEXBuffer::VEXBuffer(VEXASNBuffer* storage) : VEXBuffer(std::unique_ptr<VEXASNBuffer>(storage)) {}

VEXBuffer::VEXBuffer(VEXASNBuffer&& storage)
    : VEXBuffer(std::make_unique<VEXASNBuffer>(std::move(storage))) {}

VEXBuffer::VEXBuffer(const VEXString& text) : VEXBuffer(VEXASNCBuffer(text.c_str())) {}

void VEXBuffer::write(VEXASNBuffer& out) const {
    // Clearing `out` would erase the very bytes about to be copied.
    if (&out == shared_->bytes.get())
        return;
    out.clear();
    // Marked before the append, so that a block outgrown on the way is wiped.
    if (security() == VEXASN_SECURE)
        out.makeSecure();
    out.append(get());
}

// Throws unless at least `count` bytes are there; a count of 0 asks for no check.
const unsigned char* VEXBuffer::getValue(unsigned int count) const {
    get().isValid(getValue(), count);
    return getValue();
}

const unsigned char& VEXBuffer::getReference(unsigned int index) const {
    // Without this test an index of -1, which arrives as 4294967295, would wrap to a count of 0
    // below and pass the check.
    if (index > VEXASNCBuffer::maxLength)
        throw VEXASNException(VEX_HERE, ASN_NO_MEMORY, "index < 0");
    return getValue(index + 1)[index];
}

unsigned char& VEXBuffer::getMutableReference(unsigned int index) {
    // A write through this reference shows in every buffer that shares the block.
    return const_cast<unsigned char&>(getReference(index));
}

const char* VEXBuffer::c_str() const {
    // The length never changes, so the text is refreshed in place and earlier results stay good.
    VEXASNBuffer& text = shared_->text;
    // Five bytes take six places: the copy ends at the sixth, where the terminator goes. A zero
    // byte within the data ends the text early for C functions.
    text.truncate(0);
    *std::copy(get().begin(), get().end(), text.grow(getLength() + 1)) = '\0';
    return text.chars().data();
}

int VEXBuffer::compare(unsigned int length, const unsigned char* bytes) const {
    return VEXASNCBuffer::compare(get(), viewOf(bytes, length));
}

int VEXBuffer::compare(const unsigned char* bytes, unsigned int length) const {
    // Only the first `length` bytes of this buffer count. If it holds "abcd", then "ab" with
    // length 2 is equal here but not in the overload above, which compares the whole content.
    return VEXASNCBuffer::compare(get().first(length), viewOf(bytes, length));
}

void VEXBuffer::assign(unsigned int length, const unsigned char* bytes) {
    // A zero length or null pointer leaves the old content in place. Otherwise the new block is
    // complete before the old one is let go, so `bytes` may point into this buffer.
    if (length && bytes)
        *this = VEXBuffer(viewOf(bytes, length), security());
}

void VEXBuffer::assign(unsigned int length, const char* bytes) {
    assign(length, asBytes(bytes));
}

void VEXBuffer::append(unsigned int length, const unsigned char* bytes) {
    // Each call copies the whole content into a new block, so many small appends to a long buffer
    // are costly.
    if (length && bytes)
        *this = VEXBuffer(joined(get(), viewOf(bytes, length), security()));
}

void VEXBuffer::append(unsigned int length, const char* bytes) {
    append(length, asBytes(bytes));
}

VEXBuffer& VEXBuffer::operator+=(const VEXBuffer& other) {
    // Adding a buffer to itself works, as both halves are copied before the old block is dropped.
    append(static_cast<unsigned int>(other.getLength()), other.getValue());
    return *this;
}

void VEXBuffer::clear() {
    *this = VEXBuffer();
}

void VEXBuffer::setSensitiveData() {
    // Testing first lets threads that share a sensitive buffer all mark it again.
    if (security() == VEXASN_SECURE)
        return;
    // The mark reaches all holders of the block, and the text has it too because `c_str` puts a
    // copy of the bytes there.
    shared_->bytes->makeSecure();
    shared_->text.makeSecure();
}

std::ostream& VEXBuffer::dump(std::ostream& out) const {
    out.unsetf(std::ios::hex);
    // The bytes 10 and 255 print as 0x0aff; an empty buffer prints nothing, not even the prefix.
    return empty() ? out : out << "0x" << vex::hexOf(get());
}
