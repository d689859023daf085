/*
 * Checks how X.500 names and their parts are parsed from text, printed, encoded and compared. Text
 * goes in through `parse` and comes out through `printed`, which turns a failure into text as
 * well, so one comparison covers both outcomes; `der` shows what was really stored. The tests go
 * from a single attribute and value up to whole names, then to other punctuation and other code
 * sets. Several tests reuse one object over many rows, which also shows that a new parse leaves
 * nothing of the last one.
 */
#include <vex/zrt.h>

#include "support/asn1.h"
#include "support/freedmemory.h"

#include <gtest/gtest.h>

#include <string>

using namespace test;
using namespace std::string_literals;

namespace {

using Name = VEXASNx500Name;

const std::string commonName = "0603550403";

template <class Node>
int parse(Node& node, std::string_view spelling) {
    return node.set_value_IA5(VEXASNCBuffer(spelling));
}

template <class Node>
std::string printed(const Node& node) {
    VEXASNBuffer out;
    const int status = node.get_value_IA5(out);
    return status == 0 ? text(out) : failure(status);
}

/// The hex of a string element.
std::string string(std::string_view tag, std::string_view content) {
    return element(tag, hex(bytes(content)));
}

/// IA5 text in units of this many octets.
VEXBuffer widened(std::string_view spelling, std::size_t unitSize) {
    // Each character becomes one big-endian unit with zeros in front, so 'a' in units of 2 is 00
    // 61. Units of 1 leave the text as it is.
    std::string units;
    for (const char c : spelling)
        units += std::string(unitSize - 1, '\0') + c;
    return bytes(units);
}

// `order` is the sign of the comparison, -1, 0 or 1. Both directions are checked, so an order that
// is not antisymmetric fails.
template <class Node>
void expectOrder(const std::string& a, const std::string& b, int order) {
    Node first;
    Node second;
    ASSERT_EQ(parse(first, a), 0) << a;
    ASSERT_EQ(parse(second, b), 0) << b;
    EXPECT_EQ(sign(Node::compare(first, second)), order) << a << " against " << b;
    EXPECT_EQ(sign(Node::compare(second, first)), -order) << b << " against " << a;
}

TEST(AVA, KnowsItsKeywordsBothWays) {
    // `kind` is what the keyword form leaves in `value_kind`, 1 for C and 0 for the others. The
    // dotted form leaves 1 whatever the attribute is.
    const struct {
        std::string keyword, arcs;
        unsigned int kind;
    } cases[] = {{"C", "2.5.4.6", 1},
                 {"O", "2.5.4.10", 0},
                 {"OU", "2.5.4.11", 0},
                 {"CN", "2.5.4.3", 0},
                 {"L", "2.5.4.7", 0},
                 {"ST", "2.5.4.8", 0},
                 {"T", "2.5.4.12", 0},
                 {"PC", "2.5.4.17", 0},
                 {"MAIL", "1.2.840.113549.1.9.1", 0},
                 {"DC", "0.9.2342.19200300.100.1.25", 0},
                 {"STREET", "2.5.4.9", 0}};
    for (const auto& [keyword, arcs, kind] : cases) {
        VEXASNAVA dotted;
        VEXASNAVA named;
        ASSERT_EQ(parse(dotted, arcs + "=x"), 0);
        // Spaces in front of a keyword are skipped; in front of a dotted type they are a syntax
        // error, as the next test shows.
        ASSERT_EQ(parse(named, "  " + keyword + "=x"), 0);
        EXPECT_EQ(printed(dotted), keyword + "=x");
        EXPECT_EQ(der(named), der(dotted));
        EXPECT_EQ(named.value_kind, kind);
        EXPECT_EQ(dotted.value_kind, 1U);
    }
}

TEST(AVA, RefusesMalformedText) {
    const struct {
        const char* spelling;
        int status;
    } cases[] = {{"", ASN_X500_NO_AVA_SEP},
                 {"CN", ASN_X500_NO_AVA_SEP},
                 {"CN=", ASN_X500_NO_VALUE},
                 {"CN=a\\", ASN_VALUE_OVERFLOW},
                 {"=x", ASN_X500_OID_SYNTAX_ERROR},
                 {"CN =x", ASN_X500_OID_SYNTAX_ERROR},
                 {"cn=x", ASN_X500_OID_SYNTAX_ERROR},
                 {" 2.5.4.3=x", ASN_X500_OID_SYNTAX_ERROR},
                 // These would wrap onto commonName in 32 and in 64 bits.
                 {"2.5.4.4294967299=x", ASN_X500_OID_SYNTAX_ERROR},
                 {"2.5.4.18446744073709551619=x", ASN_X500_OID_SYNTAX_ERROR}};
    for (const auto& [spelling, status] : cases) {
        // A new object for each row, so that ASN_VALUE_NOT_SET after the failure shows that
        // nothing was stored in part. Keywords are matched exactly: neither lower case nor a space
        // before the equals sign is taken.
        VEXASNAVA ava;
        EXPECT_EQ(parse(ava, spelling), status) << spelling;
        EXPECT_EQ(printed(ava), failure(ASN_VALUE_NOT_SET));
    }
}

TEST(AVA, LeavesTheArcsOfADottedTypeToTheEncoder) {
    VEXASNAVA ava;
    // 4294967295 is the largest arc that 32 bits hold, and the parser does not mind that the
    // encoder may refuse the arcs.
    ASSERT_EQ(parse(ava, "1.0.4294967295.0=x"), 0);
    EXPECT_EQ(printed(ava), "1.0.4294967295.0=x");
    EXPECT_EQ(parse(ava, "1..4294967295.=x"), ASN_X500_OID_SYNTAX_ERROR);
    ASSERT_EQ(parse(ava, "1.2=x"), 0);
    // Two arcs parse and only fail when they are encoded.
    EXPECT_EQ(der(ava), failure(ASN_OID_TOO_FEW_ARCS));
    EXPECT_EQ(parse(ava, "1.2.x=y"), ASN_X500_OID_SYNTAX_ERROR);
    // The object still held 1.2 from the parse before; a failed parse clears the type and does not
    // keep the old one.
    EXPECT_FALSE(ava.type.is_present());
}

TEST(AVA, ReadsValuesWithQuotesEscapesAndHex) {
    // Spaces at the ends go unless they are quoted or escaped. The string type follows the
    // content: PrintableString, 13, if it fits, then T61String, 14, as for a quotation mark, then
    // UTF8String, 0c, as for a backslash. In T.61 an accent precedes its letter, so \xe9 becomes
    // c2 65. A number sign starts hex only if one whole element follows: 0c016100 has an octet too
    // many and stays text.
    const struct {
        const char* spelling;
        std::string value;
    } cases[] = {{"CN=  a  b  ", string("13", "a  b")},
                 {"CN=a=b", string("13", "a=b")},
                 {"CN= ", "1300"},
                 {R"(CN="  a  " )", string("13", "  a  ")},
                 {R"(CN=a " b  )", string("13", "a  b")},
                 {R"(CN=\ a\  )", string("13", " a ")},
                 {R"(CN=a\,b\c3)", string("13", "a,bc3")},
                 {R"(CN="a\"b")", string("14", "a\"b")},
                 {R"(CN=a\\)", string("0c", "a\\")},
                 {"CN=\xe9", "1402c265"},
                 {"2.5.4.3= #0C03616263 ", string("0c", "abc")},
                 {"2.5.4.3=#0c016100", string("14", "\xa6"s + "0c016100")},
                 {"CN=#1a03616263", string("1a", "abc")},
                 // All the rest are text, in which T.61 has 0xA6 for the number sign.
                 {"CN=#0c0161", string("14", "\xa6"s + "0c0161")},
                 {"CN=#050000", string("14", "\xa6"s + "050000")},
                 {R"(2.5.4.3=\#0500)", string("14", "\xa6"s + "0500")},
                 {R"(2.5.4.3="#0500")", string("14", "\xa6"s + "0500")},
                 {"2.5.4.3=#0c0361", string("14", "\xa6"s + "0c0361")},
                 {"2.5.4.3=#05000", string("14", "\xa6"s + "05000")},
                 {"2.5.4.3=#", "1401a6"}};
    VEXASNAVA ava;
    for (const auto& [spelling, value] : cases) {
        EXPECT_EQ(parse(ava, spelling), 0) << spelling;
        EXPECT_EQ(der(ava), element("30", commonName + value)) << spelling;
    }
}

