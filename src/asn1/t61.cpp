// The 8-bit Teletex code (ITU-T T.61): most of ASCII, a supplementary set, and letters written as a
// non-spacing diacritic followed by their base.

#include "asn1/character.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace vex {
namespace {

/// Below the supplementary set an octet is its own code point, except for these.
constexpr std::string_view missingFromASCII = "#$\\^`{}~";

constexpr unsigned char firstSupplementary = 0xA0;
constexpr char16_t none = 0;

/// The supplementary set. A diacritic that combines with nothing has a code point of the private use area.
// clang-format off
constexpr char16_t supplementary[] = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x0024, 0x00A5, 0x0023, 0x00A7,  // A0
    0x00A4, none,   none,   0x00AB, none,   none,   none,   none,    // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F7, none,   none,   0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    none,   0xE006, 0xE007, 0xE008, 0xE009, 0xE00A, 0xE00B, 0xE00C,  // C0
    0xE00D, none,   0xE00E, 0xE011, 0xE013, 0xE00F, 0xE012, 0xE010,  // C8
    none,   none,   none,   none,   none,   none,   none,   none,    // D0
    none,   none,   none,   none,   none,   none,   none,   none,    // D8
    0x2126, 0x00C6, 0x00D0, 0x00AA, 0x0126, none,   0x0132, 0x013F,  // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, none,    // F8
};
// clang-format on

struct Diacritic {
    unsigned char octet;
    std::string_view bases;
    std::u16string_view combined;  ///< the character that each of the bases makes with it
};

constexpr Diacritic diacritics[] = {
    {0xC1, "AEIOUaeiou", u"ÀÈÌÒÙàèìòù"},                                // grave
    {0xC2, " ACEILNORSUYZaceilnorsuyz", u"´ÁĆÉÍĹŃÓŔŚÚÝŹáćéíĺńóŕśúýź"},  // acute
    {0xC3, "ACEGHIJOSUWYaceghijosuwy", u"ÂĈÊĜĤÎĴÔŜÛŴŶâĉêĝĥîĵôŝûŵŷ"},    // circumflex
    {0xC4, "AINOUainou", u"ÃĨÑÕŨãĩñõũ"},                                // tilde
    {0xC5, " AEIOUaeiou", u"‾ĀĒĪŌŪāēīōū"},                              // macron
    {0xC6, " AGUagu", u"˘ĂĞŬăğŭ"},                                      // breve
    {0xC7, " CEGIZcegz", u"˙ĊĖĠİŻċėġż"},                                // dot above
    {0xC8, " AEIOUYaeiouy", u"¨ÄËÏÖÜŸäëïöüÿ"},                          // diaeresis
    {0xCA, " AUau", u"˚ÅŮåů"},                                          // ring above
    {0xCB, " CGKLNRSTcgklnrst", u"¸ÇĢĶĻŅŖŞŢçģķļņŗşţ"},                  // cedilla
    {0xCD, " OUou", u"˝ŐŰőű"},                                          // double acute
    {0xCE, " AEIUaeiu", u"˛ĄĘĮŲąęįų"},                                  // ogonek
    {0xCF, " CDELNRSTZcdelnrstz", u"ˇČĎĚĽŇŘŠŤŽčďěľňřšťž"},              // caron
};

bool standsForItself(char32_t code) {
    return code < firstSupplementary &&
           missingFromASCII.find(static_cast<char>(code)) == std::string_view::npos;
}

/// Consumes the base that follows, if `octet` is a diacritic that combines with it.
std::optional<char32_t> combine(unsigned char octet, VEXASNCBuffer& text) {
    const auto* diacritic = std::find_if(std::begin(diacritics), std::end(diacritics),
                                         [octet](const Diacritic& each) { return each.octet == octet; });
    if (diacritic == std::end(diacritics))
        return std::nullopt;
    const auto position = diacritic->bases.find(static_cast<char>(text[0]));
    if (position == std::string_view::npos)
        return std::nullopt;
    text.skip(1);
    return diacritic->combined[position];
}

bool encodeSupplementary(char32_t character, VEXASNBuffer& out) {
    const auto* found = std::find(std::begin(supplementary), std::end(supplementary), character);
    if (found == std::end(supplementary))
        return false;
    out.append(static_cast<unsigned char>(firstSupplementary + (found - supplementary)));
    return true;
}

bool encodeCombined(char32_t character, VEXASNBuffer& out) {
    for (const auto& [octet, bases, combined] : diacritics) {
        const auto found = std::find(combined.begin(), combined.end(), character);
        if (found != combined.end()) {
            out.append(octet);
            out.append(static_cast<unsigned char>(bases[found - combined.begin()]));
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<char32_t> decodeT61(VEXASNCBuffer& text) {
    const unsigned char octet = text.take(1)[0];
    if (octet < firstSupplementary)
        return standsForItself(octet) ? std::optional<char32_t>(octet) : std::nullopt;
    if (const auto combined = combine(octet, text))
        return combined;
    const char16_t character = supplementary[octet - firstSupplementary];
    return character != none ? std::optional<char32_t>(character) : std::nullopt;
}

bool encodeT61(char32_t character, VEXASNBuffer& out) {
    if (!standsForItself(character))
        return encodeSupplementary(character, out) || encodeCombined(character, out);
    out.append(static_cast<unsigned char>(character));
    return true;
}

}  // namespace vex
