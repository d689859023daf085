/*
 * Feeds hex octets to the character set converters and compares what they append, or their
 * refusal, with an expected text. A table of cases passes through `expectConversions` to
 * `converted`, which runs one converter and turns its output and status into one string. `Iconv`
 * gives the C library's answer in the same form, so a test can compare the two strings directly.
 * `bigEndian` builds the input where a test walks over character codes instead of a table.
 */
#include "structures.h"
#include "t61aslatin1.h"

#include <iconv.h>

#include <map>
#include <stdexcept>

using namespace test;

namespace {

using Converter = int (*)(const VEXASNCBuffer&, VEXASNBuffer&);

// Holds letters beyond f, so it cannot be mistaken for output, and it can follow octets that were
// appended before the failure.
const std::string refused = "refused";

/// What the converter appends, in hex, and then "refused" if it fails. What came before must stay.
std::string converted(Converter converter, const VEXASNCBuffer& input) {
    // Text that stands in the buffer beforehand shows whether a converter that fails takes away
    // more than it added itself.
    VEXASNBuffer out;
    out.append("kept");
    const int status = converter(input, out);
    // Has to come before `hex(out)` below: taking the four octets off the front leaves just what
    // the converter appended.
    EXPECT_EQ(text(out.take(4)), "kept");
    // Another status would also end in "refused" below, so the kind of failure is checked here.
    EXPECT_TRUE(status == 0 || status == ASN_CANT_CONVERT);
    return hex(out) + (status == 0 ? "" : refused);
}

struct Conversion {
    Converter converter;
    const char* input;
    std::string outcome;
};

void expectConversions(std::initializer_list<Conversion> cases) {
    for (const auto& [converter, input, outcome] : cases) {
        // The buffer from `unhex` lives until the whole comparison is done, so the view that `get`
        // gives holds during the call.
        EXPECT_EQ(converted(converter, unhex(input).get()), outcome) << input;
        // Empty input has to succeed and append nothing, even for a converter whose case above is
        // a refusal.
        EXPECT_EQ(converted(converter, {}), "");
    }
}

/// The C library's opinion, in the terms of `converted`.
class Iconv {
public:
    // `iconv_open` takes the target first, the reverse of the order here.
    Iconv(const char* from, const char* to) : descriptor_(iconv_open(to, from)) {
        // `iconv_open` reports failure as -1 cast to its descriptor type. Throwing from the
        // constructor also means that the destructor does not run, so the invalid descriptor is
        // not closed.
        if (reinterpret_cast<std::intptr_t>(descriptor_) == -1)
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    // A copy would close the same descriptor a second time.
    Iconv(const Iconv&) = delete;
    ~Iconv() { iconv_close(descriptor_); }

    // Takes a copy because `iconv` wants pointers to characters that are not const.
    std::string operator()(std::string input) {
        // A result that did not fit would read as a refusal, since `iconv` then returns -1. One of
        // the longer ones takes six octets: 0041d834dd1e0042 becomes 41 f09d849e 42.
        char output[16];
        char* in = input.data();
        char* out = output;
        std::size_t inLeft = input.size();
        std::size_t outLeft = sizeof output;
        // The result is -1 on failure and otherwise the number of irreversible conversions, so a
        // character that was merely approximated counts as refused too.
        if (iconv(descriptor_, &in, &inLeft, &out, &outLeft) != 0)
            return refused;
        return hex(VEXASNCBuffer(std::string_view(output, sizeof output - outLeft)));
    }

private:
    iconv_t descriptor_;
};

// Writes the lowest `octets` octets of the value, the most significant first, and drops what lies
// above them. For (0x203E, 2) the shifts are 8 and then 0, which gives 20 3e.
std::string bigEndian(unsigned long value, int octets) {
    std::string all;
    while (octets-- > 0)
        all += static_cast<char>(value >> (8 * octets));
    return all;
}

// The outcome of a failure tells two behaviours apart. BMP2T61 on 00410110 leaves nothing of the
// 0041 that it could convert, while UTF82BMP on efbfbfeda080 keeps ffff.
TEST(Converters, ConvertOrRefuseAndRestoreTheOutput) {
    // T.61 puts the diacritic before its letter, so e9 becomes c2 65. The pair d83d de00 is 10000
    // + (3d << 10) + 200 in hex, which is 1f600.
    expectConversions({{vexasn_IA52BMP, "41e9", "004100e9"},
                       {vexasn_IA52U, "41e9", "00000041000000e9"},
                       {vexasn_IA52UTF8, "0041e9", "0041c3a9"},
                       {vexasn_IA52T61, "24e9", "a4c265"},
                       {vexasn_IA52T61, "415c", refused},
                       {vexasn_IA52P, "4140", refused},
                       {vexasn_IA52V, "417f", refused},
                       {vexasn_P2IA5, "2a40", "2a40"},
                       {vexasn_V2IA5, "097f", "097f"},
                       {vexasn_T612IA5, "a6c265", "23e9"},
                       {vexasn_T612IA5, "41c243", refused},
                       {vexasn_BMP2IA5, "004100ff", "41ff"},
                       {vexasn_BMP2IA5, "00410100", refused},
                       {vexasn_BMP2U, "d83dde00", "0001f600"},
                       {vexasn_BMP2UTF8, "20acdbffdfff", "e282acf48fbfbf"},
                       {vexasn_BMP2T61, "00410110", refused},
                       {vexasn_U2IA5, "000000ff", "ff"},
                       {vexasn_U2IA5, "0000004100000100", refused},
                       {vexasn_U2BMP, "0000ffff", "ffff"},
                       {vexasn_U2BMP, "0000004100010000", refused},
                       {vexasn_UTF82IA5, "c3a9", "e9"},
                       {vexasn_UTF82BMP, "efbfbfeda080", "ffff" + refused}});
}

TEST(Converters, UTF8ReadersKeepWhatCameBeforeARefusal) {
    // c480 is U+0100, the first character too large for one octet, and f0908080 is U+10000, the
    // first too large for two. The 42 after the failure must not appear.
    expectConversions({{vexasn_UTF82IA5, "41c48042", "41" + refused},
                       {vexasn_UTF82BMP, "41f0908080", "0041" + refused},
                       {vexasn_UTF82U, "41fe", "00000041" + refused}});
}

TEST(Converters, RefuseMalformedText) {
    // Cut short, overlong, a surrogate, beyond U+10FFFF, and the five- and six-octet forms (RFC 3629, 3).
    for (const char* utf8 :
         {"80",       "bf",         "fe",         "ff",           "c3",          "e282",
          "c341",     "c3c3",       "e28241",     "f09f9800",     "c080",        "c1bf",
          "c0af",     "e09fbf",     "f08fbfbf",   "eda080",       "edbfbf",      "f4908080",
          "f5808080", "f888808080", "f887bfbfbf", "fc83bfbfbfbf", "fd8080808080"}) {
        // The UCS-4 reader has room for all of these values, so its refusal of f4908080 (U+110000)
        // or of c0af (an overlong 2f) comes from the form and not from a narrow target.
        for (const Converter reader : {vexasn_UTF82IA5, vexasn_UTF82BMP, vexasn_UTF82U})
            expectConversions({{reader, utf8, refused}});
    }
    // A partial unit, and surrogates alone, reversed or before another character (RFC 2781, 2.2).
    for (const char* bmp : {"004100", "d800", "dbff", "dc00", "dfff", "de00d83d", "d83d0041", "d83dd83d"}) {
        // 004100 starts with a whole character, yet the outcome is the bare refusal: these readers
        // leave nothing behind when they fail.
        for (const Converter reader : {vexasn_BMP2IA5, vexasn_BMP2U, vexasn_BMP2UTF8, vexasn_BMP2T61})
            expectConversions({{reader, bmp, refused}});
    }
    // 80000041 has 41 as its lowest octet, so a reader that ignored the upper bits would take it
    // for a letter.
    for (const Converter reader : {vexasn_U2IA5, vexasn_U2BMP, vexasn_U2UTF8})
        expectConversions({{reader, "00000041000000", refused},
                           {reader, "0000004180000041", refused},
                           {reader, "0000d800", refused},
                           {reader, "00110000", refused}});
    // The ASCII types hold 7-bit octets, whatever their class.
    for (const Converter reader : {vexasn_P2IA5, vexasn_V2IA5})
        expectConversions({{reader, "61ff", refused}, {reader, "80", refused}});
}

TEST(UTF16, PairsAgreeWithIconv) {
    Iconv reference("UTF-16BE", "UTF-8");
    for (const char* bmp :
         {"d83dde00", "d800dc00", "dbffdfff", "0041d834dd1e0042", "d83d", "de00d83d", "dc00"}) {
        const std::string utf8 = reference(text(unhex(bmp)));
        EXPECT_EQ(converted(vexasn_BMP2UTF8, unhex(bmp).get()), utf8) << bmp;
        if (utf8 != refused) {
            // Looks for the refusal anywhere in the result because characters before the pair may
            // stay: the text with d834dd1e begins with 41, which converts.
            EXPECT_NE(converted(vexasn_UTF82BMP, unhex(utf8).get()).find(refused), std::string::npos)
                << "no character beyond U+FFFF";
        }
    }
}

TEST(Converters, RestrictedTypesHoldExactlyTheirCharacters) {
    std::string printable;
    std::string visible;
    for (int code = 0; code < 256; ++code) {
        const std::string character = bigEndian(code, 1);
        if (converted(vexasn_IA52P, VEXASNCBuffer(character)) != refused)
            printable += character;
        if (converted(vexasn_IA52V, VEXASNCBuffer(character)) != refused)
            visible += character;
    }
    EXPECT_EQ(printable, " '()+,-./0123456789:=?ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The octets were gathered in ascending order, and 20 to 7e are 95 codes. The count and both
    // ends together therefore rule out a gap as well as an extra character.
    EXPECT_EQ(visible.size(), 95U);
    EXPECT_EQ(visible.front(), ' ');
    EXPECT_EQ(visible.back(), '~');
}

TEST(UTF8, AgreesWithIconvAroundEveryPowerOfTwoUpToU10FFFF) {
    // The C library still writes the longer forms of RFC 2279 beyond U+10FFFF, which RFC 3629 took away.
    constexpr unsigned long lastCodePoint = 0x10FFFF;
    Iconv reference("UCS-4BE", "UTF-8");
    // Needs an `unsigned long` wider than 32 bits, since doubling 0x80000000 has to pass the limit
    // and not wrap to 0.
    for (unsigned long power = 1; power <= 0x80000000; power *= 2) {
        // These land on both sides of a change of length: 0x800 gives 7ff, the last character of
        // two octets, and 0x1000 gives 800, the first of three. None is a surrogate, which would
        // have no UTF-8 form to read back.
        for (const unsigned long character : {power - 1, power / 2, power / 3, lastCodePoint}) {
            const std::string unit = bigEndian(character, 4);
            const std::string utf8 = reference(unit);
            const bool beyond = character > lastCodePoint;
            EXPECT_EQ(converted(vexasn_U2UTF8, VEXASNCBuffer(unit)), beyond ? refused : utf8);
            EXPECT_EQ(converted(vexasn_UTF82U, unhex(utf8).get()),
                      beyond ? refused : hex(VEXASNCBuffer(unit)));
        }
    }
}

TEST(T61, AgreesWithIconvOverTheWholeBMP) {
    // Ours has the no-break space and lone diacritics, and spells the macron as an overline.
    const std::map<unsigned long, std::string> differences = {
        {0x00A0, "a0"}, {0x00AF, refused}, {0x203E, "c520"}, {0xE006, "c1"}, {0xE007, "c2"}, {0xE008, "c3"},
        {0xE009, "c4"}, {0xE00A, "c5"},    {0xE00B, "c6"},   {0xE00C, "c7"}, {0xE00D, "c8"}, {0xE00E, "ca"},
        {0xE00F, "cd"}, {0xE010, "cf"},    {0xE011, "cb"},   {0xE012, "ce"}, {0xE013, "cc"}};
    Iconv reference("UCS-2BE", "T.61-8BIT");
    for (unsigned long character = 0; character <= 0xFFFF; ++character) {
        const std::string unit = bigEndian(character, 2);
        // The table overrides iconv, which is asked only about characters not listed there.
        const std::string t61 = differences.count(character) ? differences.at(character) : reference(unit);
        EXPECT_EQ(converted(vexasn_BMP2T61, VEXASNCBuffer(unit)), t61) << std::hex << character;
        // What has an encoding must come back from it: 203e gives c520, and c520 gives 203e again.
        if (t61 != refused) {
            EXPECT_EQ(converted(vexasn_T612BMP, unhex(t61).get()), hex(VEXASNCBuffer(unit)));
        }
    }
}

TEST(T61, RefusesUnassignedOctetsAndReadsStrayDiacriticsAlone) {
    std::string unassigned;
    for (int code = 0; code < 256; ++code) {
        const std::string octet = bigEndian(code, 1);
        if (converted(vexasn_T612BMP, VEXASNCBuffer(octet)) == refused)
            unassigned += hex(VEXASNCBuffer(octet));
    }
    // c1 to c8 and ca to cf are missing from this list, because a diacritic with no letter after
    // it reads as a character of its own.
    EXPECT_EQ(unassigned, "23245c5e607b7d7ea9aaacadaeafb9bac0c9d0d1d2d3d4d5d6d7d8d9dadbdcdddedfe5ff");
    // In c2c265c200 the first c2 has no letter next and stands alone as e007, c265 is e9, and the
    // last c2 stands alone before 00.
    expectConversions({{vexasn_T612BMP, "c120", "e0060020"},
                       {vexasn_T612BMP, "c2c265c200", "e00700e9e0070000"},
                       {vexasn_T612BMP, "cc41", "e0130041"},
                       {vexasn_T612BMP, "41c223", refused}});
}

TEST(T61, CanBeTakenAsLatin1) {
    // Needs a name: a temporary would be destroyed before the cases below run.
    const T61AsLatin1 asLatin1;
    // c265 is now two characters and 5c is no longer refused. 00e901100041 has to leave e9 and 10,
    // the low octets of the first two units, and nothing of 0041.
    expectConversions({{vexasn_T612BMP, "23c265", "002300c20065"},
                       {vexasn_T612IA5, "5cff", "5cff"},
                       {vexasn_IA52T61, "5ce9", "5ce9"},
                       {vexasn_BMP2T61, "00e901100041", "e910" + refused},
                       {vexasn_BMP2T61, "00", refused}});
}

}  // namespace
