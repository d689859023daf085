#pragma once

#include <vex/asn1/vexasnutcdatetime.h>
#include <vex/runtime/vexasnbuffer.h>

#include <optional>
#include <string>

// The texts of UTCTime and GeneralizedTime.
namespace vex {

constexpr unsigned int firstUTCTimeYear = 1950;
constexpr unsigned int lastUTCTimeYear = 2049;
/// The last year that four digits hold.
constexpr unsigned int maxFullYear = 9999;
constexpr unsigned long maxUTCTimeLength = sizeof "YYMMDDhhmmss+hhmm" - 1;

/// The fields of a time as they are written, and the offset of their zone.
struct ZonedTime {
    VEXASNUTCDateTime fields;
    int zoneHours;
    int zoneMinutes;
};

/// Nothing when the text does not have the form of the type. The ranges of the fields are not checked.
std::optional<ZonedTime> parseUTCTime(VEXASNCBuffer text);
std::optional<ZonedTime> parseGeneralizedTime(VEXASNCBuffer text);
/// The same for a UTCTime at the front of `text`, which is consumed. Anything may follow its zone.
std::optional<ZonedTime> takeUTCTime(VEXASNCBuffer& text);

/// Nothing when the zone is invalid, or the fields name no moment or do not fit. A GeneralizedTime is written
/// in UTC.
std::optional<std::string> formatUTCTime(const ZonedTime& time);
std::optional<std::string> formatGeneralizedTime(const ZonedTime& time);

bool hasValidMonth(const VEXASNUTCDateTime& time);
/// Whether the fields name a moment of the calendar. ISO 8601 lets the last second of a minute be a leap
/// second, which no calendar foretells, so second 60 passes.
bool exists(const VEXASNUTCDateTime& time);

/// Seconds since 1970 in UTC. A field or an offset outside its range moves the result by as much.
long momentOf(const ZonedTime& time);

/// The fields in UTC. Nothing when the zone is invalid, or there is an offset but no date to apply it to.
std::optional<VEXASNUTCDateTime> inUTC(const ZonedTime& time);

}  // namespace vex
