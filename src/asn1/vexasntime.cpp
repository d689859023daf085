/*
 * Reads, writes, normalizes and shifts UTCTime, GeneralizedTime and the choice between the two.
 * The helpers for a single type take a Syntax, which supplies the parser and formatter, so both
 * types run through the same code. Reading goes from text to a ZonedTime and then through a check
 * that the date exists; writing formats first and stores only what could be formatted. The choice
 * reads its value as a date in UTC, turns that into seconds for shifting and comparing, and on
 * writing picks the alternative by the year.
 */
#include <vex/asn1/vexasntime.h>

#include "asn1/calendar.h"
#include "asn1/timetext.h"

#include <tuple>

using vex::Calendar;
using vex::ZonedTime;

namespace {

/// All that tells the two time types apart.
struct Syntax {
    // Both functions return an empty optional to refuse their input; the callers turn that into a
    // status.
    std::optional<ZonedTime> (*parse)(VEXASNCBuffer text);
    std::optional<std::string> (*format)(const ZonedTime& time);
    // What getTime reports if the octets cannot be viewed; the two types answer this differently.
    int statusWithoutValue;
};

constexpr Syntax utcSyntax{vex::parseUTCTime, vex::formatUTCTime, ASN_VALUE_NOT_SET};
constexpr Syntax generalizedSyntax{vex::parseGeneralizedTime, vex::formatGeneralizedTime,
                                   ASN_INVALID_ENCODING};

int getTime(const VEXASNOctetString& object, const Syntax& syntax, ZonedTime& time) {
    VEXASNCBuffer text;
    if (object.get_view(text) != 0)
        return syntax.statusWithoutValue;
    const auto parsed = syntax.parse(text);
    if (!parsed)
        return ASN_INVALID_ENCODING;
    // Assigned before the check below, so after ASN_INVALID_VALUE the argument holds the refused
    // fields. Callers must go by the status.
    time = *parsed;
    // Text that does not parse is an invalid encoding; text that parses into a date that does not
    // exist is an invalid value.
    return vex::exists(time.fields) ? 0 : ASN_INVALID_VALUE;
}

/// The arguments of `get_value`, from the year to the minutes of the zone.
using Fields = std::tuple<unsigned int&, unsigned int&, unsigned int&, unsigned int&, unsigned int&,
                          unsigned int&, unsigned int&, int&, int&>;

int getFields(const VEXASNOctetString& object, const Syntax& syntax, Fields fields) {
    ZonedTime time{};
    if (const int status = getTime(object, syntax, time))
        return status;
    const auto& [year, month, day, hour, minute, second, millisecond] = time.fields;
    // Assigning to a tuple of references writes through to the caller's variables. It happens only
    // on success, and the order must match that of Fields.
    fields = std::tie(year, month, day, hour, minute, second, millisecond, time.zoneHours, time.zoneMinutes);
    return 0;
}

/// Keeps the value held before when `time` is refused, so that a step out of range loses nothing.
int setTime(VEXASNOctetString& object, const Syntax& syntax, const ZonedTime& time) {
    const auto text = syntax.format(time);
    return text ? object.set_value(VEXASNCBuffer(*text)) : ASN_INVALID_VALUE;
}

int normalizeTime(VEXASNOctetString& object, const Syntax& syntax) {
    // Without a value there is nothing to rewrite, and is_valid decides whether the absence is an
    // error.
    if (!object.is_present())
        return object.is_valid(false) ? 0 : ASN_VALUE_NOT_SET;
    ZonedTime time{};
    if (const int status = getTime(object, syntax, time))
        return status;
    const auto utc = vex::inUTC(time);
    // The zone is already worked into the fields, so the text is written with a zone of zero. An
    // empty result of either step ends in ASN_INVALID_VALUE, with the old value kept.
    const auto text = utc ? syntax.format({*utc, 0, 0}) : std::nullopt;
    return text ? object.set_value(VEXASNCBuffer(*text)) : ASN_INVALID_VALUE;
}

int getSelectedTime(const VEXASNTime& choice, ZonedTime& time) {
    // An alternative may have been set without being selected.
    const bool isUTCTime = choice.selected() == VEXASNChoice::noSelection
                               ? choice.utcTime.is_present()
                               : choice.selected() == VEXASNTime::UTC_TIME;
    // Without a selection, utcTime wins if both are present. If neither is, generalTime is read
    // and its failure returned.
    return isUTCTime ? getTime(choice.utcTime, utcSyntax, time)
                     : getTime(choice.generalTime, generalizedSyntax, time);
}

int selectTime(VEXASNTime& choice, const VEXASNUTCDateTime& time) {
    // The last year of UTCTime still goes to UTCTime; the year after it is the first written as
    // GeneralizedTime.
    const bool isUTCTime = time.year <= vex::lastUTCTimeYear;
    const int status = isUTCTime ? setTime(choice.utcTime, utcSyntax, {time, 0, 0})
                                 : setTime(choice.generalTime, generalizedSyntax, {time, 0, 0});
    // Selects only after the value has been stored, so a refused time leaves the selection as it
    // was.
    return status != 0 ? status : choice.select(isUTCTime ? VEXASNTime::UTC_TIME : VEXASNTime::GENERAL_TIME);
}

/// Whether carrying the excess of each field leaves a year that a setter writes. Asked before the carry,
/// which could take the year past what its field holds and round it back into range.
bool carriesIntoWritableYears(const VEXASNUTCDateTime& time) {
    const auto startOf = [](unsigned int year) {
        return Calendar::gregorian.secondsOf(VEXASNUTCDateTime{year, 1, 1, 0, 0, 0, 0});
    };
    // Whole seconds held in the milliseconds count too: 59 seconds and 1500 milliseconds reach
    // into the next minute, and perhaps the next year.
    const long moment = Calendar::gregorian.secondsOf(time) + time.millisecond / vex::millisecondsPerSecond;
    // The upper bound is the start of the year after the last one, so that the whole of the last
    // year passes.
    return moment >= startOf(vex::firstUTCTimeYear) && moment < startOf(vex::maxFullYear + 1);
}

int shiftTime(VEXASNMerinTime& time, long shift) {
    long seconds = 0;
    const int status = time.get_value(seconds);
    // Works in whole seconds of UTC, so the zone and milliseconds of the old text are not kept.
    // The alternative is chosen anew: a UTCTime moved past its last year becomes a
    // GeneralizedTime.
    return status != 0 ? status : selectTime(time, Calendar::gregorian.dateTimeOf(seconds + shift));
}

}  // namespace