TEST(AVA, UnquotingLeavesEarlierOutputAlone) {
    VEXASNBuffer out;
    // The space at the end of the earlier output must survive the trimming, even when the value
    // that is added is blank and adds nothing.
    out.append("x ");
    EXPECT_EQ(VEXASNAVA().unquote_UTF8(VEXASNCBuffer("  "), out), 0);
    EXPECT_EQ(VEXASNAVA().unquote_BMP(widened(R"( "a"\, )", 2).get(), out), 0);
    EXPECT_EQ(text(out), "x \0a\0,"s);
}

TEST(AVA, PrintsValuesSoThatTheyParseBack) {
    // Only spaces at the ends need a backslash, and a number sign only at the start, where it
    // would announce hex. VisibleString and the sequence print as hex of the whole element, which
    // keeps their tags. The constructed UTF8String, 2c, prints as its joined segments.
    const struct {
        std::string value, spelling;
    } cases[] = {{string("13", "  a b  "), R"(\ \ a b\ \ )"},
                 {string("13", "   "), R"(\ \ \ )"},
                 {string("0c", R"(,/=\"<>;+#)"), R"(\,\/\=\\\"\<\>\;+#)"},
                 {string("16", "# a "), R"(\# a\ )"},
                 {"1e0200e9", "\xe9"},
                 {"2c06040161040162", "ab"},
                 {string("1a", "abc"), "#1a03616263"},
                 {"3003020105", "#3003020105"}};
    for (const auto& [value, spelling] : cases) {
        VEXASNAVA ava;
        VEXASNAVA again;
        ASSERT_EQ(decode(ava, element("30", commonName + value)), 0);
        EXPECT_EQ(printed(ava), "CN=" + spelling);
        EXPECT_EQ(parse(again, "CN=" + spelling), 0);
        // The string type may change on the way, as from BMPString to T61String for \xe9, so the
        // two are compared as values and not by their encoding.
        EXPECT_EQ(VEXASNAVA::compare(ava, again), 0) << spelling;
    }
}

