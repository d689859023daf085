#pragma once

#include <ctime>

/// A moment in UTC, in the Gregorian calendar. A field may exceed its range: the functions below carry the
/// excess into the next one first.
struct VEXASNUTCDateTime {
    unsigned int year;   ///< in full, such as 2031
    unsigned int month;  ///< from 1
    unsigned int day;    ///< from 1
    unsigned int hour;
    unsigned int minute;
    unsigned int second;
    unsigned int millisecond;
};

/// Carries every excess. Month 0 is December of the year before; day 0 stays. A year carried past what its
/// field holds wraps around.
void vexasn_UTCNormalize(VEXASNUTCDateTime& time);
/// A normalised copy.
VEXASNUTCDateTime vexasn_UTCCopy(const VEXASNUTCDateTime& time);

/// Drops the milliseconds. `tm_wday`, `tm_yday` and `tm_isdst` are 0.
std::tm vexasn_UTC2TM(const VEXASNUTCDateTime& time);
/// No field may be negative.
VEXASNUTCDateTime vexasn_TM2UTC(std::tm fields);
/// The present moment, in whole seconds.
VEXASNUTCDateTime vexasn_UTCNow();

bool vexasn_UTCEQ(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
bool vexasn_UTCNE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
bool vexasn_UTCLT(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
bool vexasn_UTCLE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
bool vexasn_UTCGT(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
bool vexasn_UTCGE(const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b);