// UTCTime

int VEXASNUTCTime::get_value(unsigned int& year, unsigned int& month, unsigned int& day, unsigned int& hour,
                             unsigned int& minute, unsigned int& second, int& zoneHours,
                             int& zoneMinutes) const {
    // Fields needs a place for milliseconds; this type has none to hand out, so the value is
    // dropped.
    unsigned int millisecond = 0;
    return getFields(*this, utcSyntax,
                     {year, month, day, hour, minute, second, millisecond, zoneHours, zoneMinutes});
}

int VEXASNUTCTime::set_value(unsigned int year, unsigned int month, unsigned int day, unsigned int hour,
                             unsigned int minute, unsigned int second, int zoneHours, int zoneMinutes) {
    return setTime(*this, utcSyntax, {{year, month, day, hour, minute, second, 0}, zoneHours, zoneMinutes});
}

int VEXASNUTCTime::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (const int status = VEXASNOctetString::decode_value(in, length))
        return status;
    // Checks the form alone, after the octets have been stored. A date that parses but does not
    // exist is refused later, by getTime.
    return vex::parseUTCTime(octets().view()) ? 0 : ASN_INVALID_ENCODING;
}

int VEXASNUTCTime::normalize() {
    return normalizeTime(*this, utcSyntax);
}

// GeneralizedTime

int VEXASNGeneralizedTime::get_value(unsigned int& year, unsigned int& month, unsigned int& day,
                                     unsigned int& hour, unsigned int& minute, unsigned int& second,
                                     unsigned int& millisecond, int& zoneHours, int& zoneMinutes) const {
    return getFields(*this, generalizedSyntax,
                     {year, month, day, hour, minute, second, millisecond, zoneHours, zoneMinutes});
}

int VEXASNGeneralizedTime::set_value(unsigned int year, unsigned int month, unsigned int day,
                                     unsigned int hour, unsigned int minute, unsigned int second,
                                     unsigned int millisecond, int zoneHours, int zoneMinutes) {
    return setTime(*this, generalizedSyntax,
                   {{year, month, day, hour, minute, second, millisecond}, zoneHours, zoneMinutes});
}

