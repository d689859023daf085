/*
 * Gives an AVA, an RDN and a whole name one shared interface for their text form. Separators and
 * quote marks given in the native character set are converted and handed to the setters that take
 * IA5. Readers and writers of the various character sets differ only in the string tag they pass,
 * and meet in one parse and one print method, which hand the node, its options and that tag to the
 * common text functions.
 */
#include <vex/x509/vexasnnametext.h>

#include <type_traits>

#include "asn1/codeset.h"
#include "x509/nametext.h"

// Options

template <class Node>
int VEXASNNameText<Node>::set_rdn_separator(char c) {
    // The native character set need not be ASCII, so the character is converted first; the other
    // setters of this kind do the same.
    return set_rdn_separator_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_ava_separator(char c) {
    return set_ava_separator_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_attr_value_separator(char c) {
    return set_attr_value_separator_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_quote_mark(char c) {
    return set_quote_mark_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_open_quote_mark(char c) {
    return set_open_quote_mark_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_close_quote_mark(char c) {
    return set_close_quote_mark_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_oid_subident_separator(char c) {
    return set_oid_subident_separator_IA5(vex::nativeToIA5(c));
}

template <class Node>
int VEXASNNameText<Node>::set_option(unsigned char& option, unsigned char c) {
    option = c;
    // The option is stored first, so that what is propagated already includes it. An AVA is left
    // out at compile time, so it need not have a propagate_syntax_options method.
    if constexpr (!std::is_same_v<Node, VEXASNAVA>)
        static_cast<Node*>(this)->propagate_syntax_options();
    return 0;
}

// Parsing

template <class Node>
int VEXASNNameText<Node>::set_value_IA5(const VEXASNCBuffer& text) {
    return parse(text, VEXASN_TAG_IA5_STRING);
}

template <class Node>
int VEXASNNameText<Node>::set_value_UTF8(const VEXASNCBuffer& text) {
    return parse(text, VEXASN_TAG_UTF8_STRING);
}

template <class Node>
int VEXASNNameText<Node>::set_value_BMP(const VEXASNCBuffer& text) {
    return parse(text, VEXASN_TAG_BMP_STRING);
}

template <class Node>
int VEXASNNameText<Node>::set_value_Univ(const VEXASNCBuffer& text) {
    return parse(text, VEXASN_TAG_UNIVERSAL_STRING);
}

template <class Node>
int VEXASNNameText<Node>::parse(const VEXASNCBuffer& text, unsigned long codeSet) {
    // The cast gives the text functions the concrete node type, which requires that Node derives
    // from this template instantiated with itself. `*this` goes along a second time as the source
    // of the syntax options.
    return vex::parseText(static_cast<Node&>(*this), text, {*this, codeSet});
}

// Printing

template <class Node>
int VEXASNNameText<Node>::get_value_IA5(VEXASNBuffer& out) const {
    return print(out, VEXASN_TAG_IA5_STRING);
}

template <class Node>
int VEXASNNameText<Node>::get_value_visible(VEXASNBuffer& out) const {
    return print(out, VEXASN_TAG_VISIBLE_STRING);
}

template <class Node>
int VEXASNNameText<Node>::get_value_UTF8(VEXASNBuffer& out) const {
    return print(out, VEXASN_TAG_UTF8_STRING);
}

template <class Node>
int VEXASNNameText<Node>::get_value_BMP(VEXASNBuffer& out) const {
    return print(out, VEXASN_TAG_BMP_STRING);
}

template <class Node>
int VEXASNNameText<Node>::get_value_Univ(VEXASNBuffer& out) const {
    return print(out, VEXASN_TAG_UNIVERSAL_STRING);
}

template <class Node>
int VEXASNNameText<Node>::print(VEXASNBuffer& out, unsigned long codeSet) const {
    // `out` may already hold the caller's octets, so a failure removes only what was added here:
    // with 5 octets before and 3 written until the error, it is cut back to 5.
    const unsigned long start = out.size();
    const int status = vex::printText(static_cast<const Node&>(*this), {*this, codeSet}, out);
    if (status != 0)
        out.truncate(start);
    return status;
}

// The member bodies stand in this source file, so other sources can link only against the
// instantiations made here. A further node type needs its own line.
template class VEXASNNameText<VEXASNAVA>;
template class VEXASNNameText<VEXASNRDN>;
template class VEXASNNameText<VEXASNx500Name>;
