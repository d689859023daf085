/*
 * Builds the LDAP text of an X.500 name from the inside out: each attribute becomes type, equals
 * sign and value, the attributes of one RDN are joined by plus signs, and the RDNs by commas. A
 * type is written by its short name if the table has one, and a value as escaped UTF-8 if it
 * decodes as a directory string. Nothing is kept between calls.
 */
#include "distinguishedname.h"

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vexutility.h>
#include <vex/x509/vexasnutility.h>

#include <string_view>

namespace directory {
namespace {

// The short names that every server knows (RFC 4514, 3).
constexpr std::pair<std::string_view, std::string_view> shortNames[] = {{"2.5.4.3", "CN"},
                                                                        {"2.5.4.6", "C"},
                                                                        {"2.5.4.7", "L"},
                                                                        {"2.5.4.8", "ST"},
                                                                        {"2.5.4.9", "STREET"},
                                                                        {"2.5.4.10", "O"},
                                                                        {"2.5.4.11", "OU"},
                                                                        {"0.9.2342.19200300.100.1.1", "UID"},
                                                                        {"0.9.2342.19200300.100.1.25", "DC"}};

std::string typeText(const VEXASNObjectID& type) {
    VEXASNBuffer dotted;
    VEX_ASN_CHECK(type.display(dotted));
    for (const auto& [arcs, shortName] : shortNames) {
        if (arcs == dotted.chars())
            return std::string(shortName);
    }
    // A type outside the table keeps its dotted number, as 1.2.840.113549.1.9.1 does.
    return std::string(dotted.chars());
}

bool isPlain(unsigned char octet) {
    const unsigned char capital = VEXASNIA5String::toUpper(octet);
    return (capital >= 'A' && capital <= 'Z') || (octet >= '0' && octet <= '9');
}

// Any octet may be escaped (RFC 4514, 2.4), and then none can be taken for syntax.
std::string escaped(const VEXASNCBuffer& value) {
    VEXString text;
    // Works octet by octet, so "a b" becomes "a\20b", and a character of several UTF-8 octets
    // becomes several escapes.
    for (const unsigned char& octet : value)
        text += isPlain(octet) ? VEXString(&octet, 1) : "\\" + VEXUtility::binaryToHexString({&octet, 1});
    return text.c_str();
}

std::string valueText(const VEXASNAny& value) {
    const VEXBuffer der = VEXASNUtility::getDEREncoding(value);
    VEXASNCBuffer input = der.get();
    VEXASNDirectoryString string;
    VEXASNBuffer utf8;
    if (string.read(input) == 0 && string.get_value_UTF8(utf8) == 0)
        return escaped(utf8);
    // The hex form covers the whole DER encoding, tag and length included, so the value's type is
    // not lost.
    return std::string("#") + VEXUtility::binaryToHexString(der.get()).c_str();
}

std::string rdnText(const VEXASNRDN& rdn) {
    std::string text;
    for (const VEXASNAVA& ava : rdn)
        text += (text.empty() ? "" : "+") + typeText(ava.type) + '=' + valueText(ava.value);
    return text;
}

}  // namespace

std::string distinguishedNameOf(const VEXASNx500Name& name) {
    std::string text;
    // LDAP writes the last RDN first: C=DE followed by O=X gives "O=X,C=DE". Indexing with left -
    // 1 keeps the unsigned counter from wrapping, and an empty name gives an empty text.
    for (unsigned int left = name.get_child_count(); left != 0; --left)
        text += (text.empty() ? "" : ",") + rdnText(*name[left - 1]);
    return text;
}

}  // namespace directory
