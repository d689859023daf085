#pragma once

#include <vex/asn1/vexasnutcdatetime.h>

#include <ctime>

// Calendar arithmetic in 64 bits, without the C library's, which consults the local time zone.
namespace vex {

constexpr long millisecondsPerSecond = 1000;
constexpr long secondsPerMinute = 60;
constexpr long minutesPerHour = 60;
constexpr long hoursPerDay = 24;
constexpr long secondsPerHour = secondsPerMinute * minutesPerHour;
constexpr long secondsPerDay = secondsPerHour * hoursPerDay;
constexpr long monthsPerYear = 12;

/// -1, 0 or 1 for two counts of seconds, which are equal when they are no more than one apart.
constexpr int compareMoments(long a, long b) {
    constexpr long tolerance = 1;
    return a - b < -tolerance ? -1 : static_cast<int>(a - b > tolerance);
}

/// Converts between broken-down times and seconds since the start of 1970, under one rule for leap years.
class Calendar {
public:
    /// Leap years as everybody counts them, extended backwards.
    static const Calendar gregorian;
    /// A leap year every fourth year, without exception.
    static const Calendar quadrennial;

    /// A field outside its range moves the result by as much.
    long secondsOf(const std::tm& fields) const;
    long secondsOf(const VEXASNUTCDateTime& time) const;

    /// Fills every field; `tm_isdst` is 0.
    std::tm fieldsOf(long seconds) const;
    VEXASNUTCDateTime dateTimeOf(long seconds) const;

    /// The length of a month from 1 to 12.
    long daysIn(long year, long month) const;

private:
    struct Date {
        long year;
        long month;  ///< from 0
        long day;    ///< from 0
    };

    constexpr explicit Calendar(bool skipsCenturies) : skipsCenturies_(skipsCenturies) {}

    long leapYearsBefore(long year) const;
    long dayNumberOf(const Date& date) const;
    Date dateOf(long dayNumber) const;

    bool skipsCenturies_;
};

/// The same fields under the other type's conventions. Nothing is carried, and milliseconds are 0.
VEXASNUTCDateTime asDateTime(const std::tm& fields);
std::tm asFields(const VEXASNUTCDateTime& time);

}  // namespace vex
