#pragma once

#include <ctime>

/// A moment in UTC as a count of days since 1900-01-01, with a fraction; negative before then.
///
/// Every fourth year is a leap year on this scale, 1900 and 2100 included. All real dates convert and order
/// correctly, but `tm_wday`, `tm_yday` and fields that overflow past the end of February can be relied on
/// only from 1901 to 2099.
class VEXVariantTime {
public:
    /// A field outside its range moves the moment by as much. `fields` must not be null.
    VEXVariantTime(const std::tm* fields);
    /// From seconds since 1970-01-01 00:00:00 UTC.
    VEXVariantTime(long seconds);
    VEXVariantTime(const VEXVariantTime&) = default;
    virtual ~VEXVariantTime() = default;

    VEXVariantTime& operator=(const VEXVariantTime&) = default;
    VEXVariantTime& operator=(const std::tm* fields) { return *this = VEXVariantTime(fields); }
    VEXVariantTime& operator=(long seconds) { return *this = VEXVariantTime(seconds); }

    /// Fills every field, to the nearest second. Returns 0.
    int get_value(std::tm& fields) const;

    /// -1, 0 or 1. Moments no more than a second apart are equal.
    static int compare(const VEXVariantTime& a, const VEXVariantTime& b);

private:
    double days_;
};
