#pragma once

#include <vex/asn1/vexasnany.h>
#include <vex/asn1/vexasncomposite.h>
#include <vex/asn1/vexasnobjectid.h>
#include <vex/x509/vexasnnametext.h>

/// AttributeTypeAndValue (RFC 5280, 4.1.2.4). Its text is `type=value`.
///
/// The type is dotted arcs or one of C, O, OU, CN, L, ST, T, PC, MAIL, DC and STREET, in capitals. The value
/// is text with escapes and quotes, or a bare `hex_marker` and the hex digits of an encoding. Values that are
/// no DirectoryString are printed that way, and after a keyword only those are read that way.
class VEXASNAVA : public VEXASNSequence, public VEXASNNameText<VEXASNAVA> {
public:
    explicit VEXASNAVA(VEXASNSecurityType security = VEXASN_NORMAL);

    /// Append a value text without its escapes, its quotes and the bare spaces around it. A quote may be left
    /// open; an escape at the very end gives ASN_VALUE_OVERFLOW.
    int unquote_IA5(const VEXASNCBuffer& text, VEXASNBuffer& out) const;
    int unquote_UTF8(const VEXASNCBuffer& text, VEXASNBuffer& out) const;
    int unquote_BMP(const VEXASNCBuffer& text, VEXASNBuffer& out) const;
    int unquote_Univ(const VEXASNCBuffer& text, VEXASNBuffer& out) const;

    /// Negative, 0 or positive: by type, then by value. Two PrintableStrings are compared without regard to
    /// case and to runs of spaces, any other two strings by their characters, and the rest by DER. That is
    /// not transitive across string types, so it cannot order a map.
    static int compare(const VEXASNAVA& a, const VEXASNAVA& b);

    unsigned int value_kind = 0;  ///< of the type parsed last: 1 for C and for dotted arcs, otherwise 0
    VEXASNObjectID type;
    VEXASNAny value;
};
