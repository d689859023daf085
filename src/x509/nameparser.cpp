#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnconverters.h>

#include <optional>
#include <string_view>

#include "x509/attribute.h"
#include "x509/codeunits.h"
#include "x509/nametext.h"

namespace vex {

namespace {

constexpr unsigned long ia5CodeSet = VEXASN_TAG_IA5_STRING;

// Hex digits

std::optional<unsigned long> hexDigitValue(unsigned long unit) {
    constexpr unsigned long valueOfA = 10;
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    if (unit >= 'a' && unit <= 'f')
        return unit - 'a' + valueOfA;
    if (unit >= 'A' && unit <= 'F')
        return unit - 'A' + valueOfA;
    return std::nullopt;
}

/// Consumes two hex digits if they come next.
std::optional<unsigned char> takeHexPair(CodeUnits& text) {
    if (text.size() < 2)
        return std::nullopt;
    const auto high = hexDigitValue(text[0]);
    const auto low = hexDigitValue(text[1]);
    if (!high || !low)
        return std::nullopt;
    text.take(2);
    return static_cast<unsigned char>(*high << 4 | *low);
}

/// False unless the text is one or more pairs of hex digits.
bool decode_hex_value(CodeUnits text, VEXASNBuffer& out) {
    while (const auto octet = takeHexPair(text))
        out.append(*octet);
    return text.empty() && !out.empty();
}

// Quotes and escapes

/// Follows the quote marks of a text.
class Quotes {
public:
    explicit Quotes(const VEXASNNameSyntax& syntax)
        : open_(syntax.open_quote_mark), close_(syntax.close_quote_mark) {}

    bool inside() const { return inside_; }
    /// True, with the other side entered, when the unit is the mark that leads there.
    bool cross(unsigned long unit) {
        const bool isMark = unit == (inside_ ? close_ : open_);
        inside_ = inside_ != isMark;
        return isMark;
    }

private:
    unsigned char open_;
    unsigned char close_;
    bool inside_ = false;
};

/// Appends one value text without its escapes, its quotes and the bare spaces around it.
class Unquoter {
public:
    Unquoter(const NameDialect& dialect, VEXASNBuffer& out)
        : dialect_(dialect), quotes_(dialect.syntax), out_(out), keptLength_(out.size()) {}

    int run(const VEXASNCBuffer& octets) {
        CodeUnits text(octets, dialect_.codeSet);
        text.skipSpaces();
        while (!text.empty()) {
            if (!text.skip(dialect_.syntax.quote_mark))
                addBare(text.next());
            else if (!text.empty())
                addEscaped(text);
            else
                return ASN_VALUE_OVERFLOW;
        }
        out_.truncate(keptLength_);
        return 0;
    }

    /// Whether a hex pair has spelled an octet outside ASCII.
    bool sawHighOctet() const { return sawHighOctet_; }

private:
    void addBare(unsigned long unit) {
        const bool isMark = quotes_.cross(unit);
        if (!isMark)
            appendUnit(unit, dialect_.codeSet, out_);
        // Spaces count once a closing quote or another character has followed them.
        if (isMark ? !quotes_.inside() : unit != ' ')
            keptLength_ = out_.size();
    }

    void addEscaped(CodeUnits& text) {
        const auto octet = dialect_.hexPairs ? takeHexPair(text) : std::nullopt;
        sawHighOctet_ = sawHighOctet_ || (octet && !isNative(*octet));
        appendUnit(octet ? *octet : text.next(), dialect_.codeSet, out_);
        keptLength_ = out_.size();
    }

