#include <vex/asn1/vexvarianttime.h>

#include "asn1/calendar.h"

#include <cmath>

using vex::Calendar;

namespace {

/// 1970-01-01 on a scale that counts 1900 as a leap year.
constexpr double epochDay = 25568.0;

double daysOf(const std::tm& fields) {
    return epochDay + static_cast<double>(Calendar::quadrennial.secondsOf(fields)) / vex::secondsPerDay;
}

/// Every moment is made of whole seconds, so rounding takes away just the error of the fraction.
long secondsOf(double days) {
    return std::lround((days - epochDay) * vex::secondsPerDay);
}

}  // namespace

VEXVariantTime::VEXVariantTime(const std::tm* fields) : days_(daysOf(*fields)) {}

// By way of the date, because the scale has leap days that the count of seconds has not.
VEXVariantTime::VEXVariantTime(long seconds) : days_(daysOf(Calendar::gregorian.fieldsOf(seconds))) {}

int VEXVariantTime::get_value(std::tm& fields) const {
    fields = Calendar::quadrennial.fieldsOf(secondsOf(days_));
    return 0;
}

int VEXVariantTime::compare(const VEXVariantTime& a, const VEXVariantTime& b) {
    return vex::compareMoments(secondsOf(a.days_), secondsOf(b.days_));
}