int VEXASNGeneralizedTime::decode_value(VEXASNCBuffer& in, unsigned long length) {
    if (const int status = VEXASNOctetString::decode_value(in, length))
        return status;
    return vex::parseGeneralizedTime(octets().view()) ? 0 : ASN_INVALID_ENCODING;
}

int VEXASNGeneralizedTime::normalize() {
    return normalizeTime(*this, generalizedSyntax);
}

VEXASNUTCDateTime vexasn_Gen2UTC(const VEXASNGeneralizedTime& time) {
    ZonedTime written{};
    // An unreadable time gives a date with all fields zero, which is the only sign of failure.
    if (getTime(time, generalizedSyntax, written) != 0)
        return {};
    written.fields.millisecond = 0;
    return vexasn_UTCCopy(written.fields);
}

// Time

VEXASNTime::VEXASNTime(VEXASNSecurityType security) : VEXASNChoice(security) {
    register_children({&utcTime, &generalTime});
}

// The other overloads of get_value rest on this one, through the seconds, and so share its
// treatment of zones and milliseconds.
int VEXASNMerinTime::get_value(VEXASNUTCDateTime& time) const {
    ZonedTime written{};
    if (const int status = getSelectedTime(*this, written))
        return status;
    written.fields.millisecond = 0;
    // A time written without a zone is taken as UTC. The marker must be replaced before inUTC,
    // which would otherwise be handed it as a zone.
    if (written.zoneHours == VEXASNGeneralizedTime::localZone)
        written.zoneHours = 0;
    const auto utc = vex::inUTC(written);
    if (!utc)
        return ASN_INVALID_VALUE;
    time = *utc;
    return 0;
}

int VEXASNMerinTime::get_value(long& seconds) const {
    VEXASNUTCDateTime time{};
    const int status = get_value(time);
    if (status == 0)
        seconds = Calendar::gregorian.secondsOf(time);
    return status;
}

int VEXASNMerinTime::get_value(std::tm& fields) const {
    long seconds = 0;
    const int status = get_value(seconds);
    if (status == 0)
        fields = Calendar::gregorian.fieldsOf(seconds);
    return status;
}

int VEXASNMerinTime::get_value(VEXVariantTime& time) const {
    long seconds = 0;
    const int status = get_value(seconds);
    if (status == 0)
        time = seconds;
    return status;
}

int VEXASNMerinTime::get_value(VEXASNGeneralizedTime& time) const {
    long seconds = 0;
    const int status = get_value(seconds);
    // Whichever alternative is held, the result is a GeneralizedTime in UTC without milliseconds.
    return status != 0 ? status
                       : setTime(time, generalizedSyntax, {Calendar::gregorian.dateTimeOf(seconds), 0, 0});
}

int VEXASNMerinTime::set_value(const std::tm* fields) {
    return fields ? selectTime(*this, vex::asDateTime(*fields)) : ASN_INVALID_VALUE;
}

int VEXASNMerinTime::set_value(const VEXASNUTCDateTime& time) {
    if (!carriesIntoWritableYears(time))
        return ASN_INVALID_VALUE;
    // Carries excess fields, so 10:75 becomes 11:15, and the std::tm, which has no milliseconds,
    // drops those left over.
    const std::tm fields = vexasn_UTC2TM(time);
    return set_value(&fields);
}

int VEXASNMerinTime::set_now() {
    return set_value(vexasn_UTCNow());
}

int VEXASNMerinTime::add_hours(int hours) {
    return shiftTime(*this, hours * vex::secondsPerHour);
}

int VEXASNMerinTime::add_seconds(int seconds) {
    return shiftTime(*this, seconds);
}

int VEXASNMerinTime::compare(const VEXASNMerinTime& a, const VEXASNMerinTime& b) {
    long first = 0;
    long second = 0;
    // Moments are compared rather than texts, so 12:00 at +0200 equals 10:00 in UTC, and times
    // within the same second are equal. If either cannot be read, the general comparison decides.
    if (a.get_value(first) != 0 || b.get_value(second) != 0)
        return VEXASNObject::compare(a, b);
    return vex::compareMoments(first, second);
}