    const NameDialect& dialect_;
    Quotes quotes_;
    VEXASNBuffer& out_;
    unsigned long keptLength_;
    bool sawHighOctet_ = false;
};

/// Consumes the text up to and including the next bare separator. The piece keeps its quotes and escapes.
VEXASNCBuffer takePiece(CodeUnits& text, unsigned char separator, const VEXASNNameSyntax& syntax) {
    Quotes quotes(syntax);
    unsigned long length = 0;
    while (length < text.size() && (quotes.inside() || text[length] != separator)) {
        const unsigned long unit = text[length++];
        if (!quotes.cross(unit) && unit == syntax.quote_mark && length < text.size())
            ++length;
    }
    const CodeUnits piece = text.take(length);
    text.skip(separator);
    return piece.octets();
}

// Values

/// Whether `der` is what the printer would have shown in hex: exactly one element, and no DirectoryString
/// that holds text of its type.
bool isPrintedInHex(const VEXASNBuffer& der) {
    VEXASNCBuffer asAny = der;
    VEXASNCBuffer asString = der;
    VEXASNDirectoryString string(der.security());
    return VEXASNAny(der.security()).read(asAny) == 0 && asAny.empty() &&
           (string.read(asString) != 0 || !isText(string));
}

/// False when the text is to be taken as a string after all. After a keyword that is the rule, and the
/// exception is just wide enough for every printed name to parse back.
bool readHexForm(CodeUnits text, bool afterKeyword, VEXASNAny& value) {
    VEXASNBuffer der(value.get_security());
    if (!text.skip(VEXASNNameSyntax::hex_marker) || !decode_hex_value(text, der))
        return false;
    // Octets after the element would be lost, so they make no element (X.690, 8.1.1).
    VEXASNCBuffer in = der;
    return (!afterKeyword || isPrintedInHex(der)) && value.read(in) == 0 && in.empty();
}

bool startsWithBareHexMarker(CodeUnits text) {
    text.skipSpaces();
    return text.startsWith(VEXASNNameSyntax::hex_marker);
}

/// Stores the text as it is once it has proved to be text of the string's code set: the UTF-8 of RFC 4514 (3)
/// is that of RFC 3629.
int storeChecked(const VEXASNCBuffer& text, VEXASNDirectoryString& string) {
    VEXASNBuffer checked(string.get_security());
    const unsigned long codeSet = string.get_codeset();
    if (const int status = convertText(codeSet, codeSet, text, checked))
        return status;
    return string.set_value_uninterpreted(text);
}

int storeString(const VEXASNCBuffer& text, unsigned long codeSet, VEXASNAny& value) {
    VEXASNDirectoryString string(value.get_security());
    string.set_codeset(codeSet);
    const int status = codeSet == ia5CodeSet ? string.set_value_IA5(text, true) : storeChecked(text, string);
    return status != 0 ? status : transferValue(string, value);
}

/// Hex pairs spell UTF-8 whatever the code set of the text around them. False when they do not.
bool storeAsUTF8(const VEXASNCBuffer& text, const NameDialect& dialect, VEXASNAny& value) {
    const NameDialect utf8{dialect.syntax, VEXASN_TAG_UTF8_STRING, dialect.hexPairs};
    VEXASNBuffer converted(value.get_security());
    VEXASNBuffer plain(value.get_security());
    VEXASNBuffer characters(value.get_security());
    return convertText(dialect.codeSet, utf8.codeSet, text, converted) == 0 &&
           unquote(converted, utf8, plain) == 0 && vexasn_UTF82U(plain, characters) == 0 &&
           storeString(plain, utf8.codeSet, value) == 0;
}

int parseValue(const CodeUnits& text, bool afterKeyword, const NameDialect& dialect, VEXASNAny& value) {
    VEXASNBuffer plain(value.get_security());
    Unquoter unquoter(dialect, plain);
    if (const int status = unquoter.run(text.octets()))
        return status;
    if (startsWithBareHexMarker(text) && readHexForm({plain, dialect.codeSet}, afterKeyword, value))
        return 0;
    if (unquoter.sawHighOctet() && storeAsUTF8(text.octets(), dialect, value))
        return 0;
    return storeString(plain, dialect.codeSet, value);
}

// Types

int parseType(const CodeUnits& text, const NameDialect& dialect, VEXASNAVA& ava, bool& isKeyword) {
    // UTF-8 is taken octet by octet: what is not ASCII is no type either way.
    const unsigned long from = dialect.codeSet == VEXASN_TAG_UTF8_STRING ? ia5CodeSet : dialect.codeSet;
    VEXASNBuffer ia5(ava.get_security());
    if (const int status = convertText(from, ia5CodeSet, text.octets(), ia5))
        return status;
    return parse_attribute_type(ia5, dialect.syntax.oid_subident_separator, ava, isKeyword);
}

/// Consumes the text before the first `separator`, quoted or not; all of it when there is none.
CodeUnits takeUpTo(CodeUnits& text, unsigned char separator) {
    unsigned long length = 0;
    while (length < text.size() && text[length] != separator)
        ++length;
    return text.take(length);
}

// Lists

/// Replaces the list's children with one for each piece of the text, or with none after a failure.
template <class List>
int parsePieces(List& list, CodeUnits text, unsigned char separator, bool inTextOrder,
                const NameDialect& dialect) {
    list.empty();
    while (!text.empty()) {
        auto& child = *(inTextOrder ? list.add_child() : list.add_child_before());
        static_cast<VEXASNNameSyntax&>(child) = dialect.syntax;
        if (const int status = parseText(child, takePiece(text, separator, dialect.syntax), dialect)) {
            list.empty();
            return status;
        }
    }
    return 0;
}

}  // namespace

VEXASNBuffer nativeTextToIA5(std::string_view text, char replacement, VEXASNSecurityType security) {
    VEXASNBuffer ia5(security);
    ia5.reserve(text.size());
    for (const char c : text)
        ia5.append(nativeToIA5(isNative(c) ? c : replacement));
    return ia5;
}

int unquote(const VEXASNCBuffer& text, const NameDialect& dialect, VEXASNBuffer& out) {
    return Unquoter(dialect, out).run(text);
}

int parseText(VEXASNAVA& ava, const VEXASNCBuffer& text, const NameDialect& dialect) {
    CodeUnits rest(text, dialect.codeSet);
    const CodeUnits type = takeUpTo(rest, dialect.syntax.attr_value_separator);
    if (!rest.skip(dialect.syntax.attr_value_separator))
        return ASN_X500_NO_AVA_SEP;
    if (rest.empty())
        return ASN_X500_NO_VALUE;
    bool isKeyword = false;
    if (const int status = parseType(type, dialect, ava, isKeyword))
        return status;
    return parseValue(rest, isKeyword, dialect, ava.value);
}

int parseText(VEXASNRDN& rdn, const VEXASNCBuffer& text, const NameDialect& dialect) {
    return parsePieces(rdn, {text, dialect.codeSet}, dialect.syntax.ava_separator, true, dialect);
}

int parseText(VEXASNx500Name& name, const VEXASNCBuffer& text, const NameDialect& dialect) {
    CodeUnits rest(text, dialect.codeSet);
    rest.skip(dialect.syntax.rdn_separator);
    if (const int status = parsePieces(name, rest, dialect.syntax.rdn_separator, name.rdn_bigendian, dialect))
        return status;
    // An OPTIONAL name would count as absent without RDNs.
    name.set_value_valid();
    return 0;
}

}  // namespace vex
