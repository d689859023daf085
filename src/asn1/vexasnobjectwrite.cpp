// The encoding half of VEXASNObject.

#include <vex/asn1/vexasnobject.h>

#include <functional>

int VEXASNObject::write(VEXASNBuffer& out) const {
    // The last length is only a guess at how many length octets to leave room for. A stale guess
    // does no harm, since the real length is measured after encoding.
    const unsigned int last = encodedLength_.load(std::memory_order_relaxed);
    return write_expecting(out, last == notEncoded ? 0 : last);
}

// Encodes the content once, behind a gap left for its length. Expecting 0 leaves one octet; if 5
// content octets follow, 05 goes six octets before the end. If 200 follow, one octet is too few
// and place_length takes over.
int VEXASNObject::write_expecting(VEXASNBuffer& out, unsigned long contentLength) const {
    if (is_omitted())
        return write_nothing();
    const unsigned long start = out.size();
    write_type(out);
    const unsigned long lengthPosition = out.size();
    const unsigned long lengthOctets = VEXASNHeader::length_octets(contentLength);
    out.grow(lengthOctets);
    if (const int status = get_encoding(out)) {
        // Takes back the identifier and the gap as well, so a failed write adds nothing to the
        // buffer.
        out.truncate(start);
        return status;
    }
    // Mostly a short length where one was expected, put in place at once.
    const unsigned long length = out.size() - lengthPosition - lengthOctets;
    if (lengthOctets == 1 && length < 0x80) {
        unsigned char* const end = out.grow(0);
        *(end - length - 1) = static_cast<unsigned char>(length);
        return 0;
    }
    VEXASNHeader::place_length(out, lengthPosition, lengthOctets);
    return 0;
}

// A present value that equals its default is left out too, as DER demands, unless bug56mode is
// set.
bool VEXASNObject::is_omitted() const {
    if (!is_present())
        return is_optional() || is_defaultable();
    return !state_.bug56mode && is_default_value();
}

// Leaving out an absent object is a success, except when it has unwritten elements, which would
// otherwise be dropped without notice.
int VEXASNObject::write_nothing() const {
    return !is_present() && has_unwritten_elements() ? ASN_VALUE_NOT_SET : 0;
}

int VEXASNObject::write_type(VEXASNBuffer& out) const {
    VEXASNHeader{tag_, tagClass_, should_generate_constructed()}.write_identifier(out);
    return 0;
}

int VEXASNObject::write_length(VEXASNBuffer& out) const {
    const unsigned int length = encodedLength_.load(std::memory_order_relaxed);
    // The length is known only after get_encoding has succeeded and nothing has invalidated it
    // since.
    if (length == notEncoded)
        return ASN_INVALID_ENCODING;
    VEXASNHeader::write_length(out, length);
    return 0;
}

// Appends the content octets alone, without identifier or length. An absent value with a default
// yields the default's content; on failure the buffer goes back to its old size.
int VEXASNObject::get_encoding(VEXASNBuffer& out) const {
    const bool present = is_present();
    if (!present && !is_defaultable())
        return ASN_VALUE_NOT_SET;
    if (state_.secure)
        out.makeSecure();
    const unsigned long start = out.size();
    if (const int status = present ? encode_value(out) : get_default_value()->get_encoding(out)) {
        out.truncate(start);
        return status;
    }
    encodedLength_.store(static_cast<unsigned int>(out.size() - start), std::memory_order_relaxed);
    return 0;
}

int VEXASNObject::get_encoding() const {
    VEXASNBuffer unused;
    return is_encoding_valid() ? 0 : get_encoding(unused);
}

bool VEXASNObject::is_encoding_valid() const {
    return encodedLength_.load(std::memory_order_relaxed) != notEncoded;
}

void VEXASNObject::invalidate_encoding() const {
    encodedLength_.store(notEncoded, std::memory_order_relaxed);
    // The parent's encoding contains this one, so it is stale as well. The climb ends at the first
    // object whose parent does not listen.
    if (parent_listens())
        parent_->invalidate_encoding();
}

bool VEXASNObject::is_default_value() const {
    if (!is_defaultable())
        return false;
    if (!is_present())
        return true;
    VEXASNBuffer value;
    VEXASNBuffer fallback;
    // Goes through get_encoding because write would call is_omitted, which comes back here. A
    // value that cannot be encoded counts as different from the default.
    return get_encoding(value) == 0 && get_default_value()->get_encoding(fallback) == 0 && value == fallback;
}

int VEXASNObject::compare(const VEXASNObject& a, const VEXASNObject& b) {
    VEXASNBuffer first;
    VEXASNBuffer second;
    if (&a == &b)
        return 0;
    // Objects without an encoding still need an order, so their addresses decide; std::less orders
    // even unrelated pointers.
    if (a.write(first) != 0 || b.write(second) != 0)
        return std::less<>()(&a, &b) ? -1 : 1;
    const int order = VEXASNCBuffer::compare(first, second);
    return order < 0 ? -1 : static_cast<int>(order > 0);
}
