/*
 * Turns the texts of UTCTime and GeneralizedTime into fields with a zone offset, and back. A
 * parser wraps its buffer in a Scanner, which moves that buffer forward and remembers a missing
 * digit, so the parser asks succeeded() once after its last read. Parsing judges only the form,
 * while the formatters also demand fields and a zone in range. A UTCTime is written with its own
 * offset, but a GeneralizedTime passes through inUTC() first and is checked again afterwards.
 */
#include "asn1/timetext.h"

#include <vex/asn1/vexasntime.h>

#include "asn1/calendar.h"

#include <cstdlib>

namespace vex {
namespace {

constexpr unsigned int radix = 10;
constexpr unsigned int fieldDigits = 2;
constexpr unsigned int fullYearDigits = 4;
constexpr unsigned int millisecondDigits = 3;

constexpr unsigned int yearsPerCentury = 100;
constexpr int maxZoneHours = 14;
constexpr int maxZoneMinutes = 59;
constexpr unsigned long maxGeneralizedLength = 19;

/// Consumes a text from the front. A missing digit is remembered, so that one check at the end will do.
class Scanner {
public:
    explicit Scanner(VEXASNCBuffer& text) : text_(text) {}

    bool atEnd() const { return text_.empty(); }
    // At the end of the text the first octet reads as 0, so this is false there without a test of
    // its own.
    bool atDigit() const { return text_[0] >= '0' && text_[0] <= '9'; }
    bool succeeded() const { return !failed_; }

    /// Consumes `character` if it comes next.
    bool accept(unsigned char character) {
        const bool found = text_[0] == character;
        text_.skip(found ? 1 : 0);
        return found;
    }

