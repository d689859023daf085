/*
 * Compares names and RDNs, and keeps one text syntax on all levels of a name. set_syntax copies
 * the syntax from the name to its RDNs and from there to their AVAs. The presets set the direction
 * and the leading separator afterwards, on the name alone.
 */
#include <vex/x509/vexasnx500name.h>

#include "x509/nametext.h"

namespace {

template <class Base, class Element>
int compareLists(const VEXASNList<Base, Element>& a, const VEXASNList<Base, Element>& b) {
    // Unless both lists are present, the general comparison decides.
    if (!a.is_present() || !b.is_present())
        return VEXASNObject::compare(a, b);
    // The count goes before the content: two elements sort before three, whatever they hold. Only
    // lists of equal length are compared element by element, up to the first difference.
    if (a.get_child_count() != b.get_child_count())
        return a.get_child_count() < b.get_child_count() ? -1 : 1;
    for (unsigned int index = 0; index < a.get_child_count(); ++index)
        if (const int order = Element::compare(*a[index], *b[index]))
            return order;
    return 0;
}

}  // namespace

// VEXASNRDN

VEXASNRDN::VEXASNRDN(VEXASNSecurityType security) : VEXASNSetOf(security) {}

void VEXASNRDN::propagate_syntax_options() {
    // Bound as its syntax base, an AVA receives only the syntax and keeps its value.
    for (VEXASNNameSyntax& avaSyntax : *this)
        avaSyntax = *this;
}

int VEXASNRDN::compare(const VEXASNRDN& a, const VEXASNRDN& b) {
    return compareLists(a, b);
}

// VEXASNx500Name

VEXASNx500Name::VEXASNx500Name(VEXASNSecurityType security) : VEXASNSequenceOf(security) {}

VEX_ASN_DEFINE_IDENTITY(VEXASNx500Name)

void VEXASNx500Name::set_syntax_OSF() {
    set_syntax({});
    rdn_bigendian = leading_rdn_separator = true;
}

void VEXASNx500Name::set_syntax_1779() {
    VEXASNNameSyntax syntax;
    syntax.rdn_separator = ';';
    syntax.ava_separator = '+';
    set_syntax(syntax);
    rdn_bigendian = leading_rdn_separator = false;
}

void VEXASNx500Name::set_syntax(const VEXASNNameSyntax& syntax) {
    static_cast<VEXASNNameSyntax&>(*this) = syntax;
    propagate_syntax_options();
}

int VEXASNx500Name::set_rdn_bigendian(bool on) {
    rdn_bigendian = on;
    return 0;
}

int VEXASNx500Name::set_leading_rdn_separator(bool on) {
    leading_rdn_separator = on;
    return 0;
}

void VEXASNx500Name::propagate_syntax_options() {
    for (VEXASNRDN& rdn : *this) {
        static_cast<VEXASNNameSyntax&>(rdn) = *this;
        rdn.propagate_syntax_options();
    }
}

int VEXASNx500Name::set_value_C(const char* text, char replacement) {
    if (!text)
        return ASN_INVALID_PARAMETER;
    // The replacement stands in for characters that IA5 cannot express.
    return set_value_IA5(vex::nativeTextToIA5(text, replacement, get_security()));
}

int VEXASNx500Name::compare(const VEXASNx500Name& a, const VEXASNx500Name& b) {
    return compareLists(a, b);
}

int VEXASNx500Name::get_parent(VEXASNx500Name& /*parent*/) const {
    return 0;
}
