#pragma once

#include <vex/runtime/vexasnbuffer.h>

// Converters between the code sets of the character strings:
//
//     IA5   one octet for each character, taken as ISO 8859-1
//     P, V  the same, limited to the characters of PrintableString and of VisibleString (X.680, 41); as
//           input any 7-bit octet, since certificates put all of ASCII into them
//     T61   T.61, or ISO 8859-1 while VEXZRTGlobal::treatT61asLatin1()
//     BMP   big-endian 16-bit units; as input a surrogate pair is one character (RFC 2781), and as output
//           there is no character beyond U+FFFF
//     U     UCS-4, big-endian, the Unicode scalar values (up to 0x10FFFF, no surrogates)
//     UTF8  UTF-8 of RFC 3629: sequences of up to four octets, for the Unicode scalar values
//
// Each appends the text that remains in `in`, which must lie outside `out`, and returns 0. A character that
// the target lacks gives ASN_CANT_CONVERT, and so does malformed input: a partial unit, a surrogate outside a
// pair, an octet above 0x7F in P or V, a code point that is no scalar value, or a UTF-8 sequence that is
// broken or longer than need be. `out` is then as it was, unless the converter says otherwise.

int vexasn_IA52BMP(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_IA52U(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_IA52UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_IA52P(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_IA52V(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_IA52T61(const VEXASNCBuffer& in, VEXASNBuffer& out);

/// These two copy the octets once all have passed.
int vexasn_P2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_V2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);

int vexasn_T612IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_T612BMP(const VEXASNCBuffer& in, VEXASNBuffer& out);

int vexasn_BMP2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_BMP2U(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_BMP2UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out);
/// While T.61 is taken as Latin-1, a refusal leaves the low octets up to and including the refused unit's.
int vexasn_BMP2T61(const VEXASNCBuffer& in, VEXASNBuffer& out);

int vexasn_U2IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_U2BMP(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_U2UTF8(const VEXASNCBuffer& in, VEXASNBuffer& out);

/// After a refusal these three leave in `out` the characters that came before it.
int vexasn_UTF82IA5(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_UTF82BMP(const VEXASNCBuffer& in, VEXASNBuffer& out);
int vexasn_UTF82U(const VEXASNCBuffer& in, VEXASNBuffer& out);
