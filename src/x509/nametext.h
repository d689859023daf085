#pragma once

#include <vex/x509/vexasnx500name.h>

#include <string_view>

// The one parser and the one printer of name text.
namespace vex {

/// How a text is spelled. It is handed down from the object that is asked, whatever its children hold.
struct NameDialect {
    VEXASNNameSyntax syntax;
    unsigned long codeSet;  ///< the tag of its string type
    /// For parsing: an escape and two hex digits are one octet (RFC 2253, 2.4).
    bool hexPairs = false;
};

/// How a name's RDNs are laid out in print.
struct NameLayout {
    bool bigEndian;
    bool leadingSeparator;
};

/// The IA5 text of native text, with `replacement` for each character that has no IA5 code.
VEXASNBuffer nativeTextToIA5(std::string_view text, char replacement, VEXASNSecurityType security);

int unquote(const VEXASNCBuffer& text, const NameDialect& dialect, VEXASNBuffer& out);

int parseText(VEXASNAVA& ava, const VEXASNCBuffer& text, const NameDialect& dialect);
int parseText(VEXASNRDN& rdn, const VEXASNCBuffer& text, const NameDialect& dialect);
int parseText(VEXASNx500Name& name, const VEXASNCBuffer& text, const NameDialect& dialect);

/// After a failure `out` holds a part of the text.
int printText(const VEXASNAVA& ava, const NameDialect& dialect, VEXASNBuffer& out);
int printText(const VEXASNRDN& rdn, const NameDialect& dialect, VEXASNBuffer& out);
int printText(const VEXASNx500Name& name, const NameDialect& dialect, VEXASNBuffer& out);
int printText(const VEXASNx500Name& name, const NameDialect& dialect, NameLayout layout, VEXASNBuffer& out);

}  // namespace vex
