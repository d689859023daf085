/*
 * Exercises the conversion of X.500 names to and from RFC 2253 text, then the DER, file, label and
 * octet helpers of the same class. The name tests send a spelling or a DER value into a Name and
 * look at the outcome as printed text, as DER in hex or through Name::compare, with OpenSSL as an
 * outside reference for certificate subjects. Several tests run more than one call on the same
 * object, so the order of their statements matters: what an earlier or failed call leaves behind
 * is part of what they check.
 */
#include <vex/zrt.h>

#include "support/asn1.h"
#include "support/errors.h"
#include "support/roots.h"
#include "support/system.h"
#include "support/trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

using namespace test;
using namespace std::string_literals;

namespace {

using Name = VEXASNx500Name;
using Utility = VEXASNUtility;

// The result is built from c_str(), so it would end at the first raw NUL. A NUL inside a value
// must therefore come out escaped as \00 to be seen in full by the tests.
std::string rfc2253(const Name& name, bool bigEndian = false) {
    return Utility::getRFC2253String(name, bigEndian, VEXASN_REP_UTF8).c_str();
}

// Returns the name it was given, so calls can be nested inside rfc2253() or der(). The final false
// stores the parts in reverse: for CN=Box,O=Lab the O part becomes the first child and CN the
// last, which is why printing without bigEndian gives the spelling back.
Name& parse(Name& name, std::string_view spelling, VEXASNStrRepType form = VEXASN_REP_UTF8) {
    return Utility::setRFC2253Name(name, VEXASNCBuffer(spelling), form, false);
}

// The octets pointer serves twice: d2i_X509 moves it past the input, then X509_NAME_get0_der
// points it at the subject's encoding. That encoding belongs to the certificate, which the
// unique_ptr frees on return, so the returned buffer has to hold its own octets.
VEXBuffer subjectByLibcrypto(const VEXBuffer& certificateDER) {
    const unsigned char* octets = certificateDER.getValue();
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &octets, static_cast<long>(certificateDER.getLength())), X509_free);
    std::size_t count = 0;
    X509_NAME_get0_der(X509_get_subject_name(certificate.get()), &octets, &count);
    return {VEXASNCBuffer(octets, count)};
}

TEST(RFC2253, ReadsAndWritesTheExamplesOfTheStandard) {
    const struct {
        const char *spelling, *firstValue;
    } cases[] = {{"CN=Steve Kille,O=Isode Limited,C=GB", "Steve Kille"},
                 {"OU=Sales+CN=J. Smith,O=Widget Inc.,C=US", "Sales"},
                 {R"(O=Sue\, Grabbit and Runn,C=GB)", "Sue, Grabbit and Runn"},
                 {R"(CN=Before\0dAfter,O=Test,C=GB)", "Before\rAfter"},
                 {"1.3.6.1.4.1.1466.0=#04024869,O=Test,C=GB", "Hi"},
                 {R"(2.5.4.4=Lu\c4\8di\c4\87)", "Lučić"}};
    // The comparison is exact, so each spelling must already be in the form the printer chooses,
    // such as lower-case hex pairs for a control character or for the UTF-8 octets of a letter
    // beyond ASCII.
    for (const auto& [spelling, firstValue] : cases) {
        Name name;
        EXPECT_EQ(rfc2253(parse(name, spelling)), spelling);
        // The part spelled first is the last child, and index 0 inside it is the first of its
        // values joined by plus signs, so the second case yields Sales. The view leaves out tag
        // and length: #04024869 is an OCTET STRING whose two octets 48 69 read as Hi.
        VEXASNCBuffer value;
        (*name[name.get_child_count() - 1])[0]->value.get_view(value);
        EXPECT_EQ(text(value), firstValue);
    }
}

