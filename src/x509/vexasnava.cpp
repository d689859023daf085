/*
 * Builds the type and value pair of a name, removes quotes and escapes from text in its syntax,
 * and orders two such pairs. The comparison goes from cheap to costly: the types, then the
 * encodings, then the values as strings, and last the general comparison of objects. A step that
 * cannot decide leaves the pair to the next.
 */
#include <vex/x509/vexasnava.h>

#include <algorithm>
#include <optional>

#include "x509/attribute.h"
#include "x509/codeunits.h"
#include "x509/nametext.h"

namespace {

/// Without regard to case, to the length of a run of spaces and to spaces at either end (RFC 3280, 4.1.2.4).
int compare_printable_text(vex::CodeUnits a, vex::CodeUnits b) {
    a.skipSpaces();
    b.skipSpaces();
    while (!a.empty() && !b.empty()) {
        const unsigned char first = VEXASNIA5String::toUpper(a.next());
        const unsigned char second = VEXASNIA5String::toUpper(b.next());
        if (first != second)
            return first - second;
        // Both texts are at a space here, so dropping the rest of each run makes "A  B" equal to
        // "a b", while "AB" still differs from "A B".
        if (first == ' ') {
            a.skipSpaces();
            b.skipSpaces();
        }
    }
    a.skipSpaces();
    b.skipSpaces();
    // At most one text has units left, and that one sorts last: "AB" against "A" gives 1.
    return static_cast<int>(!a.empty()) - static_cast<int>(!b.empty());
}

vex::CodeUnits unitsOf(const VEXASNDirectoryString& string) {
    VEXASNCBuffer octets;
    string.get_view(octets);
    return {octets, string.get_codeset()};
}

/// Nothing when either text is malformed.
std::optional<int> compareStrings(const VEXASNDirectoryString& a, const VEXASNDirectoryString& b) {
    // Only two PrintableStrings are matched loosely; "ACME" in one and "acme" in a UTF8String
    // differ, though equal characters match across types.
    if (a.get_codeset() == VEXASN_TAG_PRINTABLE_STRING && b.get_codeset() == VEXASN_TAG_PRINTABLE_STRING)
        return compare_printable_text(unitsOf(a), unitsOf(b));
    VEXASNBuffer first;
    VEXASNBuffer second;
    if (a.get_value_Univ(first) != 0 || b.get_value_Univ(second) != 0)
        return std::nullopt;
    // The comparison promises only a sign, so the result is narrowed to -1, 0 or 1.
    return std::clamp(first.chars().compare(second.chars()), -1, 1);
}

/// Nothing unless both are well-formed strings.
std::optional<int> compareAsStrings(const VEXASNAny& a, const VEXASNAny& b) {
    VEXASNDirectoryString first(a.get_security());
    VEXASNDirectoryString second(b.get_security());
    if (vex::transferValue(a, first) != 0 || vex::transferValue(b, second) != 0)
        return std::nullopt;
    return compareStrings(first, second);
}

/// Names that match are nearly always copies of each other, and this spares them every conversion.
bool haveSameEncoding(const VEXASNAny& a, const VEXASNAny& b) {
    VEXASNCBuffer first;
    VEXASNCBuffer second;
    // False settles nothing: the same text may be encoded as another string type, so compare goes
    // on to the strings.
    return a.get_tag() == b.get_tag() && a.get_class() == b.get_class() &&
           a.should_generate_constructed() == b.should_generate_constructed() && a.get_view(first) == 0 &&
           b.get_view(second) == 0 && first == second;
}

}  // namespace

VEXASNAVA::VEXASNAVA(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&type, &value});
}

// The dialect takes this AVA's own marks and leaves hexPairs false, here and in the three methods
// below: an escape before "41" yields "41", not "A".
int VEXASNAVA::unquote_IA5(const VEXASNCBuffer& text, VEXASNBuffer& out) const {
    return vex::unquote(text, {*this, VEXASN_TAG_IA5_STRING}, out);
}

int VEXASNAVA::unquote_UTF8(const VEXASNCBuffer& text, VEXASNBuffer& out) const {
    return vex::unquote(text, {*this, VEXASN_TAG_UTF8_STRING}, out);
}

int VEXASNAVA::unquote_BMP(const VEXASNCBuffer& text, VEXASNBuffer& out) const {
    return vex::unquote(text, {*this, VEXASN_TAG_BMP_STRING}, out);
}

int VEXASNAVA::unquote_Univ(const VEXASNCBuffer& text, VEXASNBuffer& out) const {
    return vex::unquote(text, {*this, VEXASN_TAG_UNIVERSAL_STRING}, out);
}

int VEXASNAVA::compare(const VEXASNAVA& a, const VEXASNAVA& b) {
    if (const int order = VEXASNObjectID::compare(a.type, b.type))
        return order;
    if (haveSameEncoding(a.value, b.value))
        return 0;
    const auto order = compareAsStrings(a.value, b.value);
    // The types are equal by now, so this decides between values that are not both well-formed
    // strings.
    return order ? *order : VEXASNObject::compare(a, b);
}
