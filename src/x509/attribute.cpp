/*
 * Turns attribute types from text into object identifiers and back, and moves values between ASN.1
 * types by way of their DER. One keyword table serves both directions: parsing looks a spelling up
 * in it before trying dotted arcs, and printing searches it by arcs when the type gives no
 * registered name.
 */
#include "x509/attribute.h"

#include <vex/asn1/vexasnoid.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>

#include "x509/codeunits.h"

namespace vex {

namespace {

constexpr unsigned int dottedKind = 1;
constexpr unsigned long largestArc = std::numeric_limits<std::uint32_t>::max();

constexpr unsigned long titleArcs[] = {2, 5, 4, 12};
constexpr unsigned long streetAddressArcs[] = {2, 5, 4, 9};

struct Keyword {
    // Count is deduced from the array, so the arc count can't disagree with it. Only a pointer is
    // kept, so the array must outlive the Keyword.
    template <unsigned int Count>
    constexpr Keyword(std::string_view spelling, const unsigned long (&type)[Count],
                      unsigned int valueKind = 0)
        : text(spelling), arcs(type), arcCount(Count), kind(valueKind) {}

    std::string_view text;
    const unsigned long* arcs;
    unsigned int arcCount;
    unsigned int kind;
};

constexpr Keyword keywords[] = {
    {"C", VEXASNOID::VALUE_CountryName, 1},
    {"O", VEXASNOID::VALUE_OrganizationName},
    {"OU", VEXASNOID::VALUE_OrganizationUnitName},
    {"CN", VEXASNOID::VALUE_CommonName},
    {"L", VEXASNOID::VALUE_LocalityName},
    {"ST", VEXASNOID::VALUE_StateOrProvinceName},
    {"T", titleArcs},
    {"PC", VEXASNOID::VALUE_PostalCode},
    {"MAIL", VEXASNOID::VALUE_EmailAddress},
    {"DC", VEXASNOID::VALUE_DomainComponent},
    {"STREET", streetAddressArcs},
};

const Keyword* keywordSpelled(const VEXASNCBuffer& text) {
    CodeUnits word(text, VEXASN_TAG_IA5_STRING);
    word.skipSpaces();
    // The whole remaining word must match, and only leading spaces were skipped: " CN" is found,
    // while "CN " is not and then fails as dotted arcs.
    for (const Keyword& keyword : keywords)
        if (keyword.text == word.octets().chars())
            return &keyword;
    return nullptr;
}

/// Every arc has at least one digit (RFC 4512, 1.4: numericoid), so that no text names an arc it does not
/// spell.
bool appendArcs(const VEXASNCBuffer& text, unsigned char separator, VEXASNObjectID& type) {
    constexpr unsigned long base = 10;
    unsigned long arc = 0;
    bool hasDigits = false;
    for (const unsigned char c : text) {
        if (c >= '0' && c <= '9') {
            arc = arc * base + (c - '0');
            hasDigits = true;
        } else if (c == separator && std::exchange(hasDigits, false)) {
            // With '.' as separator, "2.5.4" appends 2 and 5 here and 4 after the loop. Clearing
            // hasDigits makes "2..5" and "2.5." fail.
            type.append_subident(std::exchange(arc, 0));
        } else {
            return false;
        }
        // Tested after each digit, so that where unsigned long has 64 bits the product can't wrap,
        // however long the text: 4294967295 passes, 4294967296 doesn't.
        if (arc > largestArc)
            return false;
    }
    return hasDigits && type.append_subident(arc) == 0;
}

int parseDottedType(const VEXASNCBuffer& text, unsigned char separator, VEXASNAVA& ava) {
    ava.type.empty();
    if (!appendArcs(text, separator, ava.type)) {
        // Arcs appended before the error must not stay behind as a shorter type.
        ava.type.empty();
        return ASN_X500_OID_SYNTAX_ERROR;
    }
    // Set on success only, to the same 1 that the keyword C carries; the other keywords give 0.
    ava.value_kind = dottedKind;
    return 0;
}

}  // namespace

int parse_attribute_type(const VEXASNCBuffer& text, unsigned char arcSeparator, VEXASNAVA& ava,
                         bool& keyword_found) {
    const Keyword* keyword = keywordSpelled(text);
    keyword_found = keyword != nullptr;
    if (!keyword)
        return text.empty() ? ASN_X500_OID_SYNTAX_ERROR : parseDottedType(text, arcSeparator, ava);
    ava.value_kind = keyword->kind;
    return ava.type.set_value(keyword->arcs, keyword->arcCount);
}

int print_attribute_type(const VEXASNObjectID& type, VEXASNBuffer& out) {
    if (type.display_name_printable(out) == 0)
        return 0;
    for (const Keyword& keyword : keywords)
        if (type.is_equal(keyword.arcs, keyword.arcCount))
            return out.append(VEXASNCBuffer(keyword.text));
    return type.display_printable(out);
}

int transferValue(const VEXASNObject& source, VEXASNObject& target) {
    VEXASNBuffer der;
    // A failed write returns before the target is touched.
    if (const int status = source.write(der))
        return status;
    VEXASNCBuffer in = der;
    return target.read(in);
}

bool isText(const VEXASNDirectoryString& string) {
    VEXASNCBuffer octets;
    // A string whose octets can't be viewed counts as not being text.
    return string.get_view(octets) == 0 && isText(string.get_codeset(), octets);
}

}  // namespace vex