TEST(AVA, FoldsCaseAndSpacesOnlyBetweenPrintableStrings) {
    // Spells a value as hex after the dotted type, which fixes the string type that plain text
    // would leave to the parser.
    const auto cn = [](const std::string& value) { return "2.5.4.3=#" + value; };
    const struct {
        std::string a, b;
        int order;
    } cases[] = {{"CN=Foo  Bar", R"(CN=" foo bar ")", 0},
                 {"CN=foo bar", "CN=foobar", -1},
                 {"CN=a", "CN=A b", -1},
                 {"CN=ab", "CN=B", -1},
                 {cn(string("16", "Foo")), cn(string("16", "foo")), -1},
                 {"CN=abc", cn(string("0c", "abc")), 0},
                 {"CN=ABC", cn(string("0c", "abc")), -1},
                 {cn("1402c265"), cn("1e0200e9"), 0},
                 {cn(string("0c", "az")), cn("0c02c3a9"), -1},
                 {cn(string("0c", "ab")), cn(string("16", "abc")), -1},
                 // By DER: what is no string, and an overlong UTF-8 form that must not pass for "a".
                 {cn("020102"), cn("02020100"), -1},
                 {cn("0c0161"), cn("0c02c1a1"), -1},
                 {cn("0c0161"), cn("8c0161"), -1},
                 {"CN=z", "C=a", -1},
                 {"O=z", "MAIL=a", -1}};
    for (const auto& [a, b, order] : cases)
        expectOrder<VEXASNAVA>(a, b, order);
}

TEST(Name, ParsesAndPrintsTheSlashForm) {
    // One separator at the end is dropped, and a missing one at the start is supplied in print.
    // Quoted separators belong to the value and come out with a backslash.
    const struct {
        const char *spelling, *print;
        unsigned int rdns;
    } cases[] = {{"/C=US/O=Org/CN=John", "/C=US/O=Org/CN=John", 3},
                 {"C=US/ O=Org/", "/C=US/O=Org", 2},
                 {"/OU=b,CN=a,", "/OU=b,CN=a", 1},
                 {R"(/CN=a\/b/O="c/d,e")", R"(/CN=a\/b/O=c\/d\,e)", 2},
                 {R"(/CN=a\"/O=b\\/L=c)", R"(/CN=a\"/O=b\\/L=c)", 3},
                 {R"(/CN="")", "/CN=", 1},
                 {"", "/", 0},
                 {"/", "/", 0},
                 {"//", "/", 1}};
    Name name;
    for (const auto& [spelling, print, rdns] : cases) {
        EXPECT_EQ(parse(name, spelling), 0) << spelling;
        EXPECT_EQ(printed(name), print);
        EXPECT_EQ(name.get_child_count(), rdns) << spelling;
    }
    // The last row, "//", leaves one RDN that is an empty set, 3100, which prints like a name
    // without any.
    EXPECT_EQ(der(name), "30023100");
}

