/*
 * Writes names as text, from the whole name down through RDNs and AVAs to single units, in the
 * syntax and code set of one dialect. Each printText call makes a Printer that appends to the
 * caller's buffer and returns the first status that is not 0. A value is encoded, then read back
 * as a DirectoryString: its text is converted and escaped, or, if it holds none, its encoding is
 * shown in hex. The parser must take back what is escaped and what is shown in hex, so the two
 * change together.
 */
#include <vex/asn1/vexasncharstring.h>

#include "runtime/hex.h"
#include "x509/attribute.h"
#include "x509/codeunits.h"
#include "x509/nametext.h"

namespace vex {

namespace {

class Printer {
public:
    Printer(const NameDialect& dialect, VEXASNBuffer& out)
        : syntax_(dialect.syntax), codeSet_(dialect.codeSet), out_(out) {}

    int print(const VEXASNAVA& ava);
    int print(const VEXASNRDN& rdn);
    int print(const VEXASNx500Name& name, NameLayout layout);

private:
    void put(unsigned long unit) { appendUnit(unit, codeSet_, out_); }
    void putEscaped(unsigned long unit);
    void putEscapedSpaces(unsigned long count);
    bool isPunctuation(unsigned long unit) const;

    int printType(const VEXASNObjectID& type);
    int printValue(const VEXASNAny& value);
    void printHex(const VEXASNCBuffer& der);
    int printString(const VEXASNDirectoryString& string);
    void printEscaping(CodeUnits text);

    // Refers into the caller's dialect, as out_ does to the caller's buffer, so a Printer must not
    // outlive either.
    const VEXASNNameSyntax& syntax_;
    unsigned long codeSet_;
    VEXASNBuffer& out_;
    /// Hold each type or encoding, and each converted value, in turn, so that a whole name needs two blocks.
    VEXASNBuffer scratch_;
    VEXASNBuffer converted_;
};

void Printer::putEscaped(unsigned long unit) {
    put(syntax_.quote_mark);
    put(unit);
}

void Printer::putEscapedSpaces(unsigned long count) {
    for (; count > 0; --count)
        putEscaped(' ');
}

// The last three marks have no role of their own in the parser; they are escaped because RFC 2253,
// 2.4 lists them as special.
bool Printer::isPunctuation(unsigned long unit) const {
    return unit == syntax_.rdn_separator || unit == syntax_.ava_separator ||
           unit == syntax_.attr_value_separator || unit == syntax_.quote_mark ||
           unit == syntax_.open_quote_mark || unit == syntax_.close_quote_mark || unit == '<' ||
           unit == '>' || unit == ';';
}

int Printer::printType(const VEXASNObjectID& type) {
    scratch_.clear();
    if (const int status = print_attribute_type(type, scratch_))
        return status;
    for (const unsigned char c : scratch_)
        put(c);
    return 0;
}

int Printer::printValue(const VEXASNAny& value) {
    scratch_.clear();
    if (const int status = value.write(scratch_))
        return status;
    // The encoding in scratch_ tells whether the value is secure, so the buffers its text enters
    // next are switched before any of it gets there.
    if (scratch_.isSecure()) {
        out_.makeSecure();
        converted_.makeSecure();
    }
    VEXASNDirectoryString string(scratch_.security());
    if (VEXASNCBuffer der = scratch_; string.read(der) == 0) {
        // A string that holds no text of its type still has a form that reads back (RFC 4514, 2.4).
        const int status = printString(string);
        // A failed printString has put nothing yet, so hex can still follow. Sound text that the
        // output code set cannot hold returns its status instead, because after a keyword the
        // parser's isPrintedInHex refuses the hex of such a string.
        if (status == 0 || isText(string))
            return status;
    }
    printHex(scratch_);
    return 0;
}

void Printer::printHex(const VEXASNCBuffer& der) {
    put(VEXASNNameSyntax::hex_marker);
    for (const unsigned char& octet : der)
        for (const char digit : hexOf({&octet, 1}))
            put(digit);
}

int Printer::printString(const VEXASNDirectoryString& string) {
    VEXASNCBuffer octets;
    string.get_view(octets);
    converted_.clear();
    // The conversion checks the text even where the code sets agree, so no unit comes out cut short.
    if (const int status = convertText(string.get_codeset(), codeSet_, octets, converted_))
        return status;
    printEscaping({converted_, codeSet_});
    return 0;
}

/// Escapes all that a parser would take for syntax or trim away (RFC 2253, 2.4).
void Printer::printEscaping(CodeUnits text) {
    // The parser looks for a bare marker only at the start, after bare spaces. A marker behind
    // leading spaces needs no escape, since the first escaped space already ends that search.
    if (text.startsWith(VEXASNNameSyntax::hex_marker))
        putEscaped(text.next());
    else
        putEscapedSpaces(text.skipSpaces());
    const unsigned long trailingSpaces = text.dropTrailingSpaces();
    while (!text.empty()) {
        const unsigned long unit = text.next();
        if (isPunctuation(unit))
            put(syntax_.quote_mark);
        put(unit);
    }
    putEscapedSpaces(trailingSpaces);
}

int Printer::print(const VEXASNAVA& ava) {
    if (const int status = printType(ava.type))
        return status;
    put(syntax_.attr_value_separator);
    return printValue(ava.value);
}

int Printer::print(const VEXASNRDN& rdn) {
    if (!rdn.is_present())
        return ASN_VALUE_NOT_SET;
    for (unsigned int index = 0; index < rdn.get_child_count(); ++index) {
        if (index > 0)
            put(syntax_.ava_separator);
        if (const int status = print(*rdn[index]))
            return status;
    }
    return 0;
}

int Printer::print(const VEXASNx500Name& name, NameLayout layout) {
    if (!name.is_present())
        return ASN_VALUE_NOT_SET;
    const unsigned int count = name.get_child_count();
    // A name without RDNs prints as one separator, which the parser skips to arrive at an empty
    // list again.
    if (layout.leadingSeparator || count == 0)
        put(syntax_.rdn_separator);
    for (unsigned int place = 0; place < count; ++place) {
        if (place > 0)
            put(syntax_.rdn_separator);
        // In the little-endian layout three RDNs print as 2, 1, 0; the parser puts each new RDN
        // before the others to match.
        if (const int status = print(*name[layout.bigEndian ? place : count - 1 - place]))
            return status;
    }
    return 0;
}

}  // namespace

int printText(const VEXASNAVA& ava, const NameDialect& dialect, VEXASNBuffer& out) {
    return Printer(dialect, out).print(ava);
}

int printText(const VEXASNRDN& rdn, const NameDialect& dialect, VEXASNBuffer& out) {
    return Printer(dialect, out).print(rdn);
}

int printText(const VEXASNx500Name& name, const NameDialect& dialect, VEXASNBuffer& out) {
    return printText(name, dialect, {name.rdn_bigendian, name.leading_rdn_separator}, out);
}

int printText(const VEXASNx500Name& name, const NameDialect& dialect, NameLayout layout, VEXASNBuffer& out) {
    return Printer(dialect, out).print(name, layout);
}

}  // namespace vex
