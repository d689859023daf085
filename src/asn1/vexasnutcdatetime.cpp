/*
 * Brings dates with fields out of range into proper form, converts them to and from std::tm, and
 * compares them. Nearly all of it rests on vexasn_UTCCopy, which goes through a count of seconds
 * and back to carry each excess upwards.
 */
#include <vex/asn1/vexasnutcdatetime.h>

#include "asn1/calendar.h"

#include <tuple>

using vex::Calendar;

namespace {

// Compares the carried forms from the year downwards, so 10:60 and 11:00 have the same key.
auto sortKey(const VEXASNUTCDateTime& time) {
    const auto [year, month, day, hour, minute, second, millisecond] = vexasn_UTCCopy(time);
    return std::make_tuple(year, month, day, hour, minute, second, millisecond);
}

}  // namespace

VEXASNUTCDateTime vexasn_UTCCopy(const VEXASNUTCDateTime& time) {
    const long seconds = Calendar::gregorian.secondsOf(time) + time.millisecond / vex::millisecondsPerSecond;
    // Unless the hours carry into it, day 0 is worked out as day 1 and put back.
    const long monthStart =
        Calendar::gregorian.secondsOf(VEXASNUTCDateTime{time.year, time.month, 1, 0, 0, 0, 0});
    // Day 0 of March at 10:00 lies before 1 March, so it is worked out as 1 March 10:00 and gets
    // its 0 back. At 24:00 it reaches 1 March itself and stays there.
    const bool dayZero = seconds < monthStart;
    VEXASNUTCDateTime copy = Calendar::gregorian.dateTimeOf(dayZero ? seconds + vex::secondsPerDay : seconds);
    if (dayZero)
        copy.day = 0;
    // The whole seconds were added above: of 2500 milliseconds, 2 seconds were carried and 500
    // remain.
    copy.millisecond = time.millisecond % vex::millisecondsPerSecond;
    return copy;
}

void vexasn_UTCNormalize(VEXASNUTCDateTime& time) {
    time = vexasn_UTCCopy(time);
}

std::tm vexasn_UTC2TM(const VEXASNUTCDateTime& time) {
    return vex::asFields(vexasn_UTCCopy(time));
}

VEXASNUTCDateTime vexasn_TM2UTC(std::tm fields) {
    return vexasn_UTCCopy(vex::asDateTime(fields));
}

VEXASNUTCDateTime vexasn_UTCNow() {
    return Calendar::gregorian.dateTimeOf(std::time(nullptr));
}

bool vexasn_UTCEQ(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) == sortKey(b);
}

bool vexasn_UTCNE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) != sortKey(b);
}

bool vexasn_UTCLT(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) < sortKey(b);
}

bool vexasn_UTCLE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) <= sortKey(b);
}

bool vexasn_UTCGT(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) > sortKey(b);
}

bool vexasn_UTCGE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
    return sortKey(a) >= sortKey(b);
}
