#include "asn1/pointerwatch.h"

#include <cstring>

bool vex::PointerWatch::writtenThrough() const {
    for (const Copy& copy : copies_) {
        if (std::memcmp(copy.at, copy.was.data(), copy.was.size()) != 0)
            return true;
    }
    return false;
}

// Only the parts of the object are watched: a pointer into anything else changes none of its values, and the
// octets it points to may be gone by the time the watch ends, as those of a structure decoded to compare.
void vex::PointerWatch::note(const VEXASNObject& part, const unsigned char* octets, unsigned long length) {
    for (PointerWatch* watch = this; watch; watch = watch->outer_) {
        const VEXASNObject* above = &part;
        while (above && above != &watch->object_)
            above = above->get_parent();
        if (!above || length == 0)
            continue;
        VEXASNBuffer was(VEXASN_SECURE);
        was.append(octets, length);
        watch->copies_.push_back({octets, std::move(was)});
    }
}
