#pragma once

#include <vex/runtime/vexasnbuffer.h>

/// The punctuation of name text, as IA5 codes. The defaults spell `/C=US/O=Lab,OU="a/b"`.
struct VEXASNNameSyntax {
    unsigned char rdn_separator = '/';
    unsigned char ava_separator = ',';  ///< between the AVAs of one RDN
    unsigned char attr_value_separator = '=';
    unsigned char quote_mark = '\\';  ///< the escape: makes the next character an ordinary one
    unsigned char open_quote_mark = '"';
    unsigned char close_quote_mark = '"';
    unsigned char oid_subident_separator = '.';  ///< for parsing; arcs are always printed with full stops
    static constexpr unsigned char hex_marker = '#';
};

/// The text form that an AVA, an RDN and a name have in common. `Node` is the class that derives from it.
///
/// Each parses and prints with its own syntax all the way down, whatever its children hold. Children are
/// given that syntax when they are parsed and when a setter is called; others start with the defaults.
template <class Node>
class VEXASNNameText : public VEXASNNameSyntax {
public:
    /// Store a native character, or 0xFF for one without an IA5 code. They give 0.
    int set_rdn_separator(char c);
    int set_ava_separator(char c);
    int set_attr_value_separator(char c);
    int set_quote_mark(char c);
    int set_open_quote_mark(char c);
    int set_close_quote_mark(char c);
    int set_oid_subident_separator(char c);

    /// Store an IA5 code. They give 0.
    int set_rdn_separator_IA5(unsigned char c) { return set_option(rdn_separator, c); }
    int set_ava_separator_IA5(unsigned char c) { return set_option(ava_separator, c); }
    int set_attr_value_separator_IA5(unsigned char c) { return set_option(attr_value_separator, c); }
    int set_quote_mark_IA5(unsigned char c) { return set_option(quote_mark, c); }
    int set_open_quote_mark_IA5(unsigned char c) { return set_option(open_quote_mark, c); }
    int set_close_quote_mark_IA5(unsigned char c) { return set_option(close_quote_mark, c); }
    int set_oid_subident_separator_IA5(unsigned char c) { return set_option(oid_subident_separator, c); }

    /// Replace the value with what the text spells. An incomplete last unit is ignored. Values in IA5 text
    /// become the first of PrintableString, TeletexString and UTF8String that holds them; the others keep
    /// their code set. A failure leaves an RDN or a name empty:
    ///  - ASN_X500_NO_AVA_SEP: an AVA without `attr_value_separator`;
    ///  - ASN_X500_NO_VALUE: nothing after it;
    ///  - ASN_X500_OID_SYNTAX_ERROR: a type that is neither a keyword nor dotted arcs of up to 32 bits;
    ///  - ASN_VALUE_OVERFLOW: an escape with nothing after it.
    int set_value_IA5(const VEXASNCBuffer& text);
    int set_value_UTF8(const VEXASNCBuffer& text);
    int set_value_BMP(const VEXASNCBuffer& text);
    int set_value_Univ(const VEXASNCBuffer& text);

    /// Append the text. A value that holds no text of its string type is `#` and the hex of its encoding
    /// (RFC 4514, 2.4). ASN_VALUE_NOT_SET when the object is absent, ASN_CANT_CONVERT when the code set
    /// cannot hold a character of a value; `out` then has its former length.
    int get_value_IA5(VEXASNBuffer& out) const;
    int get_value_visible(VEXASNBuffer& out) const;
    int get_value_UTF8(VEXASNBuffer& out) const;
    int get_value_BMP(VEXASNBuffer& out) const;
    int get_value_Univ(VEXASNBuffer& out) const;

private:
    int set_option(unsigned char& option, unsigned char c);
    int parse(const VEXASNCBuffer& text, unsigned long codeSet);
    int print(VEXASNBuffer& out, unsigned long codeSet) const;
};
