#pragma once

#include <vex/asn1/vexasnutcdatetime.h>
#include <vex/runtime/vexasnbuffer.h>

#include <optional>
#include <string>

// The texts of UTCTime and GeneralizedTime.
namespace vex {

constexpr unsigned int firstUTCTimeYear = 1950;
constexpr unsigned int lastUTCTimeYear = 2049;

/// The fields of a time as they are written, and the offset of their zone.
struct ZonedTime {
    VEXASNUTCDateTime fields;
    int zoneHours;
    int zoneMinutes;
};

/// Nothing when the text does not have the form of the type. The ranges of the fields are not checked.
std::optional<ZonedTime> parseUTCTime(const VEXASNCBuffer& text);
std::optional<ZonedTime> parseGeneralizedTime(const VEXASNCBuffer& text);

/// Nothing when the zone is invalid or a field does not fit. A GeneralizedTime is written in UTC.
std::optional<std::string> formatUTCTime(const ZonedTime& time);
std::optional<std::string> formatGeneralizedTime(const ZonedTime& time);

bool hasValidMonth(const VEXASNUTCDateTime& time);

/// The fields in UTC. Nothing when the zone is invalid, or there is an offset but no date to apply it to.
std::optional<VEXASNUTCDateTime> inUTC(const ZonedTime& time);

}  // namespace vex