    // A character that is no digit is consumed and folded into the value all the same, so the
    // result means nothing unless succeeded() holds in the end.
    unsigned int number(unsigned int digits) {
        unsigned int value = 0;
        for (; digits > 0; --digits, text_.skip(1)) {
            failed_ |= !atDigit();
            value = value * radix + (text_[0] - '0');
        }
        return value;
    }

private:
    VEXASNCBuffer& text_;
    bool failed_ = false;
};

// Each call moves the scanner on by two digits, so these statements must stay in the order of the
// text.
void scanMonthToMinute(Scanner& text, VEXASNUTCDateTime& fields) {
    fields.month = text.number(fieldDigits);
    fields.day = text.number(fieldDigits);
    fields.hour = text.number(fieldDigits);
    fields.minute = text.number(fieldDigits);
}

/// Scans at least one digit. Those beyond the milliseconds are dropped.
unsigned int scanFraction(Scanner& text) {
    unsigned int milliseconds = 0;
    unsigned int weight = millisecondsPerSecond;
    // The body runs before the test, so a decimal sign with no digit after it counts as a missing
    // digit and fails the parse.
    do {
        // The weight runs 100, 10, 1 and then 0, so "1234" gives 100 + 20 + 3 + 0 = 123, and
        // further digits are consumed without effect.
        weight /= radix;
        milliseconds += weight * text.number(1);
    } while (text.atDigit());
    return milliseconds;
}

// False only when no zone starts here. Missing digits in an offset are left to succeeded(), and
// 'Z' leaves the offset as the caller set it.
bool scanZone(Scanner& text, ZonedTime& time) {
    const bool west = text.accept('-');
    if (!west && !text.accept('+'))
        return text.accept('Z');
    // Hours and minutes both carry the sign, so "-0030" becomes 0 and -30 and stays west although
    // its hours are zero.
    const int sign = west ? -1 : 1;
    time.zoneHours = sign * static_cast<int>(text.number(fieldDigits));
    time.zoneMinutes = sign * static_cast<int>(text.number(fieldDigits));
    return true;
}

bool hasOffset(const ZonedTime& time) {
    return time.zoneHours != 0 || time.zoneMinutes != 0;
}

bool hasValidZone(const ZonedTime& time) {
    // The product is negative only when hours and minutes have opposite signs, as in +1 and -30.
    // The ranges are tested first, which keeps it small.
    return time.zoneHours >= -maxZoneHours && time.zoneHours <= maxZoneHours &&
           time.zoneMinutes >= -maxZoneMinutes && time.zoneMinutes <= maxZoneMinutes &&
           time.zoneHours * time.zoneMinutes >= 0;
}

/// Only what a getter can read back is written, so every field must be in range and fit its digits.
bool canBeWritten(const VEXASNUTCDateTime& time) {
    // exists() sets no upper bound on the year and does not look at the milliseconds, so both are
    // tested here.
    return time.year <= maxFullYear && time.millisecond < millisecondsPerSecond && exists(time);
}

/// The last `digits` digits of `value`.
std::string formatNumber(unsigned int value, unsigned int digits) {
    // Filled from the right, and higher digits are dropped: 2049 in two digits gives "49", which
    // is how a UTCTime loses its century.
    std::string text(digits, '0');
    for (; digits > 0; value /= radix)
        text[--digits] = static_cast<char>('0' + value % radix);
    return text;
}

std::string formatYearToSecond(const VEXASNUTCDateTime& time, unsigned int yearDigits) {
    std::string text = formatNumber(time.year, yearDigits);
    for (const unsigned int field : {time.month, time.day, time.hour, time.minute, time.second})
        text += formatNumber(field, fieldDigits);
    return text;
}

std::string formatFraction(unsigned int milliseconds) {
    // Without this return, zero would leave a lone point, since no digit other than '0' would be
    // found.
    if (milliseconds == 0)
        return {};
    const std::string digits = formatNumber(milliseconds, millisecondDigits);
    // Trailing zeros go and leading ones stay: 120 gives ".12" and 5 gives ".005".
    return '.' + digits.substr(0, digits.find_last_not_of('0') + 1);
}

std::string formatZone(const ZonedTime& time) {
    if (!hasOffset(time))
        return "Z";
    // The minutes are asked too, since an offset of less than an hour has its sign only there.
    const char sign = time.zoneHours < 0 || time.zoneMinutes < 0 ? '-' : '+';
    return sign + formatNumber(std::abs(time.zoneHours), fieldDigits) +
           formatNumber(std::abs(time.zoneMinutes), fieldDigits);
}

}  // namespace

std::optional<ZonedTime> takeUTCTime(VEXASNCBuffer& text) {
    Scanner scanner(text);
    ZonedTime time{};
    const unsigned int yearOfCentury = scanner.number(fieldDigits);
    // Puts the two digits into the century that ends in 2049: 49 gives 2049 - 0, 50 gives 2049 -
    // 99 = 1950, and 99 gives 2049 - 50 = 1999.
    time.fields.year = lastUTCTimeYear - (lastUTCTimeYear - yearOfCentury) % yearsPerCentury;
    scanMonthToMinute(scanner, time.fields);
    // The seconds may be left out, and then stay 0 from the initialization.
    if (scanner.atDigit())
        time.fields.second = scanner.number(fieldDigits);
    return scanZone(scanner, time) && scanner.succeeded() ? std::optional(time) : std::nullopt;
}

std::optional<ZonedTime> parseUTCTime(VEXASNCBuffer text) {
    const auto time = takeUTCTime(text);
    // Looks at what takeUTCTime() left over, so it must come after that call. The buffer is a
    // copy, and the caller's does not move.
    return text.empty() ? time : std::nullopt;
}

std::optional<ZonedTime> parseGeneralizedTime(VEXASNCBuffer text) {
    // Year to second takes 14 characters, which leaves five: enough for ".123Z" or for "+0130",
    // but not for a fraction and an offset together.
    if (text.size() > maxGeneralizedLength)
        return std::nullopt;
    Scanner scanner(text);
    ZonedTime time{};
    time.fields.year = scanner.number(fullYearDigits);
    scanMonthToMinute(scanner, time.fields);
    time.fields.second = scanner.number(fieldDigits);
    if (scanner.accept('.') || scanner.accept(','))
        time.fields.millisecond = scanFraction(scanner);
    if (scanner.atEnd())
        time.zoneHours = VEXASNGeneralizedTime::localZone;
    else if (!scanZone(scanner, time))
        return std::nullopt;
    // The end is tested again because scanZone() stops after the zone, whatever follows it.
    return scanner.succeeded() && scanner.atEnd() ? std::optional(time) : std::nullopt;
}

std::optional<std::string> formatUTCTime(const ZonedTime& time) {
    const unsigned int year = time.fields.year;
    // Two digits can't tell one century from another, so a year outside 1950 to 2049 is refused,
    // not cut short.
    if (year < firstUTCTimeYear || year > lastUTCTimeYear || !canBeWritten(time.fields) ||
        !hasValidZone(time))
        return std::nullopt;
    return formatYearToSecond(time.fields, fieldDigits) + formatZone(time);
}

std::optional<std::string> formatGeneralizedTime(const ZonedTime& time) {
    // The fields are checked as given, since the zone would carry a day past its month into the next.
    const auto utc = canBeWritten(time.fields) ? inUTC(time) : std::nullopt;
    // The shift can leave the four-digit years: 23:30 on 31 December 9999 at -0100 is already in
    // year 10000.
    if (!utc || !canBeWritten(*utc))
        return std::nullopt;
    return formatYearToSecond(*utc, fullYearDigits) + formatFraction(utc->millisecond) + 'Z';
}

bool hasValidMonth(const VEXASNUTCDateTime& time) {
    return time.month >= 1 && time.month <= monthsPerYear;
}

bool exists(const VEXASNUTCDateTime& time) {
    // The month is tested first, so daysIn() is asked only about months from 1 to 12.
    return hasValidMonth(time) && time.day >= 1 &&
           time.day <= Calendar::gregorian.daysIn(time.year, time.month) && time.hour < hoursPerDay &&
           time.minute < minutesPerHour && time.second <= secondsPerMinute;
}

long momentOf(const ZonedTime& time) {
    // Both parts carry their own sign, so -0130 is -3600 - 1800 = -5400 seconds. Subtracting it
    // makes the moment later, as a zone west of Greenwich is behind UTC.
    const long offset = time.zoneHours * secondsPerHour + time.zoneMinutes * secondsPerMinute;
    return Calendar::gregorian.secondsOf(time.fields) - offset;
}

std::optional<VEXASNUTCDateTime> inUTC(const ZonedTime& time) {
    // Without an offset the fields come back unchecked, even if they name no date.
    if (!hasOffset(time))
        return time.fields;
    if (!hasValidZone(time) || !hasValidMonth(time.fields))
        return std::nullopt;
    // A zone is whole minutes, so the seconds stay out of it, and a leap second stays one.
    const long seconds = momentOf(time) - time.fields.second;
    // An offset can move a time to before the start of year 0, such as 00:30 on its first day at
    // +0100, and that gives nothing.
    if (seconds < Calendar::gregorian.secondsOf(VEXASNUTCDateTime{0, 1, 1, 0, 0, 0, 0}))
        return std::nullopt;
    VEXASNUTCDateTime utc = Calendar::gregorian.dateTimeOf(seconds);
    utc.second = time.fields.second;
    utc.millisecond = time.fields.millisecond;
    return utc;
}

}  // namespace vex