TEST(RFC2253, AgreesWithOpenssl) {
    const TempDir folder;
    folder.openssl(
        "req -x509 -newkey ed25519 -nodes -keyout key -outform DER -out cert -utf8 "
        R"(-subj '/DC=org/C=HU/L=Gy)"
        "\x01ő\x7f"
        R"(r/O=North, "South" <a\+b>;/OU=#1\\/CN= Box ')");
    const std::string line = folder.openssl("x509 -inform DER -in cert -noout -subject -nameopt RFC2253");
    const auto subject = vex::decoded<Name>(subjectByLibcrypto(folder.read("cert")));
    // Case is ignored because OpenSSL writes hex pairs in upper case and this printer in lower
    // case.
    EXPECT_THAT("subject=" + rfc2253(*subject) + '\n', testing::StrCaseEq(line));

    Name parsed;
    // The first equals sign ends the "subject=" prefix. The length of our own text, equal to
    // OpenSSL's apart from letter case, leaves out the trailing newline, which would otherwise
    // become part of the last value. This also feeds upper-case hex pairs to the parser.
    parse(parsed, line.substr(line.find('=') + 1, rfc2253(*subject).size()));
    EXPECT_EQ(Name::compare(parsed, *subject), 0);
}

TEST(RFC2253, EveryRootSubjectParsesBackToAnEqualName) {
    for (const auto& root : roots()) {
        SCOPED_TRACE(root.name);
        const auto subject = vex::decoded<Name>(subjectByLibcrypto(root.der));
        Name again;
        // The printed text is plain ASCII, since other characters are written as hex pairs, so one
        // spelling must mean the same name in all three forms. The same object is refilled each
        // time, so nothing of the previous parse may remain.
        for (const auto form : {VEXASN_REP_NATIVE, VEXASN_REP_IA5, VEXASN_REP_UTF8})
            EXPECT_EQ(Name::compare(parse(again, rfc2253(*subject), form), *subject), 0) << rfc2253(*subject);
    }
}

TEST(RFC2253, PrintingIgnoresAndKeepsTheSyntaxOfTheName) {
    Name name;
    // A name with no parts prints as a lone comma, not as empty text.
    EXPECT_EQ(rfc2253(name), ",");
    name.set_quote_mark('%');
    // With % as quote mark, the slash in b%/c belongs to the value instead of starting a new part.
    // The plus sign is ordinary text in this syntax, so only the RFC 2253 output has to escape it.
    ASSERT_EQ(name.set_value_C("/C=US/O=North%, South/CN=a+b%/c", '?'), 0);
    EXPECT_EQ(rfc2253(name), R"(CN=a\+b/c,O=North\, South,C=US)");
    EXPECT_EQ(rfc2253(name, true), R"(C=US,O=North\, South,CN=a\+b/c)");
    // Reading the name in its own syntax afterwards shows that printing did not leave RFC 2253
    // separators or quoting behind in it.
    VEXASNBuffer own;
    name.get_value_IA5(own);
    EXPECT_EQ(text(own), "/C=US/O=North%, South/CN=a+b%/c");
}

TEST(RFC2253, ControlCharactersNeitherCutTheTextNorReachIt) {
    Name name;
    // The s suffix keeps the length of the literal, so the parser receives the characters after
    // the NUL as well; a plain char pointer would end at bank.
    EXPECT_EQ(rfc2253(parse(name, "CN=bank\0.evil\n\x1f\x7f"s)), R"(CN=bank\00.evil\0a\1f\7f)");
    EXPECT_ERROR(Utility::getRFC2253String(name, false, VEXASN_REP_VISIBLE), VEXASNException,
                 ASN_CANT_CONVERT);
}

