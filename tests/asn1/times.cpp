/*
 * Runs the time types through tables that pair an input with its expected outcome. A case goes
 * into an object by readText, load or a setter and comes back as a plain string through fieldsOf,
 * after or momentOf. A failing status becomes its name in that same string, so one column can hold
 * a result or a refusal. Expected values stand in the tables or come from libcrypto, gmtime_r or
 * the clock. Many tables run on one object, so state left over from an earlier case shows.
 */
#include "structures.h"

#include "support/system.h"

#include <openssl/asn1.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

using namespace test;

namespace {

// The two names mark the stage at which an input fails. badText stands for content that the read
// itself refuses; badValue for content of the right shape that is read with status 0 and refused
// later. expectFields picks the expected read status by this difference, so a table must not mix
// them up.
const std::string badText = failure(ASN_INVALID_ENCODING);
const std::string badValue = failure(ASN_INVALID_VALUE);

template <class... Numbers>
std::string joined(Numbers... numbers) {
    // Each number brings a leading space and substr(1) drops the first: 5 and 30 make " 5 30",
    // then "5 30". At least one number is needed, as a fold over + has no value for an empty pack.
    return (... + (' ' + std::to_string(numbers))).substr(1);
}

std::string show(const VEXASNUTCDateTime& t) {
    return joined(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

// Raw C library fields: years count from 1900 and months from 0, so 29 February 2100 begins "200 1
// 29". Weekday, day of the year and DST flag are included, which makes this stricter than a
// comparison through vexasn_TM2UTC.
std::string show(const std::tm& t) {
    return joined(t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday, t.tm_yday,
                  t.tm_isdst);
}

std::tm gmtimeOf(long seconds) {
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return fields;
}

// Builds the encoding by hand, so that content which no setter would write can be read too. The
// length takes one octet in the short form, which holds only for content under 128 octets.
int readText(VEXASNObject& time, unsigned long tag, const std::string& content) {
    VEXASNBuffer encoding;
    encoding.append(static_cast<unsigned char>(tag));
    encoding.append(static_cast<unsigned char>(content.size()));
    encoding.append(VEXASNCBuffer(content));
    return time.read(encoding);
}

/// Reads a UTCTime, or else a GeneralizedTime.
void load(VEXASNMerinTime& time, const std::string& content) {
    // The type is found by trial: "20240101120000Z" is refused as a UTCTime and then read as a
    // GeneralizedTime. A fatal failure of the second read leaves only this function; the caller
    // goes on with whatever the object then holds.
    if (readText(time, VEXASN_TAG_UTC_TIME, content) != 0) {
        ASSERT_EQ(readText(time, VEXASN_TAG_GENERALIZED_TIME, content), 0) << content;
    }
}

/// The text that the object writes after a call that gave `status`.
std::string after(int status, const VEXASNObject& time) {
    // The four hex digits dropped are the tag and a one-octet length. Both arguments are evaluated
    // before this body runs, so after(time.add_hours(1), time) shows the changed object. Passing 0
    // shows the text whatever the last call returned.
    return status == 0 ? text(unhex(der(time).substr(4))) : failure(status);
}

// This getter has no milliseconds, so t.millisecond keeps the 0 of its initializer and still takes
// its place in the text: "9901020304+0530" gives "1999 1 2 3 4 0 0 5 30".
std::string fieldsOf(const VEXASNUTCTime& time) {
    VEXASNUTCDateTime t{};
    int hours = 0;
    int minutes = 0;
    const int status = time.get_value(t.year, t.month, t.day, t.hour, t.minute, t.second, hours, minutes);
    return status == 0 ? show(t) + ' ' + joined(hours, minutes) : failure(status);
}

std::string fieldsOf(const VEXASNGeneralizedTime& time) {
    VEXASNUTCDateTime t{};
    int hours = 0;
    int minutes = 0;
    const int status =
        time.get_value(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, hours, minutes);
    return status == 0 ? show(t) + ' ' + joined(hours, minutes) : failure(status);
}

template <class Time>
void expectFields(std::initializer_list<Recoding> cases) {
    Time time;
    for (const auto& [input, outcome] : cases) {
        // Only badText means that the read fails. Month 13, for one, has to be read with status 0,
        // since the fields are judged later, by get_value.
        EXPECT_EQ(readText(time, time.get_tag(), input), outcome == badText ? ASN_INVALID_ENCODING : 0)
            << input;
        // A refused read may leave nothing to ask for. If the object still counts as present, its
        // getter has to give the same refusal, so a former value cannot show through.
        if (time.is_present()) {
            EXPECT_EQ(fieldsOf(time), outcome) << input;
        }
    }
}

template <class Time>
void expectNormalForms(std::initializer_list<Recoding> cases) {
    Time time;
    // Without a value normalize fails, unless the object is optional: then absence is a valid
    // state and there is nothing to do.
    EXPECT_EQ(time.normalize(), ASN_VALUE_NOT_SET);
    time.set_optional(true);
    EXPECT_EQ(time.normalize(), 0);
    for (const auto& [input, outcome] : cases) {
        ASSERT_EQ(readText(time, time.get_tag(), input), 0) << input;
        EXPECT_EQ(after(time.normalize(), time), outcome) << input;
        // Looks at the content whatever normalize returned: a refusal has to leave the input as it
        // was read.
        EXPECT_EQ(after(0, time), outcome == badValue ? input : outcome);
    }
}

struct Setting {
    VEXASNUTCDateTime time;
    int zoneHours;
    int zoneMinutes;
    std::string outcome;
};

// Two-digit years run from 1950 to 2049: 50 gives 1950 and 49 gives 2049. Missing seconds count as
// 0, and second 60 passes as a leap second where 61 does not. A negative zone puts its sign on
// both parts, so -0130 gives -1 and -30.
TEST(UTCTime, ReadsItsFourFormsAndNoOther) {
    expectFields<VEXASNUTCTime>({{"491231235959Z", "2049 12 31 23 59 59 0 0 0"},
                                 {"5001020304Z", "1950 1 2 3 4 0 0 0 0"},
                                 {"9901020304+0530", "1999 1 2 3 4 0 0 5 30"},
                                 {"000102030405-0130", "2000 1 2 3 4 5 0 -1 -30"},
                                 {"240229235960Z", "2024 2 29 23 59 60 0 0 0"},
                                 {"241301000000Z", badValue},
                                 {"240001000000Z", badValue},
                                 {"240100000000Z", badValue},
                                 {"230229000000Z", badValue},
                                 {"240431000000Z", badValue},
                                 {"240101240000Z", badValue},
                                 {"240101236000Z", badValue},
                                 {"240101235961Z", badValue},
                                 {"240199999999Z", badValue}});
    for (const char* input :
         {"", "2401011200", "240101120000", "24010112000Z", "240101120000z", "240101120000ZZ",
          "240101120000+01", "2401011200+01000", "24 101120000Z", "240101120000.5Z", "20240101120000Z"})
        expectFields<VEXASNUTCTime>({{input, badText}});
    // An object without a value answers differently by type: a UTCTime says that no value is set,
    // a GeneralizedTime reports an invalid encoding.
    EXPECT_EQ(fieldsOf(VEXASNUTCTime()), failure(ASN_VALUE_NOT_SET));
}

// Fractions are cut to milliseconds, not rounded: .5 gives 500 and .1239 gives 123. Zone hours of
// 100 mark a text that names no zone.
TEST(GeneralizedTime, ReadsFractionsAndZones) {
    expectFields<VEXASNGeneralizedTime>({{"99991231235959Z", "9999 12 31 23 59 59 0 0 0"},
                                         {"20240102030405.5Z", "2024 1 2 3 4 5 500 0 0"},
                                         {"20240102030405,012Z", "2024 1 2 3 4 5 12 0 0"},
                                         {"20240102030405.1239", "2024 1 2 3 4 5 123 100 0"},
                                         {"20240102030405", "2024 1 2 3 4 5 0 100 0"},
                                         {"20240102030405-0030", "2024 1 2 3 4 5 0 0 -30"},
                                         {"20000229030405Z", "2000 2 29 3 4 5 0 0 0"},
                                         {"20241302030405Z", badValue},
                                         {"21000229030405Z", badValue},
                                         {"20240230030405", badValue},
                                         {"20240102240000.5Z", badValue}});
    for (const char* input : {"", "202401011200Z", "20240101120000.", "20240101120000.Z",
                              "20240101120000.1234Z", "20240101120000.1+0100", "20240101120000.1+01",
                              "20240101120000+01", "20240101120000Z0", "202401011200000"})
        expectFields<VEXASNGeneralizedTime>({{input, badText}});
    EXPECT_EQ(fieldsOf(VEXASNGeneralizedTime()), badText);
}

// A UTCTime keeps the local fields and the offset side by side, without conversion. An offset of
// -14:59 passes and 15 hours do not; parts of opposite signs, such as 5 and -30, are refused.
// INT_MIN is among the cases because its absolute value does not fit an int.
TEST(UTCTime, WritesTheZoneAsGiven) {
    const Setting cases[] = {{{1950, 1, 2, 3, 4, 5, 0}, 0, 0, "500102030405Z"},
                             {{2049, 1, 1, 12, 0, 0, 0}, 0, 30, "490101120000+0030"},
                             {{2024, 1, 1, 12, 0, 0, 0}, 0, -30, "240101120000-0030"},
                             {{2000, 1, 1, 12, 0, 0, 0}, -14, -59, "000101120000-1459"},
                             {{2024, 1, 1, 12, 0, 0, 0}, 5, -30, badValue},
                             {{2024, 1, 1, 12, 0, 0, 0}, 15, 0, badValue},
                             {{2024, 1, 1, 12, 0, 0, 0}, 0, 60, badValue},
                             {{2024, 1, 1, 12, 0, 0, 0}, INT_MIN, INT_MIN, badValue},
                             {{2024, 1, 1, 12, 0, 100, 0}, 0, 0, badValue},
                             {{1949, 1, 1, 12, 0, 0, 0}, 0, 0, badValue},
                             {{2050, 1, 1, 12, 0, 0, 0}, 0, 0, badValue}};
    VEXASNUTCTime time;
    for (const auto& [t, hours, minutes, outcome] : cases) {
        // The refused cases follow the accepted ones in the table, so each refusal has to keep the
        // last accepted text, "000101120000-1459".
        const std::string before = der(time);
        const int status = time.set_value(t.year, t.month, t.day, t.hour, t.minute, t.second, hours, minutes);
        EXPECT_EQ(after(status, time), outcome) << show(t);
        if (status != 0) {
            EXPECT_EQ(der(time), before) << "a refused setter changes nothing";
        }
    }
}

// This setter converts to UTC by subtracting the zone: 10:00 at -5 hours becomes 15:00Z.
// Milliseconds lose trailing zeros but keep leading ones, so 50 gives .05. The result has to stay
// within the years 0 to 9999, which 23:30 on the last day of 9999 at -1 hour does not. Month 13
// and hour 100 are refused although carrying could turn them into real moments.
TEST(GeneralizedTime, WritesUTCWithTheShortestFraction) {
    const Setting cases[] = {{{2051, 6, 1, 10, 0, 0, 0}, -5, 0, "20510601150000Z"},
                             {{2051, 6, 1, 10, 0, 0, 500}, 5, 0, "20510601050000.5Z"},
                             {{2051, 6, 1, 10, 0, 0, 50}, 0, 0, "20510601100000.05Z"},
                             {{2051, 6, 1, 10, 0, 0, 105}, 0, 0, "20510601100000.105Z"},
                             {{7, 6, 1, 10, 0, 0, 5}, 0, 0, "00070601100000.005Z"},
                             {{2051, 6, 1, 10, 0, 0, 1000}, 0, 0, badValue},
                             {{2051, 13, 1, 10, 0, 0, 0}, 1, 0, badValue},
                             {{2051, 6, 1, 100, 0, 0, 0}, 1, 0, badValue},
                             {{10000, 1, 1, 0, 0, 0, 0}, 1, 0, badValue},
                             {{9999, 12, 31, 23, 30, 0, 0}, -1, 0, badValue},
                             {{0, 1, 1, 0, 0, 0, 0}, 0, 1, badValue}};
    VEXASNGeneralizedTime time;
    for (const auto& [t, hours, minutes, outcome] : cases) {
        const std::string before = der(time);
        const int status =
            time.set_value(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, hours, minutes);
        EXPECT_EQ(after(status, time), outcome) << show(t);
        if (status != 0) {
            EXPECT_EQ(der(time), before) << "a refused setter changes nothing";
        }
    }
}

/// Whether libcrypto takes `text` as a time of the type `tag`, and finds a moment in it.
bool libcryptoReads(unsigned long tag, const std::string& text) {
    const std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> theirs(ASN1_TIME_new(), ASN1_TIME_free);
    const int set = tag == VEXASN_TAG_UTC_TIME ? ASN1_UTCTIME_set_string(theirs.get(), text.c_str())
                                               : ASN1_GENERALIZEDTIME_set_string(theirs.get(), text.c_str());
    std::tm fields{};
    // ASN1_TIME_to_tm is asked only after the text was accepted for its type, so a refused text is
    // not read any further.
    return set == 1 && ASN1_TIME_to_tm(theirs.get(), &fields) == 1;
}

/// The fields and the zone that a setter is given.
struct Given {
    VEXASNUTCDateTime time;
    int zoneHours;
    int zoneMinutes;
};

// Adding 100 keeps the leading zero: 5 becomes 105, then "05". The sign is lost, so the caller
// writes it, and the number has to lie between -99 and 99.
std::string twoDigits(int number) {
    return std::to_string(100 + std::abs(number)).substr(1);
}

/// The text of a setter that took the fields and the zone as they come.
std::string writtenAsGiven(const Given& given, unsigned long tag) {
    const auto& [t, hours, minutes] = given;
    // Adding 10000 fixes the width: 2023 becomes "12023", of which substr(3) leaves "23" and
    // substr(1) leaves "2023". Fields out of range are kept, as in "230430235961Z", so that
    // libcrypto can judge them.
    std::string text = std::to_string(t.year + 10000).substr(tag == VEXASN_TAG_UTC_TIME ? 3 : 1);
    for (const unsigned int field : {t.month, t.day, t.hour, t.minute, t.second})
        text += twoDigits(static_cast<int>(field));
    if (hours == 0 && minutes == 0)
        return text + 'Z';
    return text + (hours < 0 || minutes < 0 ? '-' : '+') + twoDigits(hours) + twoDigits(minutes);
}

int setFields(VEXASNUTCTime& time, const Given& given) {
    const auto& [t, hours, minutes] = given;
    return time.set_value(t.year, t.month, t.day, t.hour, t.minute, t.second, hours, minutes);
}

int setFields(VEXASNGeneralizedTime& time, const Given& given) {
    const auto& [t, hours, minutes] = given;
    return time.set_value(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond, hours, minutes);
}

/// The setter refuses, and keeps the former value, exactly when libcrypto refuses the fields as given; and
/// libcrypto reads what it writes.
template <class Time>
void expectSettingAsLibcryptoReads(const Given& given, const std::string& former) {
    Time time;
    ASSERT_EQ(readText(time, time.get_tag(), former), 0);
    const std::string asGiven = writtenAsGiven(given, time.get_tag());
    const int status = setFields(time, given);
    // libcrypto judges the fields before any conversion. 00:30 on 29 February 2023 at +1 hour
    // would be 23:30 on 28 February in UTC, a real moment, and still has to be refused.
    EXPECT_EQ(failure(status), failure(libcryptoReads(time.get_tag(), asGiven) ? 0 : ASN_INVALID_VALUE))
        << asGiven;
    const std::string written = after(0, time);
    // An accepted text may differ from asGiven, because a GeneralizedTime is written in UTC:
    // 23:59:59 on 29 February 2024 at -1 hour becomes "20240301005959Z". Hence libcrypto only has
    // to read it.
    EXPECT_TRUE(status == 0 ? libcryptoReads(time.get_tag(), written) : written == former) << asGiven;
}

TEST(Times, SettersRefuseWhatNamesNoMoment) {
    const Given cases[] = {{{2023, 2, 29, 0, 0, 0, 0}, 0, 0},    {{2023, 4, 31, 0, 0, 0, 0}, 0, 0},
                           {{2023, 4, 0, 0, 0, 0, 0}, 0, 0},     {{2023, 0, 1, 0, 0, 0, 0}, 0, 0},
                           {{2023, 13, 1, 0, 0, 0, 0}, 0, 0},    {{2023, 4, 30, 24, 0, 0, 0}, 0, 0},
                           {{2023, 4, 30, 23, 60, 0, 0}, 0, 0},  {{2023, 4, 30, 23, 59, 61, 0}, 0, 0},
                           {{2023, 2, 29, 0, 30, 0, 0}, 1, 0},   {{2023, 1, 32, 0, 0, 0, 0}, 0, 1},
                           {{2023, 12, 31, 24, 0, 0, 0}, -1, 0}, {{2024, 2, 29, 23, 59, 59, 0}, -1, 0},
                           {{2000, 2, 29, 0, 0, 0, 0}, 0, 0},    {{2049, 12, 31, 23, 59, 59, 0}, 0, 0}};
    for (const Given& given : cases) {
        expectSettingAsLibcryptoReads<VEXASNUTCTime>(given, "491231235959Z");
        expectSettingAsLibcryptoReads<VEXASNGeneralizedTime>(given, "20491231235959Z");
    }
}

// Normalizing fills in missing seconds and moves the fields to UTC. A leap second survives:
// 00:59:60 at +1 hour becomes 23:59:60 of the day before. The result has to fit the type, so 23:30
// on 31 December 2049 at -1 hour, which falls in 2050, is refused. So is 00:60 at +1 hour, though
// it could carry to midnight.
TEST(Times, NormalizeToUTCOrStayAsTheyAre) {
    expectNormalForms<VEXASNUTCTime>({{"2401011200Z", "240101120000Z"},
                                      {"240101000000+0130", "231231223000Z"},
                                      {"240229233000-0100", "240301003000Z"},
                                      {"240301003000+0100", "240229233000Z"},
                                      {"170101005960+0100", "161231235960Z"},
                                      {"491231233000-0100", badValue},
                                      {"240101000000+1500", badValue},
                                      {"241301000000Z", badValue},
                                      {"240230000000Z", badValue},
                                      {"240101006000+0100", badValue}});
    // A text without a zone cannot be moved to UTC and is refused.
    expectNormalForms<VEXASNGeneralizedTime>({{"21000301003000+0100", "21000228233000Z"},
                                              {"20240101120000,50Z", "20240101120000.5Z"},
                                              {"20240101120000", badValue},
                                              {"20240001120000Z", badValue},
                                              {"20230229233000-0100", badValue}});
}

TEST(MerinTime, AgreesWithTheCLibraryInAnyTimeZone) {
    inChildProcess([] {
        // Local time here runs 12 hours ahead of UTC, 13 in summer, so a getter that went by local
        // time would be far off. TZ belongs to the whole process, hence the child process.
        setenv("TZ", "NZST-12NZDT,M9.5.0,M4.1.0/3", 1);
        tzset();
        constexpr long year0 = -62167219200;
        constexpr long year10000 = 253402300800;
        VEXASNMerinTime time;
        for (long expected = year0; expected < year10000; expected += 53 * 86400 + 3671) {
            const std::tm reference = gmtimeOf(expected);
            char content[32];
            std::strftime(content, sizeof content, "%m%d%H%M%SZ", &reference);
            // The year is padded by hand, as strftime need not give a year below 1000 four digits:
            // year 5 has tm_year -1895, which makes 10005, then "0005". Four digits also make load
            // settle on a GeneralizedTime for each moment.
            load(time, std::to_string(reference.tm_year + 11900).substr(1) + content);
            long seconds = 0;
            std::tm fields{};
            // With | rather than || both getters run and fill their outputs; the result is 0 only
            // if both statuses are.
            ASSERT_EQ(time.get_value(seconds) | time.get_value(fields), 0);
            ASSERT_EQ(seconds, expected);
            ASSERT_EQ(show(fields), show(reference));
        }
    });
}

TEST(MerinTime, GettersGiveTheMomentInUTC) {
    // Fractions are dropped, not rounded, and a text without a zone is taken as UTC, which
    // normalize refuses to do. The last case names a moment in the hour before year 0.
    const Recoding cases[] = {
        {"240101000000+0130", "20231231223000Z"}, {"491231233000-0100", "20500101003000Z"},
        {"20240101120000.9Z", "20240101120000Z"}, {"20240101120000", "20240101120000Z"},
        {"240101000000+9900", badValue},          {"249901000000Z", badValue},
        {"00000101000000+0100", badValue}};
    VEXASNMerinTime time;
    VEXASNGeneralizedTime general;
    EXPECT_EQ(time.get_value(general), ASN_INVALID_ENCODING);
    for (const auto& [input, outcome] : cases) {
        load(time, input);
        EXPECT_EQ(after(time.get_value(general), general), outcome) << input;
    }
    VEXASNUTCDateTime fields{};
    VEXVariantTime variant(0L);
    load(time, "7001020100+0100");
    EXPECT_EQ(time.get_value(fields) | time.get_value(variant), 0);
    EXPECT_EQ(show(fields), "1970 1 2 0 0 0 0");
    EXPECT_EQ(VEXVariantTime::compare(variant, 86400L), 0);
}

/// The moment that libcrypto reads in `text`, taken as the type of the alternative that `time` holds; nothing
/// when libcrypto finds no such moment.
std::optional<long> libcryptoMomentOf(const VEXASNMerinTime& time, const std::string& text) {
    const std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> theirs(ASN1_TIME_new(), ASN1_TIME_free);
    const int set = time.selected() == VEXASNTime::UTC_TIME
                        ? ASN1_UTCTIME_set_string(theirs.get(), text.c_str())
                        : ASN1_GENERALIZEDTIME_set_string(theirs.get(), text.c_str());
    std::tm fields{};
    if (set != 1 || ASN1_TIME_to_tm(theirs.get(), &fields) != 1)
        return std::nullopt;
    // ASN1_TIME_to_tm has already applied the zone, and timegm takes the fields as UTC, where
    // mktime would take them as local time.
    return timegm(&fields);
}

/// The seconds since 1970 when every getter succeeds, or the status that all of them give.
std::string momentOf(const VEXASNMerinTime& time) {
    std::tm fields{};
    VEXVariantTime variant(0L);
    VEXASNGeneralizedTime general;
    VEXASNUTCDateTime record{};
    long seconds = 0;
    const int statuses[] = {time.get_value(fields), time.get_value(variant), time.get_value(general),
                            time.get_value(record), time.get_value(seconds)};
    // Only the statuses are compared; of the values, just the seconds are returned.
    for (const int status : statuses)
        if (status != statuses[0])
            return "getters disagree";
    return statuses[0] == 0 ? std::to_string(seconds) : failure(statuses[0]);
}

TEST(MerinTime, ReadsOnlyMomentsThatExist) {
    // libcrypto also refuses a leap second, which ISO 8601 allows, so none is here.
    const char* texts[] = {"240229235959Z",       "230228235959Z", "20000229120000Z", "240301003000+0100",
                           "20240229233000-0100", "240230000000Z", "230229000000Z",   "21000229120000Z",
                           "240431000000Z",       "240100000000Z", "240199995999Z",   "240101240000Z",
                           "240101236000Z",       "240101235961Z", "20231231236000Z", "99991232000000Z"};
    VEXASNMerinTime time;
    for (const std::string text : texts) {
        load(time, text);
        // Reading judges the shape alone: "240230000000Z" is taken and written back unchanged, and
        // only the getters find that there is no such day.
        EXPECT_EQ(after(0, time), text) << "read as it is written";
        const auto expected = libcryptoMomentOf(time, text);
        EXPECT_EQ(momentOf(time), expected ? std::to_string(*expected) : badValue) << text;
    }
}

// Years up to 2049 are written as a UTCTime and later ones as a GeneralizedTime, and a step may
// cross that border either way. The 999 milliseconds are dropped, so one second is enough to reach
// 2050. INT_MAX seconds are 24855 days and 3:14:07, which lead from 23:00 on 31 December 2049 to
// 02:14:07 on 20 January 2118.
TEST(MerinTime, PicksItsFormByTheYear) {
    VEXASNMerinTime time;
    EXPECT_EQ(after(time.set_value({2049, 12, 31, 23, 59, 59, 999}), time), "491231235959Z");
    EXPECT_EQ(after(time.add_seconds(1), time), "20500101000000Z");
    EXPECT_EQ(after(time.add_hours(1), time), "20500101010000Z");
    EXPECT_EQ(after(time.add_hours(-2), time), "491231230000Z");
    EXPECT_EQ(after(time.add_seconds(INT_MAX), time), "21180120021407Z");
    EXPECT_EQ(after(time.set_value({2100, 2, 28, 12, 0, 0, 0}), time), "21000228120000Z");
    EXPECT_EQ(after(time.add_hours(24), time), "21000301120000Z");
    EXPECT_EQ(time.add_hours(INT_MAX), ASN_INVALID_VALUE);
    EXPECT_EQ(time.set_value({1949, 12, 31, 23, 59, 59, 0}), ASN_INVALID_VALUE);
}

TEST(MerinTime, ChangesNothingWhenAStepOrASetterIsRefused) {
    using Change = std::function<int(VEXASNMerinTime&)>;
    const std::tm year1949 = vexasn_UTC2TM({1949, 12, 31, 23, 59, 59, 0});
    const std::tm year10000 = vexasn_UTC2TM({10000, 1, 1, 0, 0, 0, 0});
    // vexasn_UTC2TM would carry these fields, and normalising leaves day 0.
    std::tm february29 = year1949;
    // Year 123 counts from 1900 and month 1 is February, so this is 29 February 2023. The setter
    // that takes a std::tm has to refuse it, whereas the one that takes a record carries it to 1
    // March.
    february29.tm_year = 123;
    february29.tm_mon = 1;
    february29.tm_mday = 29;
    std::tm hour24 = february29;
    hour24.tm_mday = 28;
    hour24.tm_hour = 24;
    const VEXASNUTCDateTime day0{2023, 4, 0, 0, 0, 0, 0};
    // Carried, each goes past the last year that the field holds, and would come round to 2025 or 2020.
    const VEXASNUTCDateTime overflows[] = {{UINT_MAX, 24313, 1, 0, 0, 0, 0},
                                           {3937055380, UINT_MAX, 1, 0, 0, 0, 0},
                                           {4294961150, 1, 1, 0, UINT_MAX, 0, 0}};
    // The starting texts mix both forms, so a refusal that had already switched the alternative
    // would show in the tag. In overflows[0] the 24313 months carry 2026 years onto UINT_MAX,
    // which comes round to 2025 in 32 bits.
    const std::pair<const char*, Change> cases[] = {
        {"99991231235959Z", [](VEXASNMerinTime& time) { return time.add_seconds(1); }},
        {"99991231235959Z", [](VEXASNMerinTime& time) { return time.add_hours(1); }},
        {"500101000000Z", [](VEXASNMerinTime& time) { return time.add_seconds(-1); }},
        {"491231235959Z", [](VEXASNMerinTime& time) { return time.add_hours(INT_MAX); }},
        {"99991231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(&year1949); }},
        {"20500101000000Z", [&](VEXASNMerinTime& time) { return time.set_value(&year10000); }},
        {"491231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(&year10000); }},
        {"20500101000000Z", [](VEXASNMerinTime& time) { return time.set_value(nullptr); }},
        {"491231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(&february29); }},
        {"20500101000000Z", [&](VEXASNMerinTime& time) { return time.set_value(&hour24); }},
        {"491231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(day0); }},
        {"491231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(overflows[0]); }},
        {"20500101000000Z", [&](VEXASNMerinTime& time) { return time.set_value(overflows[1]); }},
        {"491231235959Z", [&](VEXASNMerinTime& time) { return time.set_value(overflows[2]); }}};
    VEXASNMerinTime time;
    for (const auto& [text, change] : cases) {
        load(time, text);
        const std::string before = der(time);
        EXPECT_EQ(change(time), ASN_INVALID_VALUE) << text;
        EXPECT_EQ(der(time), before) << text;
    }
}

// Excess is carried before the year is judged: 31 April at 24:60:61 becomes 2 May, 01:01:01. So
// even 1889 is accepted when UINT_MAX seconds, about 136 years, bring it to 2025.
TEST(MerinTime, CarriesTheExcessOfARecord) {
    VEXASNMerinTime time;
    EXPECT_EQ(after(time.set_value({2023, 2, 29, 0, 0, 0, 0}), time), "230301000000Z");
    EXPECT_EQ(after(time.set_value({2023, 4, 31, 24, 60, 61, 0}), time), "230502010101Z");
    EXPECT_EQ(after(time.set_value({2049, 12, 31, 23, 59, 60, 0}), time), "20500101000000Z");
    EXPECT_EQ(after(time.set_value({1889, 1, 1, 0, 0, UINT_MAX, 0}), time), "250207062815Z");
    EXPECT_EQ(after(time.set_value({9999, 12, 31, 23, 59, 58, 1999}), time), "99991231235959Z");
}

TEST(MerinTime, KnowsThePresentMoment) {
    const long before = std::time(nullptr);
    VEXASNMerinTime time;
    long seconds = 0;
    ASSERT_EQ(time.set_now(), 0);
    ASSERT_EQ(time.get_value(seconds), 0);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, std::time(nullptr));
}

// Moments one second apart count as equal: 12:00:00 equals 12:00:01 but comes before 12:00:02.
// Equality is therefore not transitive.
TEST(MerinTime, ComparesWithASecondOfTolerance) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {{"240101120000Z", "20240101130000+0100", 0}, {"240101120000Z", "240101120001Z", 0},
                 {"240101120000Z", "240101120002Z", -1},      {"99991231235958Z", "99991231235959Z", 0},
                 {"21000228235959Z", "21000301000002Z", -1},  {"18991231235950Z", "500101000000Z", -1},
                 {"00010101000000Z", "18000101000000Z", -1}};
    VEXASNMerinTime first;
    VEXASNMerinTime second;
    VEXVariantTime firstVariant(0L);
    VEXVariantTime secondVariant(0L);
    for (const auto& [a, b, order] : cases) {
        load(first, a);
        load(second, b);
        ASSERT_EQ(first.get_value(firstVariant) | second.get_value(secondVariant), 0);
        EXPECT_EQ(VEXASNMerinTime::compare(first, second), order) << a;
        EXPECT_EQ(VEXASNMerinTime::compare(second, first), -order) << a;
        EXPECT_EQ(VEXVariantTime::compare(firstVariant, secondVariant), order) << a;
    }
    // Month 13 names no moment, so the encodings decide. second still holds "18000101000000Z" from
    // the last case, 17 octets against the 15 of first.
    load(first, "241301000000Z");
    EXPECT_EQ(VEXASNMerinTime::compare(first, second), -1) << "by DER, the shorter first";
}

TEST(VariantTime, GivesBackEveryRealDate) {
    constexpr long year1901 = -2177452800;
    constexpr long march2100 = 4107542400;
    for (long seconds = -5'000'000'000; seconds < 253402300800; seconds += 101 * 86400 + 3671) {
        const std::tm reference = gmtimeOf(seconds);
        std::tm fields{};
        VEXVariantTime(seconds).get_value(fields);
        ASSERT_EQ(show(vexasn_TM2UTC(fields)), show(vexasn_TM2UTC(reference)));
        ASSERT_EQ(VEXVariantTime::compare(seconds, &reference), 0);
        // Weekday and day of the year are compared only from 1901 to February 2100, a span in
        // which every fourth year is a leap year. Outside it only date and time have to agree.
        if (seconds >= year1901 && seconds < march2100) {
            ASSERT_EQ(show(fields), show(reference));
        }
    }
}

// On this scale 28 February 2100 at 25:00 less one second is 29 February, 00:59:59, where
// VEXASNMerinTime goes on to 1 March. Month -1 then leads back to December 2099.
TEST(VariantTime, CarriesExcessOnAScaleWhere2100IsALeapYear) {
    std::tm fields = vexasn_UTC2TM({2100, 2, 28, 0, 0, 0, 0});
    fields.tm_hour = 25;
    fields.tm_sec = -1;
    VEXVariantTime(&fields).get_value(fields);
    EXPECT_EQ(show(fields), "200 1 29 0 59 59 1 59 0");
    fields.tm_mon = -1;
    VEXVariantTime(&fields).get_value(fields);
    EXPECT_EQ(show(vexasn_TM2UTC(fields)), "2099 12 29 0 59 59 0");
}

// Excess moves up from milliseconds to years. Month 0 is December of the year before, and month 25
// is January two years on. Day 0 stays unless a carry from the hours makes it day 1. UINT_MAX
// seconds and 1000 milliseconds make 2^32 seconds, more than 32 bits hold.
TEST(UTCDateTime, NormalizingCarriesEveryField) {
    const std::pair<VEXASNUTCDateTime, const char*> cases[] = {
        {{2023, 2, 29, 0, 0, 0, 0}, "2023 3 1 0 0 0 0"},
        {{2024, 2, 29, 0, 0, 0, 0}, "2024 2 29 0 0 0 0"},
        {{2024, 12, 31, 23, 59, 59, 1001}, "2025 1 1 0 0 0 1"},
        {{2024, 0, 5, 0, 0, 0, 0}, "2023 12 5 0 0 0 0"},
        {{2024, 25, 5, 0, 0, 0, 0}, "2026 1 5 0 0 0 0"},
        {{2024, 3, 0, 23, 0, 0, 0}, "2024 3 0 23 0 0 0"},
        {{2024, 3, 0, 24, 0, 0, 0}, "2024 3 1 0 0 0 0"},
        {{1970, 1, 1, 0, 0, UINT_MAX, 1000}, "2106 2 7 6 28 16 0"}};
    for (auto [time, expected] : cases) {
        vexasn_UTCNormalize(time);
        EXPECT_EQ(show(time), expected);
    }
}

TEST(UTCDateTime, ComparesNormalizedFields) {
    // Gives six answers as 0 or 1, in the order ==, !=, <, <=, >, >=. There is no tolerance here:
    // one millisecond decides.
    const auto relations = [](const VEXASNUTCDateTime& a, const VEXASNUTCDateTime& b) {
        return joined(vexasn_UTCEQ(a, b), vexasn_UTCNE(a, b), vexasn_UTCLT(a, b), vexasn_UTCLE(a, b),
                      vexasn_UTCGT(a, b), vexasn_UTCGE(a, b));
    };
    EXPECT_EQ(relations({2024, 12, 31, 23, 59, 59, 999}, {2025, 1, 1, 0, 0, 0, 0}), "0 1 1 1 0 0");
    EXPECT_EQ(relations({2024, 1, 1, 10, 0, 60, 0}, {2024, 1, 1, 10, 1, 0, 0}), "1 0 0 1 0 1");
    EXPECT_EQ(relations({2024, 1, 1, 10, 0, 0, 1}, {2024, 1, 1, 10, 0, 0, 0}), "0 1 0 0 1 1");
}

TEST(UTCDateTime, TakesAGeneralizedTimeAsWritten) {
    VEXASNGeneralizedTime time;
    EXPECT_EQ(show(vexasn_Gen2UTC(time)), "0 0 0 0 0 0 0");
    readText(time, time.get_tag(), "20240229120060+0100");
    // The zone is ignored, so +0100 leaves the hour at 12, while second 60 is carried into the
    // next minute. A record of zeros stands for a missing value or a day that does not exist.
    EXPECT_EQ(show(vexasn_Gen2UTC(time)), "2024 2 29 12 1 0 0");
    readText(time, time.get_tag(), "20230229120000+0100");
    EXPECT_EQ(show(vexasn_Gen2UTC(time)), "0 0 0 0 0 0 0");
}

}  // namespace
