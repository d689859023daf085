// Any bytes as text in each code set, as an encoded string, and as a time.

#include "roundtrip.h"

#include <cstdint>
#include <ctime>

using fuzz::require;

namespace {

using Converter = int (*)(const VEXASNCBuffer&, VEXASNBuffer&);

/// Whether `input`, as BMP, holds a surrogate pair: a character beyond U+FFFF, which BMP reads as one
/// character but gives none of as output.
bool holdsAPair(const VEXASNCBuffer& input) {
    for (std::size_t at = 0; at + 1 < input.size(); at += 2)
        if ((input.data()[at] & 0xFC) == 0xD8)
            return true;
    return false;
}

/// Whatever converts must convert back, so no two texts can come out alike, but for a character beyond
/// U+FFFF read from BMP, which BMP gives none of as output and so must refuse to take back.
void checkConverters(const VEXASNCBuffer& input) {
    const Converter pairs[][2] = {{vexasn_IA52BMP, vexasn_BMP2IA5},   {vexasn_IA52U, vexasn_U2IA5},
                                  {vexasn_IA52UTF8, vexasn_UTF82IA5}, {vexasn_IA52T61, vexasn_T612IA5},
                                  {vexasn_BMP2U, vexasn_U2BMP},       {vexasn_BMP2UTF8, vexasn_UTF82BMP},
                                  {vexasn_U2UTF8, vexasn_UTF82U}};
    const auto check = [&input](Converter there, Converter back) {
        VEXASNBuffer converted;
        VEXASNBuffer restored;
        if (there(input, converted) != 0)
            return;
        if ((there == vexasn_BMP2U || there == vexasn_BMP2UTF8) && holdsAPair(input))
            require(back(converted, restored) == ASN_CANT_CONVERT);
        else
            require(back(converted, restored) == 0 && restored == input);
    };
    for (const auto& [one, other] : pairs) {
        check(one, other);
        check(other, one);
    }
    // These hold in one direction only: a lone diacritic before a letter reads back as one character.
    check(vexasn_T612BMP, vexasn_BMP2T61);
    check(vexasn_IA52P, vexasn_P2IA5);
    check(vexasn_IA52V, vexasn_V2IA5);
}

/// A second `normalize` changes nothing, and neither does one that fails.
void checkNormalizing(VEXASNObject& object) {
    VEXASNBuffer before;
    VEXASNBuffer once;
    VEXASNBuffer twice;
    object.write(before);
    const int status = object.normalize();
    object.write(once);
    require(object.normalize() == status && object.write(twice) == 0 && twice == once);
    require(status == 0 || once == before);
}

void checkString(const VEXASNCBuffer& input) {
    VEXASNDirectoryString string;
    if (fuzz::checkRoundTrip(string, input))
        checkNormalizing(string);
    VEXASNBuffer text;
    require(string.set_value_IA5(input, true) == 0 && string.get_value_IA5(text) == 0 && text == input);
}

void checkTime(const VEXASNCBuffer& input) {
    VEXASNMerinTime time;
    long seconds = 0;
    if (!fuzz::checkRoundTrip(time, input) || time.get_value(seconds) != 0)
        return;
    std::tm fields{};
    require(time.get_value(fields) == 0 && timegm(&fields) == seconds);
    checkNormalizing(time);
    long later = 0;
    require(time.get_value(later) == 0 && later == seconds);
    const int stepped = time.add_hours(1);
    require(time.get_value(later) == 0 && later == seconds + (stepped == 0 ? 3600 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    for (const bool t61AsLatin1 : {true, false}) {
        VEXZRTGlobal::setT61asLatin1(t61AsLatin1);
        checkConverters(input);
        checkString(input);
    }
    checkTime(input);
    return 0;
}
