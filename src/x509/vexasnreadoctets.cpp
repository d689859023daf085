#include <vex/x509/vexasnreadoctets.h>

#include <vex/asn1/vexasnheader.h>

#include "asn1/asheld.h"

namespace {

// How many Writing of each mode live on this thread.
thread_local unsigned int writingDepth[2] = {};

}  // namespace

void VEXASNReadOctets::keep(const VEXASNCBuffer& element, VEXASNSecurityType security, unsigned long partAt,
                            unsigned long partLength) {
    release();
    // An OPTIONAL structure that found no element of its own has nothing to keep.
    if (element.empty() || partAt + partLength > element.size())
        return;
    if (security == VEXASN_SECURE || securePart_)
        octets_.makeSecure();
    octets_.reserve(element.size() - partLength);
    octets_.append(element.first(partAt));
    VEXASNCBuffer rest = element;
    rest.skip(partAt + partLength);
    octets_.append(rest);
    partAt_ = static_cast<unsigned int>(partAt);
    partLength_ = static_cast<unsigned int>(partLength);
    current_.store(true, std::memory_order_relaxed);
}

void VEXASNReadOctets::keepAroundFirst(const VEXASNCBuffer& element, VEXASNSecurityType security,
                                       unsigned long firstLength) {
    VEXASNCBuffer content = element;
    VEXASNHeader header;
    if (header.read_identifier(content) != 0 || header.read_length(content) != 0)
        return release();
    keep(element, security, element.size() - content.size(), firstLength);
}

void VEXASNReadOctets::note(VEXASNObject::PartNotice notice) {
    if (notice == VEXASNObject::PartNotice::WRITABLE) {
        exposed_.store(true, std::memory_order_relaxed);
        return;
    }
    securePart_ = true;
    octets_.makeSecure();
}

void VEXASNReadOctets::release() {
    octets_.clear();
    partAt_ = 0;
    partLength_ = 0;
    current_.store(false, std::memory_order_relaxed);
    rewrite_ = false;
}

bool VEXASNReadOctets::holdsValues(const VEXASNCBuffer& octets, VEXASNObject& decoded,
                                   const VEXASNObject& self) {
    VEXASNCBuffer in = octets;
    if (decoded.read(in) != 0 || !in.empty())
        return false;
    const Writing values(VALUES_ONLY);
    const vex::WritingAsHeld asHeld;
    VEXASNBuffer held(VEXASN_SECURE);
    VEXASNBuffer read(VEXASN_SECURE);
    return self.write(held) == 0 && decoded.write(read) == 0 && held == read;
}

VEXASNReadOctets::Writing::Writing(Mode mode) : mode_(mode) {
    ++writingDepth[mode_];
}

VEXASNReadOctets::Writing::~Writing() {
    --writingDepth[mode_];
}

bool VEXASNReadOctets::Writing::active(Mode mode) {
    return writingDepth[mode] != 0;
}