TEST(Name, IsEmptyAfterTextThatDoesNotParse) {
    Name name;
    ASSERT_EQ(parse(name, "/C=US"), 0);
    // The first RDN is good and the name held one before, yet neither may remain once a later part
    // fails.
    EXPECT_EQ(parse(name, "/C=US/CN=a,,OU=b"), ASN_X500_NO_AVA_SEP);
    EXPECT_EQ(der(name), "3000");
    EXPECT_EQ(parse(name, "/C=US/CN=a\\"), ASN_VALUE_OVERFLOW);
    EXPECT_EQ(der(name), "3000");
}

TEST(Name, PrintsWithItsOwnSyntaxAllTheWayDown) {
    const std::string spelling = R"(CN=a\+b+OU=c,d/e;C=US)";
    Name parsed;
    parsed.set_syntax_1779();
    EXPECT_EQ(printed(parsed), ";");
    ASSERT_EQ(parse(parsed, spelling), 0);
    EXPECT_EQ(printed(parsed), spelling);

    Name decoded;
    decoded.set_syntax_1779();
    // The syntax was set before the copy and has to reach the children that the copy creates.
    vex::copyInto(decoded, parsed);
    EXPECT_EQ(printed(decoded), spelling);
    decoded.set_syntax_OSF();
    // This syntax prints the RDNs in stored order, C first, where the other one starts from the
    // last. The escapes change with it: the comma and slash now need a backslash and the plus sign
    // does not.
    EXPECT_EQ(printed(decoded), R"(/C=US/CN=a+b,OU=c\,d\/e)");
}

