#pragma once

#include <vex/asn1/vexasnchoice.h>
#include <vex/asn1/vexasnoctetstring.h>
#include <vex/asn1/vexasnutcdatetime.h>
#include <vex/asn1/vexvarianttime.h>

#include <ctime>

// The two time types keep the text of their encoding. Decoding checks its form (ASN_INVALID_ENCODING) but not
// the range of its fields, so that what was read is written back unchanged. Fields that name no moment make
// the getters and `normalize` give ASN_INVALID_VALUE: a month outside 1 to 12, a day outside its month, an
// hour above 23, a minute above 59 or a second above 60 (60 itself is a leap second).
//
// A zone is given as hours and minutes east of UTC, both with the same sign and within 14 and 59. A setter
// gives ASN_INVALID_VALUE for any other, for fields that the getters would refuse, taken in their own zone,
// and for a field with too many digits; the object then keeps the value it had.

/// UTCTime (X.680, 47): YYMMDDhhmm[ss], then Z, +hhmm or -hhmm. Its years run from 1950 to 2049 (RFC 5280,
/// 4.1.2.5.1), and are given in full.
class VEXASNUTCTime : public VEXASNOctetString {
public:
    explicit VEXASNUTCTime(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNOctetString(VEXASN_TAG_UTC_TIME, security) {}

    /// The fields as they are written.
    int get_value(unsigned int& year, unsigned int& month, unsigned int& day, unsigned int& hour,
                  unsigned int& minute, unsigned int& second, int& zoneHours, int& zoneMinutes) const;
    /// Writes the fields and the zone as they are given.
    int set_value(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                  unsigned int minute, unsigned int second, int zoneHours, int zoneMinutes);

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    /// Rewrites the value in UTC, with seconds. After a failure it is unchanged.
    int normalize() override;
};

/// GeneralizedTime (X.680, 46): YYYYMMDDhhmmss[.fraction], then Z, +hhmm, -hhmm or nothing, in at most 19
/// characters.
class VEXASNGeneralizedTime : public VEXASNOctetString {
public:
    /// The `zoneHours` of a text without a zone.
    static constexpr int localZone = 100;

    explicit VEXASNGeneralizedTime(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNOctetString(VEXASN_TAG_GENERALIZED_TIME, security) {}

    /// The fields as they are written. Without a value, ASN_INVALID_ENCODING.
    int get_value(unsigned int& year, unsigned int& month, unsigned int& day, unsigned int& hour,
                  unsigned int& minute, unsigned int& second, unsigned int& millisecond, int& zoneHours,
                  int& zoneMinutes) const;
    /// Writes the moment in UTC, with no trailing zero in its fraction (X.690, 11.7).
    int set_value(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                  unsigned int minute, unsigned int second, unsigned int millisecond, int zoneHours,
                  int zoneMinutes);

    int decode_value(VEXASNCBuffer& in, unsigned long length) override;
    /// Rewrites the value in UTC; ASN_INVALID_VALUE when it has no zone. After a failure it is unchanged.
    int normalize() override;
};

/// The fields from year to second, normalised; the fraction and the zone are ignored. All are 0 when `time`
/// cannot be read.
VEXASNUTCDateTime vexasn_Gen2UTC(const VEXASNGeneralizedTime& time);

/// Time (RFC 5280, 4.1).
class VEXASNTime : public VEXASNChoice {
public:
    enum Alternative : int { UTC_TIME = 0, GENERAL_TIME = 1 };

    explicit VEXASNTime(VEXASNSecurityType security = VEXASN_NORMAL);

    VEXASNUTCTime utcTime;
    VEXASNGeneralizedTime generalTime;
};

/// The Time of certificates and CRLs, as a moment in UTC to the second.
///
/// The getters read the selected alternative and pass on its status, so an object that has never had a value
/// gives ASN_INVALID_ENCODING. They apply a numeric zone, and take a text without one as UTC. The setters
/// write a UTCTime up to 2049 and a GeneralizedTime from then on (RFC 5280, 4.1.2.5); a year before 1950 or
/// after 9999 gives ASN_INVALID_VALUE. A refused setter or step changes nothing, in either alternative. The
/// local time zone plays no part.
class VEXASNMerinTime : public VEXASNTime {
public:
    explicit VEXASNMerinTime(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNTime(security) {}

    /// Fills `tm_wday` and `tm_yday` too.
    int get_value(std::tm& fields) const;
    /// Seconds since 1970-01-01 00:00:00 UTC; negative before then.
    int get_value(long& seconds) const;
    int get_value(VEXVariantTime& time) const;
    int get_value(VEXASNGeneralizedTime& time) const;
    int get_value(VEXASNUTCDateTime& time) const;

    /// Writes the fields as they are given. Null gives ASN_INVALID_VALUE.
    int set_value(const std::tm* fields);
    /// Carries the excess of each field into the next first, as vexasn_UTCNormalize does. Day 0, which that
    /// leaves, gives ASN_INVALID_VALUE, and so does an excess that carries the year past 9999, however far.
    int set_value(const VEXASNUTCDateTime& time);
    int set_now();

    /// Move the moment, backwards for a negative count.
    int add_hours(int hours);
    int add_seconds(int seconds);

    /// -1, 0 or 1. Moments no more than a second apart are equal. When either has no readable value,
    /// VEXASNObject::compare.
    static int compare(const VEXASNMerinTime& a, const VEXASNMerinTime& b);
};
