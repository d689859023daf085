// SEQUENCE and SET.

#include <vex/asn1/vexasncomposite.h>

#include "asn1/contentreader.h"
#include "asn1/eachchild.h"

#include <algorithm>
#include <vector>

namespace {

template <class Members>
int writeAll(const Members& members, VEXASNBuffer& out) {
    // Members are written in the order of the list passed in, so it is the caller who settles the
    // order of the encoding.
    return vex::eachChild(members, [&](const VEXASNObject& member) { return member.write(out); });
}

/// Offers the next element to the members that have none yet, and strikes out the one that takes it.
int offerElement(VEXASNCBuffer& in, std::vector<VEXASNObject*>& waiting) {
    // A member can return 0 without reading anything, so only a change in the size shows that it
    // took the element.
    const unsigned long before = in.size();
    // Stands when nobody is waiting or each member declines without a failure, so an element that
    // nobody takes is still refused.
    int lastFailure = ASN_WRONG_TYPE;
    for (auto member = waiting.begin(); member != waiting.end(); ++member) {
        if (const int status = (*member)->read(in)) {
            lastFailure = status;
        } else if (in.size() != before) {
            // The erase invalidates the iterator, hence the return at once. A second element of
            // the same kind no longer finds this member.
            waiting.erase(member);
            return 0;
        }
    }
    return lastFailure;
}

}  // namespace

int VEXASNSequence::decode_value(VEXASNCBuffer& in, unsigned long length) {
    vex::ContentReader content(in, length, is_indefinite_length());
    const auto readMember = [&](VEXASNObject& member) { return member.read(content.rest()); };
    if (const int status = vex::eachChild(children(), readMember))
        return status;
    return content.finish();
}

int VEXASNSequence::encode_value(VEXASNBuffer& out) const {
    return writeAll(children(), out);
}

int VEXASNSorted::decode_value(VEXASNCBuffer& in, unsigned long length) {
    vex::ContentReader content(in, length, is_indefinite_length());
    // A working list of pointers: offerElement shortens it while the children themselves stay in
    // place.
    std::vector<VEXASNObject*> waiting(children().begin(), children().end());
    while (content.hasMore())
        if (const int status = offerElement(content.rest(), waiting))
            return status;
    for (VEXASNObject* absent : waiting)
        absent->discard_elements();
    return is_complete() ? content.finish() : ASN_ELEMENTS_MISSING;
}

int VEXASNSorted::encode_value(VEXASNBuffer& out) const {
    if (!is_present())
        return ASN_VALUE_NOT_SET;
    const auto byTag = [](const VEXASNObject* a, const VEXASNObject* b) {
        return a->written_tag() < b->written_tag();
    };
    // Children already in tag order need no second list.
    if (std::is_sorted(children().begin(), children().end(), byTag))
        return writeAll(children(), out);
    // Sorts pointers in a copy, as the method is const. The stable sort keeps members with equal
    // tags in their declared order.
    std::vector<const VEXASNObject*> ordered(children().begin(), children().end());
    std::stable_sort(ordered.begin(), ordered.end(), byTag);
    return writeAll(ordered, out);
}

int VEXASNSorted::sort_children() const {
    return is_present() ? get_encoding() : ASN_VALUE_NOT_SET;
}
