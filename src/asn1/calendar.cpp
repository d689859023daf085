#include "asn1/calendar.h"

namespace vex {
namespace {

constexpr long epochYear = 1970;
constexpr long epochWeekday = 4;  // a Thursday
constexpr unsigned int tmBaseYear = 1900;

constexpr long daysPerWeek = 7;
constexpr long daysPerCommonYear = 365;
constexpr long longestMonth = 31;
constexpr long february = 1;
constexpr long daysBeforeMonth[monthsPerYear] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

constexpr long leapInterval = 4;
constexpr long century = 100;
constexpr long leapCycle = 400;

// Division that rounds down, so that times before 1970 need no cases of their own.

long floorDivide(long dividend, long divisor) {
    return dividend / divisor - (dividend % divisor < 0 ? 1 : 0);
}

long floorModulo(long dividend, long divisor) {
    return (dividend % divisor + divisor) % divisor;
}

long secondsOfDay(long hour, long minute, long second) {
    return hour * secondsPerHour + minute * secondsPerMinute + second;
}

}  // namespace

const Calendar Calendar::gregorian(true);
const Calendar Calendar::quadrennial(false);

long Calendar::leapYearsBefore(long year) const {
    const long skipped =
        skipsCenturies_ ? floorDivide(year - 1, century) - floorDivide(year - 1, leapCycle) : 0;
    return floorDivide(year - 1, leapInterval) - skipped;
}

long Calendar::dayNumberOf(const Date& date) const {
    const long year = date.year + floorDivide(date.month, monthsPerYear);
    const long month = floorModulo(date.month, monthsPerYear);
    const long leapDays = leapYearsBefore(month > february ? year + 1 : year) - leapYearsBefore(epochYear);
    return (year - epochYear) * daysPerCommonYear + leapDays + daysBeforeMonth[month] + date.day;
}

Calendar::Date Calendar::dateOf(long dayNumber) const {
    // The mean length of a year gives the year to within one, and the longest month gives the month.
    const long daysPerCycle = dayNumberOf({epochYear + leapCycle, 0, 0});
    long year = epochYear + floorDivide(dayNumber * leapCycle, daysPerCycle) + 1;
    while (dayNumberOf({year, 0, 0}) > dayNumber)
        --year;
    long month = (dayNumber - dayNumberOf({year, 0, 0})) / longestMonth;
    if (dayNumberOf({year, month + 1, 0}) <= dayNumber)
        ++month;
    return {year, month, dayNumber - dayNumberOf({year, month, 0})};
}

long Calendar::daysIn(long year, long month) const {
    return dayNumberOf({year, month, 0}) - dayNumberOf({year, month - 1, 0});
}

long Calendar::secondsOf(const std::tm& fields) const {
    const long day = dayNumberOf({long{fields.tm_year} + tmBaseYear, fields.tm_mon, fields.tm_mday - 1L});
    return day * secondsPerDay + secondsOfDay(fields.tm_hour, fields.tm_min, fields.tm_sec);
}

long Calendar::secondsOf(const VEXASNUTCDateTime& time) const {
    const long day = dayNumberOf({time.year, time.month - 1L, time.day - 1L});
    return day * secondsPerDay + secondsOfDay(time.hour, time.minute, time.second);
}

VEXASNUTCDateTime Calendar::dateTimeOf(long seconds) const {
    const Date date = dateOf(floorDivide(seconds, secondsPerDay));
    const long second = floorModulo(seconds, secondsPerDay);
    return {static_cast<unsigned int>(date.year),
            static_cast<unsigned int>(date.month + 1),
            static_cast<unsigned int>(date.day + 1),
            static_cast<unsigned int>(second / secondsPerHour),
            static_cast<unsigned int>(second % secondsPerHour / secondsPerMinute),
            static_cast<unsigned int>(second % secondsPerMinute),
            0};
}

std::tm Calendar::fieldsOf(long seconds) const {
    const long dayNumber = floorDivide(seconds, secondsPerDay);
    std::tm fields = asFields(dateTimeOf(seconds));
    fields.tm_wday = static_cast<int>(floorModulo(dayNumber + epochWeekday, daysPerWeek));
    fields.tm_yday = static_cast<int>(dayNumber - dayNumberOf({dateOf(dayNumber).year, 0, 0}));
    return fields;
}

VEXASNUTCDateTime asDateTime(const std::tm& fields) {
    return {static_cast<unsigned int>(fields.tm_year) + tmBaseYear,
            static_cast<unsigned int>(fields.tm_mon) + 1,
            static_cast<unsigned int>(fields.tm_mday),
            static_cast<unsigned int>(fields.tm_hour),
            static_cast<unsigned int>(fields.tm_min),
            static_cast<unsigned int>(fields.tm_sec),
            0};
}

std::tm asFields(const VEXASNUTCDateTime& time) {
    std::tm fields{};
    fields.tm_year = static_cast<int>(time.year - tmBaseYear);
    fields.tm_mon = static_cast<int>(time.month - 1);
    fields.tm_mday = static_cast<int>(time.day);
    fields.tm_hour = static_cast<int>(time.hour);
    fields.tm_min = static_cast<int>(time.minute);
    fields.tm_sec = static_cast<int>(time.second);
    return fields;
}

}  // namespace vex