// A null visible column means that the VISIBLE form must throw. That covers letters beyond ASCII
// and also control characters, which UTF-8 output can show as hex pairs. The BMPString
// 1e0400410062 holds only A and b, so both forms give CN=Ab.
TEST(RFC2253, VisibleTextRefusesAValueWithoutASevenBitForm) {
    const struct {
        const char* value;
        const char* utf8;
        const char* visible;
    } cases[] = {{"0c02c3a9", R"(CN=\c3\a9)", nullptr},
                 {"1e0200e9", R"(CN=\c3\a9)", nullptr},
                 {"1e0400410062", "CN=Ab", "CN=Ab"},
                 {"14012b", R"(CN=\+)", R"(CN=\+)"},
                 // A PrintableString is read whatever ASCII it holds, and shown as it is.
                 {"13024101", R"(CN=A\01)", nullptr},
                 {"1302417f", R"(CN=A\7f)", nullptr},
                 {"1302412a", "CN=A*", "CN=A*"},
                 {"13022b20", R"(CN=\+\ )", R"(CN=\+\ )"}};
    for (const auto& [value, utf8, visible] : cases) {
        const auto name = vex::decoded<Name>(unhex(nameWithCN(value)).get());
        EXPECT_EQ(rfc2253(*name), utf8) << value;
        if (visible) {
            EXPECT_STREQ(Utility::getRFC2253String(*name, false, VEXASN_REP_VISIBLE).c_str(), visible);
        } else {
            EXPECT_ERROR(Utility::getRFC2253String(*name, false, VEXASN_REP_VISIBLE), VEXASNException,
                         ASN_CANT_CONVERT);
        }
    }
}

// A name that reads prints, parses back and compares equal even where a value holds no text of its type.
TEST(RFC2253, ShowsAStringThatHoldsNoTextOfItsTypeInHex) {
    const char* const values[] = {"130241e9",        // a PrintableString with an octet above 0x7F
                                  "13024180",        //
                                  "1a0241ff",        // a VisibleString likewise
                                  "1e02d800",        // a BMPString with a lone surrogate
                                  "1e04de00d83d",    // and with a reversed pair
                                  "0c05f888808080",  // UTF-8 of five octets (RFC 3629 allows four)
                                  "0c03eda080",      // an encoded surrogate
                                  "1c0400110000",    // a UniversalString beyond U+10FFFF
                                  "1e03004100"};     // a BMPString of an odd length
    for (const char* value : values) {
        SCOPED_TRACE(value);
        const auto name = vex::decoded<Name>(unhex(nameWithCN(value)).get());
        // The hex form repeats the whole element with its tag and length, so 130241e9 prints as
        // CN=#130241e9 and parsing it restores the same string type and octets.
        const std::string text = "CN=#"s + value;
        EXPECT_EQ(rfc2253(*name), text);
        // The VISIBLE form does not throw here, unlike for a valid letter such as é, because the
        // number sign and hex digits are all ASCII.
        EXPECT_STREQ(Utility::getRFC2253String(*name, false, VEXASN_REP_VISIBLE).c_str(), text.c_str());
        VEXASNBuffer utf8;
        EXPECT_EQ(name->get_value_UTF8(utf8), 0);
        EXPECT_THAT(std::string(utf8.chars()), testing::EndsWith(text));
        Name back;
        EXPECT_EQ(der(parse(back, text)), der(*name));
        EXPECT_EQ(Name::compare(back, *name), 0);
    }
    // The conversions of the string itself still refuse it.
    VEXASNPrintableString printable;
    // Stores the octets without checking them: 61 is the letter a, but ff is no ASCII character.
    // The conversion reports this through its return value instead of throwing.
    printable.set_value_uninterpreted(unhex("61ff").get());
    VEXASNBuffer out;
    EXPECT_EQ(printable.get_value_UTF8(out), ASN_CANT_CONVERT);
}

