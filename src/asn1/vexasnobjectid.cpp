#include <vex/asn1/vexasnobjectid.h>

#include "asn1/arc.h"
#include "asn1/asheld.h"
#include "asn1/octets.h"

#include <algorithm>

namespace {

constexpr unsigned int fewestEncodedArcs = 3;

thread_local unsigned int writingAsHeld = 0;

int checkContent(const VEXASNCBuffer& content) {
    if (content.empty())
        return ASN_NO_MORE_DATA;
    if ((content[content.size() - 1] & vex::topBit) != 0)
        return ASN_INVALID_ENCODING;
    vex::ArcReader arcs(content, true);
    const bool bareArcUnderLastRoot =
        arcs.count() < fewestEncodedArcs && arcs.next().value() == vex::lastRoot;
    return bareArcUnderLastRoot ? ASN_INVALID_ENCODING : 0;
}

/// Appends the content octets for arcs that have a subidentifier each.
int appendJoiningFirstTwo(vex::ArcReader arcs, VEXASNBuffer& out) {
    const unsigned long root = arcs.next().value().value_or(ULONG_MAX);
    const unsigned long second = arcs.next().value().value_or(ULONG_MAX);
    if (root > vex::lastRoot)
        return ASN_OID_BAD_FIRST_ARC;
    if (root < vex::lastRoot && second >= vex::arcsPerRoot)
        return ASN_OID_BAD_SECOND_ARC;
    vex::appendBase128(__uint128_t{root} * vex::arcsPerRoot + second, out);
    return out.append(arcs.rest());
}

int appendDotted(vex::ArcReader arcs, VEXASNBuffer& out) {
    for (const char* separator = ""; arcs.hasMore(); separator = ".") {
        out.append(separator);
        if (const int status = arcs.next().appendDecimal(out))
            return status;
    }
    return 0;
}

}  // namespace

vex::ArcReader VEXASNObjectID::arc_reader() const {
    return {subidentifiers_.view(), firstHoldsTwoArcs_};
}

// Setting

int VEXASNObjectID::set_value(const unsigned long* arcs, unsigned int count) {
    if (!arcs && count != 0)
        return ASN_INVALID_VALUE;
    invalidate_value(VEXASN_INVALIDATE_ALL);
    subidentifiers_.clear();
    firstHoldsTwoArcs_ = false;
    std::for_each(arcs, arcs + count,
                  [this](unsigned long arc) { vex::appendBase128(arc, subidentifiers_); });
    // Not sooner: `arcs` may have come from this object's own getter.
    forget_arcs();
    set_value_valid();
    return 0;
}

int VEXASNObjectID::set_value(const unsigned char* content, unsigned int length) {
    VEXASNCBuffer in(content, content ? length : 0);
    invalidate_value(VEXASN_INVALIDATE_ALL);
    if (const int status = decode_value(in, length))
        return status;
    set_value_valid();
    return 0;
}

int VEXASNObjectID::set_value(const char* /*name*/) {
    return ASN_CANT_CONVERT;
}

int VEXASNObjectID::append_subident(unsigned long arc) {
    forget_arcs();
    vex::appendBase128(arc, subidentifiers_);
    set_value_valid();
    return 0;
}

int VEXASNObjectID::set_default_value(const unsigned long* arcs, unsigned int count) {
    return make_default<VEXASNObjectID>(arcs, count);
}

int VEXASNObjectID::emptyi() {
    subidentifiers_.clear();
    firstHoldsTwoArcs_ = false;
    forget_arcs();
    invalidate_encoding();
    return 0;
}

void VEXASNObjectID::set_secure(VEXASNSecurityType security) {
    subidentifiers_.set_secure(security);
    VEXASNPrimitive::set_secure(security);
}

// Encodings

int VEXASNObjectID::decode_value(VEXASNCBuffer& in, unsigned long length) {
    emptyi();
    if (const int status = length > in.size() ? ASN_NO_MORE_DATA : checkContent(in.first(length)))
        return status;
    firstHoldsTwoArcs_ = true;
    return subidentifiers_.take_from(in, length);
}

int VEXASNObjectID::encode_value(VEXASNBuffer& out) const {
    if (!is_present())
        return ASN_VALUE_NOT_SET;
    if (arc_reader().count() < fewestEncodedArcs && !(firstHoldsTwoArcs_ && vex::WritingAsHeld::active()))
        return ASN_OID_TOO_FEW_ARCS;
    return firstHoldsTwoArcs_ ? subidentifiers_.append_to(out) : appendJoiningFirstTwo(arc_reader(), out);
}

int VEXASNObjectID::get_value(VEXASNBuffer& out) const {
    return get_encoding(out);
}

// Arcs

int VEXASNObjectID::get_value(unsigned long*& arcs, unsigned int& count) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    if (const int status = source->arcs_ ? 0 : source->list_arcs())
        return status;
    Arcs& listed = *source->arcs_;
    arcs = listed.data();
    count = static_cast<unsigned int>(listed.size() - 1);
    return 0;
}

int VEXASNObjectID::list_arcs() const {
    auto listed = std::make_unique<Arcs>();
    for (vex::ArcReader reader = arc_reader(); reader.hasMore();) {
        const auto arc = reader.next().value();
        if (!arc)
            return ASN_VALUE_OVERFLOW;
        listed->push_back(*arc);
    }
    listed->push_back(0);
    // Of threads that get here together, the first one's list stays.
    if (Arcs* none = nullptr; arcs_.compare_exchange_strong(none, listed.get()))
        static_cast<void>(listed.release());
    return 0;
}

void VEXASNObjectID::forget_arcs() {
    delete arcs_.load(std::memory_order_relaxed);
    arcs_.store(nullptr, std::memory_order_relaxed);
}

bool VEXASNObjectID::is_equal(const unsigned long* arcs, unsigned int count) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return false;
    vex::ArcReader own = source->arc_reader();
    const auto comesNext = [&own](unsigned long arc) { return own.next().value() == arc; };
    return own.count() == count && std::all_of(arcs, arcs + count, comesNext);
}

int VEXASNObjectID::compare(const VEXASNObjectID& a, const VEXASNObjectID& b) {
    if (!value_or_default(a) || !value_or_default(b))
        return VEXASNObject::compare(a, b);
    vex::ArcReader first = value_or_default(a)->arc_reader();
    vex::ArcReader second = value_or_default(b)->arc_reader();
    if (first.count() != second.count())
        return first.count() < second.count() ? -1 : 1;
    while (first.hasMore())
        if (const int order = vex::Arc::compare(first.next(), second.next()))
            return order;
    return 0;
}

// Text

int VEXASNObjectID::display(VEXASNBuffer& out) const {
    const auto* source = value_or_default(*this);
    if (!source)
        return ASN_VALUE_NOT_SET;
    const unsigned long start = out.size();
    const int status = appendDotted(source->arc_reader(), out);
    if (status != 0)
        out.truncate(start);
    return status;
}

// Digits and full stops are the same in the native character set and in IA5.
int VEXASNObjectID::display_printable(VEXASNBuffer& out) const {
    return display(out);
}

int VEXASNObjectID::display_name(VEXASNBuffer& /*out*/) const {
    return ASN_CANT_CONVERT;
}

int VEXASNObjectID::display_name_printable(VEXASNBuffer& out) const {
    return display_name(out);
}

vex::WritingAsHeld::WritingAsHeld() {
    ++writingAsHeld;
}

vex::WritingAsHeld::~WritingAsHeld() {
    --writingAsHeld;
}

bool vex::WritingAsHeld::active() {
    return writingAsHeld != 0;
}
