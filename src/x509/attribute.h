#pragma once

#include <vex/asn1/vexasncharstring.h>
#include <vex/x509/vexasnava.h>

// The two halves of an AVA: the text of its type, and its value as a string.
namespace vex {

/// Sets the AVA's `type` and `value_kind` from IA5 text: a keyword after any spaces, or else dotted arcs.
/// ASN_X500_OID_SYNTAX_ERROR when it is neither.
int parse_attribute_type(const VEXASNCBuffer& text, unsigned char arcSeparator, VEXASNAVA& ava,
                         bool& keyword_found);

/// Appends the type's registered name, or else its keyword, or else its dotted arcs, as IA5 text.
int print_attribute_type(const VEXASNObjectID& type, VEXASNBuffer& out);

/// Reads the DER of `source` into `target`. Between an open value and a string, it is what tells whether the
/// one is the other.
int transferValue(const VEXASNObject& source, VEXASNObject& target);

/// Whether the string holds well-formed text of its type. Name text shows one that does not in hex.
bool isText(const VEXASNDirectoryString& string);

}  // namespace vex