// Hex pairs stand for UTF-8 octets even where the surrounding text is in another form. With IA5
// the raw octet e9 is é and becomes c3a9, while the pairs c5 91 stay ő. A lone \e9 is not UTF-8
// and is taken as é too, stored as a T61String with the accent c2 before the letter 65. A
// backslash without two hex digits after it just drops out, so \4g gives 4g, and \23 gives a
// number sign that does not start a hex value.
TEST(RFC2253, ReadsHexPairsInEveryForm) {
    const struct {
        VEXASNStrRepType form;
        std::string spelling, value;
    } cases[] = {{VEXASN_REP_UTF8, R"(O=\C3\a9)", "0c02c3a9"},
                 {VEXASN_REP_UTF8, R"(O=\2c\20)", "0c022c20"},
                 {VEXASN_REP_UTF8, R"(O=\\41\4g\4)", "0c065c3431346734"},
                 {VEXASN_REP_UTF8, R"(1.2.3=\230500)", "0c052330353030"},
                 {VEXASN_REP_NATIVE, R"(O=\41)", "130141"},
                 {VEXASN_REP_NATIVE, "O=\xe9\\c5\\91", "0c033fc591"},
                 {VEXASN_REP_IA5, "O=\xe9\\c5\\91", "0c04c3a9c591"},
                 {VEXASN_REP_IA5, R"(O=\e9)", "1402c265"},
                 {VEXASN_REP_BMP, text(unhex("004f 003d 0151 005c 0032 0063")), "1e040151002c"},
                 {VEXASN_REP_UNIV, text(unhex("0000004f 0000003d 0001f600")), "1c040001f600"}};
    for (const auto& [form, spelling, value] : cases) {
        Name name;
        EXPECT_EQ(der((*parse(name, spelling, form)[0])[0]->value), value) << spelling;
    }
}

// In \c0\af the slash is encoded in two octets where one suffices, which UTF-8 forbids. #0C0161 is
// a complete UTF8String holding a, but the extra FF in #0C0161FF makes the whole value nine
// characters of text, beginning with 23 for the number sign.
TEST(RFC2253, ReadsNoNameOtherThanTheTextSays) {
    const struct {
        std::string spelling;
        int status;
        const char* value;
    } cases[] = {
        // Not UTF-8 (RFC 3629): a stray octet, a lead octet alone, a raw octet, a sequence cut short.
        {R"(CN=\ff)", ASN_CANT_CONVERT, nullptr},
        {R"(CN=\c3)", ASN_CANT_CONVERT, nullptr},
        {"CN=\xff", ASN_CANT_CONVERT, nullptr},
        {R"(CN=a\c3\a9\e2\82)", ASN_CANT_CONVERT, nullptr},
        {R"(CN=\c0\af)", ASN_CANT_CONVERT, nullptr},
        {R"(CN=\c3\a9)", 0, "0c02c3a9"},
        // Octets after the one element make the value text, number sign and all.
        {"2.5.4.3=#0C0161FF", 0, "0c09233043303136314646"},
        {"2.5.4.3=#0C0161", 0, "0c0161"},
        // Every arc has a digit (RFC 4512, numericoid).
        {"2.5..4=x", ASN_X500_OID_SYNTAX_ERROR, nullptr},
        {"2.5.4.3.=x", ASN_X500_OID_SYNTAX_ERROR, nullptr},
        {".2.5.4.3=x", ASN_X500_OID_SYNTAX_ERROR, nullptr}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.spelling);
        Name name;
        // Gives the name a value first, so that a failing parse has something to clear.
        parse(name, "CN=before");
        if (row.status != 0) {
            EXPECT_ERROR(parse(name, row.spelling), VEXASNException, row.status);
            // After a failure the name is an empty SEQUENCE, holding neither the earlier CN=before
            // nor the parts read before the error.
            EXPECT_EQ(der(name), "3000");
        } else {
            EXPECT_EQ(der((*parse(name, row.spelling)[0])[0]->value), row.value);
        }
    }
}

TEST(RFC2253, NativeTextEndsAtANulOrWithTheView) {
    Name name;
    // The view covers only the six characters CN=Box, although the literal continues in memory, so
    // the parser must go by the length and not look for a terminator.
    EXPECT_EQ(rfc2253(parse(name, std::string_view("CN=Box,O=Lab", 6), VEXASN_REP_NATIVE)), "CN=Box");
    EXPECT_EQ(rfc2253(parse(name, "CN=Box\0,O=Lab"s, VEXASN_REP_NATIVE)), "CN=Box");
    // Passing true stores the parts in the order they are spelled, so printing without bigEndian
    // turns them round.
    EXPECT_EQ(rfc2253(Utility::setRFC2253CName(name, "CN=Box,O=Lab", true)), "O=Lab,CN=Box");
    // A default string_view has a null data pointer, which must be read as empty text.
    EXPECT_EQ(der(parse(name, {}, VEXASN_REP_NATIVE)), "3000");
}