TEST(Name, TakesAnyPunctuationAndHandsItToItsChildren) {
    Name name;
    // The children exist before the punctuation changes, so that the setters must reach them and
    // not just RDNs parsed later.
    ASSERT_EQ(parse(name, "/CN=a:b"), 0);
    name.set_rdn_separator('|');
    name.set_ava_separator('&');
    name.set_attr_value_separator(':');
    name.set_quote_mark('%');
    name.set_open_quote_mark('[');
    name.set_close_quote_mark(']');
    name.set_oid_subident_separator('-');
    name.set_leading_rdn_separator(false);
    // The colon now separates type and value, so the one inside the value is escaped, with the new
    // mark % instead of a backslash.
    EXPECT_EQ(printed(*(*name[0])[0]), "CN:a%:b");

    ASSERT_EQ(parse(name, R"(1-2-3:[a|[b]&O:%&/"|C:US)"), 0);
    // The bar between the brackets was part of the value and is escaped in print. The slash and
    // quotation mark have become ordinary characters. Arcs are read with hyphens but printed with
    // dots.
    EXPECT_EQ(printed(name), R"(1.2.3:a%|%[b&O:%&/"|C:US)");
    EXPECT_EQ(printed(*name[0]), R"(1.2.3:a%|%[b&O:%&/")");
}

TEST(Name, HasTheSameTextInEveryCodeSet) {
    // Each row pairs a parser with a printer, the octets in a unit and the tag that a value parsed
    // from that code set gets.
    const struct {
        int (Name::*parse)(const VEXASNCBuffer&);
        int (Name::*print)(VEXASNBuffer&) const;
        std::size_t unitSize;
        unsigned long tag;
    } codeSets[] = {{&Name::set_value_IA5, &Name::get_value_IA5, 1, VEXASN_TAG_PRINTABLE_STRING},
                    {&Name::set_value_IA5, &Name::get_value_visible, 1, VEXASN_TAG_PRINTABLE_STRING},
                    {&Name::set_value_UTF8, &Name::get_value_UTF8, 1, VEXASN_TAG_UTF8_STRING},
                    {&Name::set_value_BMP, &Name::get_value_BMP, 2, VEXASN_TAG_BMP_STRING},
                    {&Name::set_value_Univ, &Name::get_value_Univ, 4, VEXASN_TAG_UNIVERSAL_STRING}};
    for (const auto& from : codeSets) {
        VEXBuffer spelling = widened(R"(/O= "a/b"\  , CN=c/1.2.3=#020105)", from.unitSize);
        // Adds octets that are one short of a whole unit, none when the unit is 1. They must be
        // ignored and not read as another separator.
        spelling += bytes(std::string(from.unitSize - 1, '/'));
        Name name;
        ASSERT_EQ((name.*from.parse)(spelling.get()), 0);
        EXPECT_EQ((*name[0])[0]->value.get_tag(), from.tag);
        // Every parser is tried with every printer, so the text cannot depend on the code set it
        // was read from.
        for (const auto& to : codeSets) {
            VEXASNBuffer out;
            EXPECT_EQ((name.*to.print)(out), 0);
            EXPECT_EQ(hex(out), hex(widened(R"(/O=a\/b\ ,CN=c/1.2.3=#020105)", to.unitSize)));
        }
    }
}

TEST(Name, DoesNotTakeAPartOfAWideCharacterForPunctuation) {
    // Three units are real punctuation and type: 002f, 004f and 003d. The others only contain the
    // octets of a space, slash, backslash or quotation mark, such as 012f, and belong to the
    // value.
    const VEXBuffer spelling = unhex("002f 004f 003d 0120 012f 2f5c 0122 0120");
    Name name;
    ASSERT_EQ(name.set_value_BMP(spelling.get()), 0);
    VEXASNBuffer out;
    EXPECT_EQ(name.get_value_BMP(out), 0);
    EXPECT_EQ(hex(out), hex(spelling));
    // 014f ends in the octet of O, but must not pass for that keyword.
    EXPECT_EQ(name.set_value_BMP(unhex("014f 003d 0061").get()), ASN_CANT_CONVERT);
}

TEST(Name, LeavesTheOutputAloneWhenItCannotPrint) {
    Name name;
    VEXASNBuffer out;
    out.append("kept");
    // The letter ő has no IA5 code, and the character in the next name, U+1F600, lies beyond what
    // one BMP unit holds.
    ASSERT_EQ(name.set_value_UTF8(VEXASNCBuffer("/C=HU/L=Győr")), 0);
    EXPECT_EQ(name.get_value_IA5(out), ASN_CANT_CONVERT);
    EXPECT_EQ(name.get_value_visible(out), ASN_CANT_CONVERT);
    ASSERT_EQ(parse(name, "/2.5.4.3=#0c04f09f9880"), 0);
    EXPECT_EQ(name.get_value_BMP(out), ASN_CANT_CONVERT);
    // An attribute without type and value makes every code set fail, UTF-8 included.
    name[0]->add_child();
    EXPECT_EQ(name.get_value_UTF8(out), ASN_VALUE_NOT_SET);
    // Nothing was added by any of the failed calls, not even the parts printed before the failure.
    EXPECT_EQ(text(out), "kept");
}

TEST(Name, ReplacesNativeCharactersThatHaveNoIA5Code) {
    Name name;
    // The second argument stands in for what IA5 lacks. A replacement that is itself beyond IA5,
    // 0x80, comes out as 0xff.
    ASSERT_EQ(name.set_value_C("/CN=Zo\xeb", '?'), 0);
    EXPECT_EQ(printed(name), "/CN=Zo?");
    ASSERT_EQ(name.set_value_C("/CN=Zo\xeb", '\x80'), 0);
    EXPECT_EQ(printed(name), "/CN=Zo\xff");
}

TEST(Name, OrdersByCountsFirstAndNeverSorts) {
    // Fewer RDNs come first whatever they hold. With equal counts the RDNs are compared in turn,
    // and there too fewer attributes come first.
    expectOrder<Name>("/C=ZZ/O=z", "/C=AA/O=a/CN=a", -1);
    expectOrder<Name>("/C=US/O=z", "/C=US/CN=a,O=a", -1);
    expectOrder<Name>("/C=US/O=a/CN=z", "/C=US/O=b/CN=a", -1);
    // The same two attributes in another order do not make an equal name, since the parser keeps
    // them as written.
    expectOrder<Name>("/CN=a,OU=b", "/OU=b,CN=a", -1);
    expectOrder<Name>("/C=us/O=The  Lab", "/C=US/O=the lab", 0);
}

TEST(Name, HasAnIdentityOfItsOwn) {
    EXPECT_TRUE(Name::isSameClass(Name()));
    EXPECT_FALSE(Name::isSameClass(VEXASNRDN()));
}

TEST(Name, LeavesNoTraceOfASecureValue) {
    const std::string secret = "a confidential common name that is long";
    const std::string spelling = "/CN=" + secret;
    // All objects that hold the secret die inside the lambda, so their memory is freed while it is
    // watched. The secret and its spelling live outside and are not among those blocks.
    const auto useName = [&] {
        Name name(VEXASN_SECURE);
        VEXASNBuffer out;
        EXPECT_EQ(parse(name, spelling), 0);
        EXPECT_EQ(name.get_value_UTF8(out), 0);
        // The copy holds the secret too, and must clear it although only the first name was made
        // secure by hand.
        EXPECT_EQ(Name::compare(name, *vex::copyOf(name)), 0);
    };
    EXPECT_EQ(freedBlocksHolding({VEXASNCBuffer(secret)}, useName), 0);
}

}  // namespace
