/*
 * Tests the character string types: storing text, converting it between seven code sets, choosing
 * a code set for it and comparing it without regard to case. The codeSets table pairs each tag
 * with its getter and its in-place converter, and expectSpellings runs one source value through
 * all of them. Results are compared as hex or as failure codes, which got and after produce. Where
 * a rule is not the library's own, the expected answer comes from elsewhere: libcrypto for valid
 * text, the openssl command for encodings and the C library for capitals.
 */
#include "structures.h"
#include "t61aslatin1.h"

#include "support/freedmemory.h"
#include "support/system.h"

#include <openssl/asn1.h>

#include <array>
#include <clocale>
#include <cwctype>

using namespace test;

namespace {

using String = VEXASNCharString;
using Getter = int (String::*)(VEXASNBuffer&) const;

// Serves both as an expected outcome and, in a Spellings row, as the mark of a code set that
// cannot hold the text.
const std::string cannot = failure(ASN_CANT_CONVERT);
const std::string notPermitted = failure(ASN_CODESET_NOT_PERMITTED);

// The tag is the identifier octet in hex. It is parsed when a value is loaded and reused as text
// to build the expected encoding.
struct CodeSet {
    const char* tag;
    Getter get;
    int (String::*convert)();
};

// The order here fixes the columns of every Spellings row, so the two must change together.
const CodeSet codeSets[] = {{"16", &String::get_value_IA5, &String::convert2IA5},
                            {"13", &String::get_value_printable, &String::convert2printable},
                            {"1a", &String::get_value_visible, &String::convert2visible},
                            {"14", &String::get_value_T61, &String::convert2T61},
                            {"1e", &String::get_value_BMP, &String::convert2BMP},
                            {"1c", &String::get_value_Univ, &String::convert2Univ},
                            {"0c", &String::get_value_UTF8, &String::convert2UTF8}};

/// One text in each of `codeSets`.
using Spellings = std::array<std::string, 7>;

// The getter works on a const string and writes to a separate buffer, so a test can call it before
// converting the same string in place.
std::string got(const String& string, Getter getter) {
    VEXASNBuffer out;
    const int status = (string.*getter)(out);
    return status == 0 ? hex(out) : failure(status);
}

// Callers pass the setter call itself as the first argument. The string comes by reference and is
// encoded in the body, after that call has run, so the result shows the new value.
std::string after(int status, const String& string) {
    return status == 0 ? der(string) : failure(status);
}

// Stores the octets unchecked and then merely labels them with the code set, which is how
// malformed values get into a string. A failed ASSERT leaves this helper but not the test that
// called it.
void load(String& string, const char* tag, const std::string& octets) {
    string.set_value_uninterpreted(unhex(octets).get());
    ASSERT_EQ(string.set_codeset(std::stoul(tag, nullptr, 16)), 0);
}

/// Each spelling must come of the getter and of converting in place, and a failure must change nothing.
void expectSpellings(const char* tag, const std::string& octets, const Spellings& spellings) {
    for (std::size_t target = 0; target < spellings.size(); ++target) {
        SCOPED_TRACE(element(tag, octets) + " to " + codeSets[target].tag);
        const bool fails = spellings[target] == cannot;
        // A fresh string for each target, because the conversion below replaces the value and its
        // code set.
        VEXASNDirectoryString string;
        load(string, tag, octets);
        EXPECT_EQ(got(string, codeSets[target].get), spellings[target]);
        EXPECT_EQ((string.*codeSets[target].convert)(), fails ? ASN_CANT_CONVERT : 0);
        // A refused conversion must leave both the old tag and the old octets.
        EXPECT_EQ(der(string),
                  fails ? element(tag, octets) : element(codeSets[target].tag, spellings[target]));
    }
}

// The second argument true lets the type choose a code set for the text; with false the text is
// stored as an IA5String or refused.
template <class Type>
std::string chosenFor(const char* ia5) {
    Type string;
    return after(string.set_value_IA5(ia5, true), string);
}

TEST(CharString, ConvertsFromEveryCodeSetToEveryOther) {
    // Columns follow codeSets. The dollar sign is a4 in T61, the backslash has no T61 form, and e9
    // becomes c2 65, an acute accent before its letter. U+0141 is in T61 but beyond one Latin-1
    // octet, and U+1F600 needs more than the two octets of a BMP character.
    const Spellings texts[] = {{"", "", "", "", "", "", ""},
                               {"41", "41", "41", "41", "0041", "00000041", "41"},
                               {"24", cannot, "24", "a4", "0024", "00000024", "24"},
                               {"5c", cannot, "5c", cannot, "005c", "0000005c", "5c"},
                               {"e9", cannot, cannot, "c265", "00e9", "000000e9", "c3a9"},
                               {cannot, cannot, cannot, "e8", "0141", "00000141", "c581"},
                               {cannot, cannot, cannot, cannot, cannot, "0001f600", "f09f9880"}};
    for (const Spellings& spellings : texts) {
        for (std::size_t source = 0; source < spellings.size(); ++source) {
            // A code set that cannot hold the text has no octets to start from, so it is skipped
            // as a source.
            if (spellings[source] != cannot)
                expectSpellings(codeSets[source].tag, spellings[source], spellings);
        }
    }
}

TEST(CharString, KeepsUncheckedOctetsButDoesNotConvertMalformedOnes) {
    // A dollar sign is not a PrintableString character, but once stored as one it is carried over
    // as it is. That is why T61 gives 24 here and not the a4 of the table above.
    expectSpellings("13", "24", {"24", "24", "24", "24", "0024", "00000024", "24"});
    // c181 is an overlong form of the letter A, and the three octets below are not a whole number
    // of BMP characters. Even the getter of the value's own code set refuses them.
    expectSpellings("0c", "c181", {cannot, cannot, cannot, cannot, cannot, cannot, cannot});
    expectSpellings("1e", "004100", {cannot, cannot, cannot, cannot, cannot, cannot, cannot});
}

/// libcrypto's reading of the same octets: their UTF-8, or `cannot`.
std::string utf8ByLibcrypto(int type, const std::string& octets) {
    const VEXBuffer value = unhex(octets);
    // The deleter frees the string on the throwing path as well.
    const std::unique_ptr<ASN1_STRING, decltype(&ASN1_STRING_free)> string(ASN1_STRING_type_new(type),
                                                                           ASN1_STRING_free);
    unsigned char* utf8 = nullptr;
    if (!string || !ASN1_STRING_set(string.get(), value.getValue(), static_cast<int>(value.getLength())))
        throw std::runtime_error("libcrypto made no string");
    // Allocates the UTF-8 buffer and returns a negative length on malformed input. The buffer has
    // to be turned into hex before it is freed below.
    const int length = ASN1_STRING_to_UTF8(&utf8, string.get());
    const std::string outcome =
        length < 0 ? cannot : hex(VEXASNCBuffer(std::string_view(reinterpret_cast<char*>(utf8), length)));
    OPENSSL_free(utf8);
    return outcome;
}

TEST(CharString, GivesNoTextThatIsNotTextOfItsCodeSet) {
    // Each value read back in its own code set and as UTF-8 must be refused where libcrypto refuses it.
    const struct {
        int type;
        const char* octets;
    } checked[] = {{V_ASN1_UTF8STRING, "c0af"},          {V_ASN1_UTF8STRING, "eda080"},
                   {V_ASN1_UTF8STRING, "f4908080"},      {V_ASN1_UTF8STRING, "e282"},
                   {V_ASN1_UTF8STRING, "f887bfbfbf"},    {V_ASN1_UTF8STRING, "f09f9880"},
                   {V_ASN1_UNIVERSALSTRING, "000041"},   {V_ASN1_UNIVERSALSTRING, "00110000"},
                   {V_ASN1_UNIVERSALSTRING, "0000d800"}, {V_ASN1_UNIVERSALSTRING, "0001f600"},
                   {V_ASN1_BMPSTRING, "004100"},         {V_ASN1_BMPSTRING, "00e9"}};
    // Among the UTF-8 rows are an overlong slash (c0af), a surrogate (eda080), a value above
    // U+10FFFF (f4908080), a truncated character (e282) and a five-octet form. The other code sets
    // add wrong lengths, a surrogate and a value out of range, and each has a valid row, so
    // refusing everything would fail too.
    for (const auto& [type, octets] : checked) {
        SCOPED_TRACE(octets);
        const std::string utf8 = utf8ByLibcrypto(type, octets);
        VEXASNDirectoryString string;
        load(string, type == V_ASN1_UTF8STRING ? "0c" : type == V_ASN1_BMPSTRING ? "1e" : "1c", octets);
        EXPECT_EQ(got(string, &String::get_value_UTF8), utf8);
        const Getter own = type == V_ASN1_UTF8STRING  ? &String::get_value_UTF8
                           : type == V_ASN1_BMPSTRING ? &String::get_value_BMP
                                                      : &String::get_value_Univ;
        // Valid text read in its own code set must come back octet for octet.
        EXPECT_EQ(got(string, own), utf8 == cannot ? cannot : octets);
    }
    // libcrypto takes any octet of a PrintableString as Latin-1; ours holds ASCII, @ and * among it.
    expectSpellings("13", "61ff", {cannot, cannot, cannot, cannot, cannot, cannot, cannot});
    expectSpellings(
        "13", "402a26",
        {"402a26", "402a26", "402a26", "402a26", "0040002a0026", "000000400000002a00000026", "402a26"});
}

// The check of whole UTF-8 text, which takes runs of ASCII eight octets at a time, and the reading of it one
// character at a time must both agree with libcrypto on every sequence of octets at the edges of the forms.
TEST(CharString, ChecksUTF8AsLibcryptoDoesWhateverASCIIPrecedesIt) {
    // Pairs of neighbours around each limit, such as 7f and 80, c1 and c2 or f4 and f5, including
    // the second-octet limits 90 and a0 that rule out overlong forms and surrogates.
    const char* const edges[] = {"41", "7f", "80", "8f", "90", "9f", "a0", "bf", "c0", "c1", "c2",
                                 "df", "e0", "e1", "ec", "ed", "ee", "ef", "f0", "f4", "f5", "ff"};
    std::vector<std::string> sequences = {""};
    for (int length = 0; length < 4; ++length) {
        // Counts down from the size at the start of the pass, so sequences appended meanwhile are
        // not visited. An index stays usable when push_back moves the elements.
        for (std::size_t index = sequences.size(); index-- > 0;) {
            // Two hex digits make an octet, so this picks the sequences of the previous pass.
            // After four passes there are 1 + 22 + 22^2 + 22^3 + 22^4 = 245411.
            if (sequences[index].size() == 2U * length) {
                for (const char* edge : edges)
                    sequences.push_back(sequences[index] + edge);
            }
        }
    }
    for (const std::string& tail : sequences) {
        // Nine octets of ASCII in front take the check through one full run of eight and put the
        // tail off its boundary; the 41 behind shows whether a truncated tail swallows it.
        for (const std::string& octets : {tail, "414141414141414141" + tail + "41"}) {
            SCOPED_TRACE(octets);
            const std::string utf8 = utf8ByLibcrypto(V_ASN1_UTF8STRING, octets);
            VEXASNUTF8String string;
            load(string, "0c", octets);
            // ASSERT stops at the first disagreement instead of reporting it for a great many
            // sequences.
            ASSERT_EQ(got(string, &String::get_value_UTF8), utf8);
            ASSERT_EQ(got(string, &String::get_value_Univ) == cannot, utf8 == cannot);
        }
    }
}

TEST(CharString, SettersStoreTheirCodeSet) {
    // These setters take arrays that end with a zero element rather than a length.
    const unsigned short bmp[] = {0x41, 0x20AC, 0};
    const unsigned long universal[] = {0x41, 0x10000, 0};
    // Cut to 32 bits this would be the letter A, so it must be refused, not truncated. The
    // constant needs a long of 64 bits.
    const unsigned long tooWide[] = {0x100000041, 0};
    VEXASNDirectoryString string;
    // The asterisk is not a PrintableString character, and the c2 given to T61 below is an accent
    // without its letter. Both are stored without a check.
    EXPECT_EQ(after(string.set_value_printable("*"), string), "13012a");
    EXPECT_EQ(after(string.set_value_visible("a"), string), "1a0161");
    EXPECT_EQ(after(string.set_value_T61("\xc2"), string), "1401c2");
    EXPECT_EQ(after(string.set_value_UTF8("\xc3\xa9"), string), "0c02c3a9");
    EXPECT_EQ(after(string.set_value_BMP(bmp), string), "1e04004120ac");
    EXPECT_EQ(after(string.set_value_Univ(universal), string), "1c080000004100010000");
    EXPECT_EQ(after(string.set_value_IA5("AB", false), string), "16024142");
    // set_codeset changes the label and not the octets: 4142, two IA5 characters, is now a single
    // BMP character.
    EXPECT_EQ(after(string.set_codeset(VEXASN_TAG_BMP_STRING), string), "1e024142");
    EXPECT_EQ(string.set_value_Univ(tooWide), ASN_INVALID_VALUE);
    EXPECT_EQ(string.set_value_UTF8(nullptr), ASN_INVALID_VALUE);
    // 30 is 1e, the BMP tag, so the two refused setters changed nothing.
    EXPECT_EQ(string.get_codeset(), 30U);
}

TEST(CharString, ARefusalLeavesTheValue) {
    VEXASNPrintableString string;
    EXPECT_EQ(string.convert2UTF8(), ASN_VALUE_NOT_SET);
    string.set_value_printable("A");
    EXPECT_EQ(string.set_value_UTF8("B"), ASN_CODESET_NOT_PERMITTED);
    EXPECT_EQ(string.set_value_IA5("B", false), ASN_CODESET_NOT_PERMITTED);
    EXPECT_EQ(string.set_value_IA5("*", true), ASN_CODESET_NOT_PERMITTED);
    // Native text must be ASCII, so e9 fails as a conversion and not as a code set that the type
    // does not permit.
    EXPECT_EQ(string.set_value_C("\xe9"), ASN_CANT_CONVERT);
    EXPECT_EQ(string.convert2BMP(), ASN_CODESET_NOT_PERMITTED);
    // A new tag does not relabel the string either; the encoding below is still the A stored
    // before the refusals.
    string.set_tag(VEXASN_TAG_IA5_STRING);
    EXPECT_EQ(der(string), "130141");
}

TEST(CharString, PicksTheFirstCodeSetThatHoldsTheText) {
    EXPECT_EQ(chosenFor<VEXASNDirectoryString>("A b"), "1303412062");
    // Together these four lines show the order of choice: PrintableString, then T61, then UTF-8.
    // The at sign is not printable, e9 has a T61 form, and a backslash has none, which sends the
    // whole text to UTF-8.
    EXPECT_EQ(chosenFor<VEXASNDirectoryString>("@"), "140140");
    EXPECT_EQ(chosenFor<VEXASNDirectoryString>("\xe9"), "1402c265");
    EXPECT_EQ(chosenFor<VEXASNDirectoryString>("\\\xe9"), "0c035cc3a9");
    EXPECT_EQ(chosenFor<VEXASNIA5String>("\xe9"), "1601e9");
    EXPECT_EQ(chosenFor<VEXASNVisibleString>("\\"), "1a015c");
    // A tab is a control character, which VisibleString cannot hold, and this type has no other
    // code set to fall back on.
    EXPECT_EQ(chosenFor<VEXASNVisibleString>("\t"), notPermitted);
    EXPECT_EQ(chosenFor<VEXASNTeletexString>("A"), "140141");
    EXPECT_EQ(chosenFor<VEXASNTeletexString>("\\"), notPermitted);
    EXPECT_EQ(chosenFor<VEXASNBMPString>("AB"), "1e0400410042");
    EXPECT_EQ(chosenFor<VEXASNUniversalString>("A"), "1c0400000041");
    EXPECT_EQ(chosenFor<VEXASNUTF8String>("A"), "0c0141");

    // From here to the end of the scope T61 is treated as Latin-1, so the text that needed UTF-8
    // above now fits T61 as it stands. The object must come after the checks that rely on real
    // T61.
    const T61AsLatin1 asLatin1;
    EXPECT_EQ(chosenFor<VEXASNDirectoryString>("\\\xe9"), "14025ce9");
}

TEST(CharString, NativeTextIsASCII) {
    VEXASNIA5String string;
    EXPECT_EQ(after(string.set_value_C("a@b"), string), "1603614062");
    string.set_value_IA5("a\xe9z", false);
    VEXASNBuffer out;
    // The second argument replaces characters that are not ASCII; zero means that there is no
    // replacement and the call fails.
    EXPECT_EQ(string.get_value_C(out, '?'), 0);
    EXPECT_EQ(string.get_value_C(out, 0), ASN_CANT_CONVERT);
    // The getters append to the buffer. The first call added a?z, and the second added its a
    // before failing at e9.
    EXPECT_EQ(text(out), "a?za");
}

TEST(CharString, AnAbsentStringAnswersFromItsDefault) {
    VEXASNIA5String string;
    string.set_value_IA5("old", false);
    // Removes the value, so the old text must not show up in the answers below.
    string.empty();
    EXPECT_EQ(got(string, &String::get_value_BMP), failure(ASN_VALUE_NOT_SET));
    string.set_default_value(bytes("A").getValue(), 1);
    // The default is converted like a stored value, so A comes out as 0041.
    EXPECT_EQ(got(string, &String::get_value_BMP), "0041");
}

TEST(CharString, ASecureValueReachesNoFreedMemory) {
    const std::string secret = repeated("correct horse ", 20);
    // The word correct in BMP, two octets to a character, to catch copies left behind by a
    // conversion as well as the original text.
    const VEXBuffer bmp = unhex("0063006f00720072006500630074");
    // The string and the buffers are local to the lambda, so their own release also happens while
    // freed blocks are being watched.
    const auto use = [&secret] {
        VEXASNDirectoryString string(VEXASN_SECURE);
        string.set_value_C(secret.c_str());
        // Conversions chain, each starting from the code set of the one before. That works because
        // letters and spaces exist in all seven.
        for (const CodeSet& codeSet : codeSets) {
            VEXASNBuffer converted;
            VEXASNBuffer native;
            EXPECT_EQ((string.*codeSet.convert)(), 0);
            EXPECT_EQ((string.*codeSet.get)(converted), 0);
            EXPECT_EQ(string.get_value_C(native, 0), 0);
        }
    };
    // Searches for one repetition of the phrase, 14 octets, so a block holding just part of the
    // secret counts as well.
    EXPECT_EQ(freedBlocksHolding({VEXASNCBuffer(secret).first(14), bmp.get()}, use), 0);
}

TEST(CharString, OnlyADirectoryStringIsPolymorphic) {
    // An implicit tag would replace the identifier, which is what tells the code set of a
    // DirectoryString, so the constructor throws.
    EXPECT_THROW((Implicit<VEXASNDirectoryString, 0>()), VEXASNException);
    expectRecodings<Implicit<VEXASNIA5String, 2>>({{"820161", "820161"}});
    expectRecodings<Implicit<VEXASNBMPString, 0>>({{"80020061", "80020061"}});
    // Reading checks the tag but not the characters: the asterisk passes, an IA5String does not.
    expectRecodings<VEXASNPrintableString>({{"13012a", "13012a"}, {"160161", failure(ASN_WRONG_TYPE)}});
    EXPECT_TRUE(VEXASNUTF8String::isSameClass(VEXASNUTF8String()));
    EXPECT_FALSE(VEXASNUTF8String::isSameClass(VEXASNIA5String()));
}

TEST(DirectoryString, ReadsEveryCodeSetButVisible) {
    for (const char* input : {"130141", "140141", "1e020041", "1c0400000041", "0c0141", "160141"})
        expectRecodings<VEXASNDirectoryString>({{"0c00", "0c00"}, {input, input}});
    // 93 is 13 with the context-specific class bit, so the class has to match as well as the
    // number.
    for (const char* input : {"1a0141", "040141", "930141"})
        expectRecodings<VEXASNDirectoryString>({{input, failure(ASN_WRONG_TYPE)}});
    // A constructed PrintableString of indefinite length. Its segments carry the OCTET STRING tag
    // 04, and they are joined into one primitive value.
    expectRecodings<VEXASNDirectoryString>({{"33800401410401420000", "13024142"}});
}

TEST(DirectoryString, ReadsWhatOpenSSLWrites) {
    const TempDir folder;
    const std::string city = "Z\xc3\xbcrich";
    for (const std::string type : {"BMPSTRING", "UNIVERSALSTRING", "UTF8String", "T61STRING"}) {
        folder.openssl("asn1parse -noout -out string.der -genstr FORMAT:UTF8," + type + ':' + city);
        const VEXBuffer encoding = folder.read("string.der");
        // OpenSSL puts Latin-1 into a T61String, so the umlaut is a single fc there and would be
        // misread under real T61 rules.
        const T61AsLatin1 asOpenSSLHasIt;
        VEXASNDirectoryString string;
        EXPECT_EQ(reencoded(string, hex(encoding)), hex(encoding));
        EXPECT_EQ(got(string, &String::get_value_UTF8), hex(bytes(city))) << type;
    }
}

TEST(DirectoryString, NormalizesToTheFirstPreferredCodeSet) {
    // Normalising tries PrintableString, T61 and then UTF-8. The e with diaeresis becomes c8 65 in
    // T61, while the backslash and the euro sign have no T61 form. The last row is half a BMP
    // character and cannot be read.
    const Recoding cases[] = {{"1e020041", "130141"},
                              {"0c045a6fc3ab", "14045a6fc865"},
                              {"16015c", "0c015c"},
                              {"1e0220ac", "0c03e282ac"},
                              {"1e0100", cannot}};
    VEXASNDirectoryString string;
    EXPECT_EQ(string.normalize(), ASN_VALUE_NOT_SET);
    for (const auto& [input, outcome] : cases) {
        ASSERT_EQ(reencoded(string, input), input);
        EXPECT_EQ(after(string.normalize(), string), outcome);
    }
}

TEST(Case, CapitalsAreThoseOfTheCLibraryUpToLatinExtendedA) {
    const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(unicode, nullptr);
    // Stops short of 0x17F, the long s, whose capital in the C library is a plain S; the last loop
    // expects it to stay as it is.
    for (unsigned int character = 0; character < 0x17F; ++character) {
        // The micro sign has a Greek capital, and the dotless i is paired with the dotted I.
        const wint_t capital = character == 0xB5    ? 0xB5
                               : character == 0x131 ? 0x130
                                                    : towupper_l(character, unicode);
        EXPECT_EQ(VEXASNUniversalString::toUpper(character), capital) << std::hex << character;
    }
    freelocale(unicode);
    // The capital of ff is U+0178, which does not fit in an octet, so IA5 keeps the character.
    EXPECT_EQ(VEXASNIA5String::toUpper(0xFF), 0xFF);
    // 0x10061 and 0x100000061 end in 61, the letter a, and would wrongly be capitalised if cut to
    // 16 or 32 bits.
    for (const unsigned long character : {0x17FUL, 0x3B1UL, 0x10061UL, 0x100000061UL})
        EXPECT_EQ(VEXASNUniversalString::toUpper(character), character);
}

TEST(Case, ComparisonIgnoresIt) {
    const struct {
        const char* a;
        const char* b;
        // The expected result is exact, not just its sign: the difference of the first unequal
        // capitals, so a against D is 41 - 44 = -3. If one string is the start of the other, it is
        // -1 or 1.
        int order;
    } cases[] = {
        {"abc", "ABC", 0}, {"abc", "abcd", -1}, {"abc", "", 1}, {"\xc4z", "\xe4Z", 0}, {"a", "D", -3}};
    VEXASNIA5String first;
    VEXASNIA5String second;
    // Two strings without a value do not count as equal.
    EXPECT_NE(VEXASNIA5String::compareCaseInsensitive(first, second), 0);
    for (const auto& [a, b, order] : cases) {
        first.set_value_IA5(a, false);
        second.set_value_IA5(b, false);
        EXPECT_EQ(VEXASNIA5String::compareCaseInsensitive(first, second), order) << a << ' ' << b;
    }
}

}  // namespace