TEST(RFC2253, ThrowsForWhatItCannotHandle) {
    Name name;
    EXPECT_ERROR(parse(name, "CN=a", VEXASN_REP_VISIBLE), VEXException, VEX_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(name.rdn_separator, ',');
    EXPECT_ERROR(Utility::getRFC2253String(name, false, VEXASN_REP_BMP), VEXException,
                 VEX_ERR_INVALID_ARGUMENT);
    EXPECT_ERROR(parse(name, "CN=a,b"), VEXASNException, ASN_X500_NO_AVA_SEP);
    EXPECT_ERROR(rfc2253(parse(name, "1.2=a")), VEXASNException, ASN_OID_TOO_FEW_ARCS);
    // 3001 announces one content octet that is not there, so decoding fails and leaves the name
    // without a value. Printing then throws, whereas a newly constructed name prints a comma.
    ASSERT_NE(decode(name, "3001"), 0);
    EXPECT_ERROR(rfc2253(name), VEXASNException, ASN_VALUE_NOT_SET);
}

TEST(ASNUtility, CopiesThroughDERAndKeepsSecretsSensitive) {
    // The integer 5 ends after three octets; the trailing ffff is ignored and does not reappear
    // when the value is encoded again.
    const auto number = vex::decoded<VEXASNInteger>(unhex("020105 ffff"));
    EXPECT_EQ(hex(Utility::getDEREncoding(*vex::copyOf(*number))), "020105");
    EXPECT_EQ(Utility::getDEREncoding(*number).security(), VEXASN_NORMAL);
    // The mark sits on the value and has to reach both the encoded buffer and a copy, since the
    // copy is made by way of an encoding that holds the same secret.
    number->set_secure(VEXASN_SECURE);
    EXPECT_EQ(Utility::getDEREncoding(*number).security(), VEXASN_SECURE);
    EXPECT_EQ(vex::copyOf(*number)->get_security(), VEXASN_SECURE);

    // 0500 is a NULL, not an INTEGER. The failed call also discards the former 5, which the next
    // line relies on.
    EXPECT_ERROR(Utility::setDEREncoding(unhex("0500").get(), *number), VEXASNException, ASN_WRONG_TYPE);
    EXPECT_ERROR(Utility::getDEREncoding(*number), VEXASNException, ASN_VALUE_NOT_SET);
}

TEST(ASNUtility, FillsAnIssuerAndSerialNumber) {
    Name issuer;
    VEXASNIssuerAndSerialNumber result;
    // The serial number 5 is given with a needless leading zero octet. It must appear in the
    // result exactly so, not shortened to 020105.
    Utility::getIssuerAndSerialNumber(parse(issuer, "C=US"), *vex::decoded<VEXASNInteger>(unhex("02020005")),
                                      result);
    EXPECT_EQ(der(result), element("30", der(issuer) + "02020005"));
}

TEST(ASNUtility, ReplacesAFileOrSaysWhyNot) {
    const TempDir folder;
    const VEXString path = folder.path("out").c_str();
    folder.write("out", bytes("former content"));
    // A value that cannot be encoded must fail before the file is opened for writing, or the
    // former content would already be lost.
    EXPECT_ERROR(Utility::writeDEREncodingToFile(path, VEXASNInteger()), VEXASNException, ASN_VALUE_NOT_SET);
    EXPECT_EQ(text(folder.read("out")), "former content");
    Utility::writeDEREncodingToFile(path, Name());
    EXPECT_EQ(hex(folder.read("out")), "3000");
    // An empty buffer still replaces the file, leaving it with no content.
    Utility::writeDEREncodingToFile(path, VEXASNCBuffer());
    EXPECT_EQ(hex(folder.read("out")), "");

    // The first path fails on opening because its directory does not exist. /dev/full can be
    // opened, but writing to it reports that no space is left, which reaches the second error.
    const struct {
        std::string path, message;
    } failures[] = {{folder.path("missing/out"), "fopen() returned error " + std::to_string(ENOENT)},
                    {"/dev/full", "fwrite() returned error " + std::to_string(ENOSPC)}};
    for (const auto& failing : failures) {
        const auto thrown = thrownBy([&] { Utility::writeDEREncodingToFile(failing.path.c_str(), Name()); });
        EXPECT_EQ(thrown.getError(), VEX_ERR_INVALID_RETURN_VALUE);
        EXPECT_EQ(thrown.getMessage().c_str(), failing.message);
    }
}

TEST(ASNUtility, GivesTheTextOfEitherKindOfLabel) {
    VEXASNLabelString label;
    EXPECT_TRUE(VEXASNLabelString::isSameClass(label));
    EXPECT_FALSE(VEXASNLabelString::isSameClass(label.visible));
    // Two empty states are told apart: with no alternative selected the selection is out of range,
    // and with one selected but not filled the value is not set.
    EXPECT_ERROR(Utility::getAsString(label), VEXASNException, ASN_SELECTION_OUT_OF_RANGE);
    label.select(VEXASNLabelString::VISIBLE);
    EXPECT_ERROR(Utility::getAsString(label), VEXASNException, ASN_VALUE_NOT_SET);
    // The content is a, NUL, b, and the text obtained compares equal to a alone.
    ASSERT_EQ(decode(label, "1303 610062"), 0);
    EXPECT_EQ(Utility::getAsString(label), "a");
    ASSERT_EQ(decode(label, "1a02 6140"), 0);
    EXPECT_EQ(Utility::getAsString(label), "a@");
}

TEST(ASNUtility, SetsValuesFromOctets) {
    VEXASNInteger number;
    VEXASNBitString bits;
    VEXASNOctetString octets;
    // The leading zero has to stay, because ff by itself would encode -1.
    Utility::setASNInteger(number, unhex("00ff"));
    Utility::setASNBitString(bits, unhex("aabb00"));
    Utility::setASNOctetString(octets, VEXBuffer());
    EXPECT_EQ(der(number), "020200ff");
    // The first content octet, 00, counts the unused bits, so all 24 bits are in use and the
    // trailing zero octet of the input is kept.
    EXPECT_EQ(der(bits), "030400aabb00");
    EXPECT_EQ(der(octets), "0400");
    // An OCTET STRING may be empty, but an INTEGER needs at least one content octet, so empty
    // input is refused here.
    EXPECT_ERROR(Utility::setASNInteger(number, VEXBuffer()), VEXASNException, ASN_INVALID_VALUE);
}

TEST(ASNUtility, TracesUnderItsOwnComponent) {
    const auto entries = tracedBy(VEX_COMPONENT_ASN, VEX_LEVEL_ENTRY, [] {
        Name name;
        rfc2253(Utility::setRFC2253CName(name, "CN=a", false));
    });
    // setRFC2253CName leaves no entry under its own name; the call appears only as setRFC2253Name.
    EXPECT_THAT(entries, testing::ElementsAre("setRFC2253Name", "getRFC2253String"));
}

TEST(NameThreads, ShareOneNameForPrintingAndComparing) {
    Name name;
    Name other;
    parse(name, "CN=Box,1.2.3=#0500,C=US");
    parse(other, "CN=Box,1.2.3=#0500,C=US", VEXASN_REP_IA5);
    // Both names are filled before the threads start and only read afterwards, with no lock. This
    // holds only as long as printing and comparing keep no unguarded temporary state in the name,
    // such as a changed separator.
    onThreads(4, [&](int) {
        EXPECT_EQ(rfc2253(name), "CN=Box,1.2.3=#0500,C=US");
        EXPECT_EQ(Name::compare(name, other), 0);
    });
}

}  // namespace
