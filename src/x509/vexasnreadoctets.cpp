#include <vex/x509/vexasnreadoctets.h>

#include <vex/asn1/vexasnheader.h>

#include "asn1/asheld.h"
#include "asn1/pointerwatch.h"

namespace {

// How many Writing of each mode live on this thread.
thread_local unsigned int writingDepth[3] = {};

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
        standing_.store(EXPOSED, std::memory_order_relaxed);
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
    unnoteDifference();
    form_.store(FORM_UNKNOWN, std::memory_order_relaxed);
    rewrite_ = false;
}

VEXASNReadOctets::Stamp VEXASNReadOctets::stamp(const VEXASNReadOctets* part) const {
    return {changes_.load(std::memory_order_relaxed),
            part ? part->changes_.load(std::memory_order_relaxed) : 0};
}

bool VEXASNReadOctets::compare(const VEXASNCBuffer& octets, Reread reread, const VEXASNObject& self) const {
    const Writing values(VALUES_ONLY);
    const Writing checking(CHECKING);
    const vex::WritingAsHeld asHeld;
    VEXASNBuffer held(octets_.security());
    held.reserve(octets.size());
    if (self.write(held) == 0 && held == octets)
        return true;
    if (form_.load(std::memory_order_relaxed) == FORM_AS_WRITTEN)
        return false;
    const Reading reading = reread(octets, self, held);
    if (reading.knowsForm)
        form_.store(reading.asWritten ? FORM_AS_WRITTEN : FORM_OTHER, std::memory_order_relaxed);
    return reading.holds;
}

// A hook that runs while the values are written, such as a syntax hook of an open type, may change a value
// that has already been compared, and a verdict noted after it would vouch for that change. What shows such a
// change is looked for, not the hook: a setter, told to the octets, and a write through a pointer that a part
// hands out on this thread meanwhile, which tells of nothing, and shows only in the octets it gave, compared
// at the end with their copy. A hook that merely takes one, to read the value, changes nothing. A pointer
// that another thread hands out meanwhile, through a const getter, changes nothing unless that thread writes
// while this one reads, and fails no write here.
// Octets as a writer makes them are the common case, and cost no decoding. A pointer that a part handed out
// may bring the values back to those of the octets unseen, so nothing is noted while one is out.
bool VEXASNReadOctets::holdsValues(const VEXASNCBuffer& octets, Reread reread, const VEXASNObject& self,
                                   const VEXASNReadOctets* part) const {
    const Stamp before = stamp(part);
    const vex::PointerWatch watch(self);
    const bool holds = compare(octets, reread, self);
    // The copies only once no setter ran: one may have freed what a pointer points to.
    if (stamp(part) != before || watch.writtenThrough())
        return false;
    // Compared and exchanged, so that a pointer handed out meanwhile is not forgotten.
    Standing unknown = UNKNOWN;
    if (!holds) {
        standing_.compare_exchange_strong(unknown, DIFFERS, std::memory_order_relaxed);
    } else if (standing_.load(std::memory_order_relaxed) != EXPOSED) {
        // The part tells the whole of every change and of every pointer it hands out.
        current_.store(true, std::memory_order_relaxed);
        if (part)
            part->current_.store(true, std::memory_order_relaxed);
    }
    return holds;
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
