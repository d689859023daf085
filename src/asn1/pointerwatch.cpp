#include "asn1/pointerwatch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>

namespace {

// So many ranges are copied before they are merged with the rest: a merge moves those that lie above them.
constexpr std::size_t mergedAfter = 64;

// Whether the range that starts last at or before `at`, in `ranges` ordered by address, holds the `length`
// octets from `at`. A range is copied only when none holds it, so the longest of those that start at one
// address comes last.
template <class Range>
bool holds(const std::vector<Range>& ranges, const unsigned char* at, unsigned long length) {
    const std::less<const unsigned char*> below;
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), at,
        [&below](const unsigned char* start, const Range& range) { return below(start, range.at); });
    if (after == ranges.begin())
        return false;
    const Range& before = *std::prev(after);
    const auto end = reinterpret_cast<std::uintptr_t>(before.at) + before.length;
    return end >= reinterpret_cast<std::uintptr_t>(at) + length;
}

}  // namespace

bool vex::PointerWatch::writtenThrough() const {
    if (gaveUp_)
        return true;
    for (const std::vector<Range>* ranges : {&ranges_, &recent_}) {
        for (const Range& range : *ranges) {
            if (std::memcmp(range.at, copies_.data() + range.offset, range.length) != 0)
                return true;
        }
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
        if (above && length != 0)
            watch->copy(octets, length);
    }
}

void vex::PointerWatch::copy(const unsigned char* octets, unsigned long length) {
    if (gaveUp_)
        return;
    // A hook that walks the values again takes them in the order it took them first: the range after the
    // last one found, or the last one copied, is looked at before any search.
    for (const std::size_t at : {next_, ranges_.size() - 1}) {
        if (at < ranges_.size() && ranges_[at].at == octets && ranges_[at].length >= length) {
            next_ = at + 1;
            return;
        }
    }
    if (holds(ranges_, octets, length) || holds(recent_, octets, length))
        return;
    constexpr unsigned long most = std::numeric_limits<std::uint32_t>::max();
    if (length > most || copies_.size() > most - length || copies_.append(octets, length) != 0) {
        gaveUp_ = true;
        return;
    }
    const Range range{octets, static_cast<std::uint32_t>(length),
                      static_cast<std::uint32_t>(copies_.size() - length)};
    const auto order = [](const Range& a, const Range& b) {
        const std::less<const unsigned char*> below;
        return below(a.at, b.at) || (a.at == b.at && a.length < b.length);
    };
    // Hand-outs in the order of their address, as of the values of a structure walked through, go at the end.
    if (recent_.empty() && (ranges_.empty() || order(ranges_.back(), range))) {
        ranges_.push_back(range);
        return;
    }
    recent_.insert(std::upper_bound(recent_.begin(), recent_.end(), range, order), range);
    if (recent_.size() < mergedAfter)
        return;
    const auto merged = static_cast<std::ptrdiff_t>(ranges_.size());
    ranges_.insert(ranges_.end(), recent_.begin(), recent_.end());
    std::inplace_merge(ranges_.begin(), ranges_.begin() + merged, ranges_.end(), order);
    recent_.clear();
}
