/*
 * Turns ASN.1 objects into octets and back, writes encodings to files, and converts names and
 * strings to text and names back from it. Three kinds of encoding differ only in the guards that
 * stand during the write: none for getDEREncoding, VALUES_ONLY for the values alone, AS_SIGNED for
 * the octets a signature covers. The guards count per thread, so a write on another thread does
 * not see them. Status codes of the objects go through VEX_ASN_CHECK, while failures of the file
 * system end in throwFileError.
 */
#include <vex/asn1/vexasnbitstring.h>
#include <vex/asn1/vexasninteger.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vexsystem.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasncertificatelist.h>
#include <vex/x509/vexasnlabelstring.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnutility.h>
#include <vex/x509/vexasnx500name.h>
#include <vex/x509/vexasnx509certificate.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include "asn1/asheld.h"
#include "runtime/descriptor.h"
#include "runtime/hex.h"
#include "x509/nametext.h"

namespace {

constexpr char rfc2253RDNSeparator = ',';
constexpr char rfc2253AVASeparator = '+';

// Saves errno first, since building the exception may make calls that change it. The line comes
// from the caller, so that the exception points to the step that failed and not to this helper.
[[noreturn]] void throwFileError(int line, const char* function) {
    const int error = errno;
    throw VEXException(__FILE__, line, VEX_ERR_INVALID_RETURN_VALUE, function, error);
}

/// Not through stdio, whose buffer would leave the octets of a private key in freed memory.
void writeFile(const VEXString& path, const VEXASNCBuffer& octets) {
    // O_TRUNC empties an existing file on opening, so its former content is gone even when a later
    // step fails.
    vex::Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, DEFFILEMODE));
    if (!file)
        throwFileError(__LINE__, "fopen");
    if (!vex::writeAll(file.get(), octets.data(), octets.size()))
        throwFileError(__LINE__, "fwrite");
    // Closed explicitly, because an error of a delayed write may show only here, and a destructor
    // could not report it.
    if (!file.close())
        throwFileError(__LINE__, "fclose");
}

// Values that were read can always be written so, and two trees that hold the same values write the same.
VEXASNBuffer valuesDER(const VEXASNObject& object) {
    // The mode holds only while this guard lives, so the write has to happen in the same scope.
    // The destructor takes the count back on an exception as well.
    const VEXASNReadOctets::Writing values(VEXASNReadOctets::VALUES_ONLY);
    const vex::WritingAsHeld asHeld;
    // The buffer gets the security type of the object, since the encoding holds the same values.
    VEXASNBuffer der(object.get_security());
    VEX_ASN_CHECK(object.write(der));
    return der;
}

// Unlike a write, this trusts the octets as read also after the caller chose the mode of writing.
VEXBuffer signedEncoding(const VEXASNObject& object) {
    const VEXASNReadOctets::Writing asSigned(VEXASNReadOctets::AS_SIGNED);
    VEXASNBuffer encoding(object.get_security());
    VEX_ASN_CHECK(object.write(encoding));
    return {std::move(encoding)};
}

// The result points into the octets of text and must not outlive them. Without a NUL, find returns
// npos and substr keeps the whole text, so no terminator is needed.
std::string_view upToNul(const VEXASNCBuffer& text) {
    return text.chars().substr(0, text.chars().find('\0'));
}

// The getter picks the character set of the result, which lets printable and visible strings share
// this path. The text is copied into the string before the local buffer goes.
VEXString textOf(const VEXASNCharString& string, int (VEXASNCharString::*getter)(VEXASNBuffer&) const) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getAsString");
    VEXASNBuffer text;
    VEX_ASN_CHECK((string.*getter)(text));
    return VEXString(std::string(upToNul(text)));
}

// Printing knows two forms only; NATIVE and the others throw before a name is printed.
unsigned long printingCodeSet(VEXASNStrRepType form) {
    if (form != VEXASN_REP_VISIBLE && form != VEXASN_REP_UTF8)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT);
    return form == VEXASN_REP_UTF8 ? VEXASN_TAG_UTF8_STRING : VEXASN_TAG_VISIBLE_STRING;
}

// NATIVE shares the tag of IA5, because setRFC2253Name converts native text to IA5 before parsing
// it. VISIBLE, which printingCodeSet takes, is refused here.
unsigned long parsingCodeSet(VEXASNStrRepType form) {
    switch (form) {
        case VEXASN_REP_NATIVE:
        case VEXASN_REP_IA5:
            return VEXASN_TAG_IA5_STRING;
        case VEXASN_REP_BMP:
            return VEXASN_TAG_BMP_STRING;
        case VEXASN_REP_UNIV:
            return VEXASN_TAG_UNIVERSAL_STRING;
        case VEXASN_REP_UTF8:
            return VEXASN_TAG_UTF8_STRING;
        default:
            throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT);
    }
}

}  // namespace

// Whole objects

VEXBuffer VEXASNUtility::getDEREncoding(const VEXASNObject& object) {
    // Whether kept octets or the present values are written is left to the write of the object.
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getDEREncoding");
    VEXASNBuffer der(object.get_security());
    VEX_ASN_CHECK(object.write(der));
    return {std::move(der)};
}

VEXBuffer VEXASNUtility::getValuesDEREncoding(const VEXASNObject& object) {
    return {valuesDER(object)};
}

VEXBuffer VEXASNUtility::getCheckedEncoding(const VEXASNx509Certificate& certificate) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getCheckedEncoding");
    return signedEncoding(certificate);
}

VEXBuffer VEXASNUtility::getCheckedEncoding(const VEXASNCertificateList& crl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getCheckedEncoding");
    return signedEncoding(crl);
}

VEXBuffer VEXASNUtility::getCheckedEncoding(const VEXASNCertificateListEx& crl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getCheckedEncoding");
    return signedEncoding(crl);
}

void VEXASNUtility::setDEREncoding(const VEXASNCBuffer& der, VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "setDEREncoding");
    // Reading moves its argument past what it has consumed, so it works on a copy and the buffer
    // of the caller stays as it was.
    VEXASNCBuffer in = der;
    VEX_ASN_CHECK(object.read(in));
}

void VEXASNUtility::writeDEREncodingToFile(const VEXString& path, const VEXASNCBuffer& der) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "writeDEREncodingToFile");
    writeFile(path, der);
}

void VEXASNUtility::writeDEREncodingToFile(const VEXString& path, const VEXASNObject& object) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "writeDEREncodingToFile");
    // The argument is evaluated first, so the object is encoded before writeFile truncates
    // anything.
    writeFile(path, getDEREncoding(object).get());
}

void VEXASNUtility::getIssuerAndSerialNumber(const VEXASNx500Name& issuer, const VEXASNInteger& serialNumber,
                                             VEXASNIssuerAndSerialNumber& result) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getIssuerAndSerialNumber");
    // Both parts are encoded before result is written to, so issuer and serialNumber may even be
    // the members of result itself.
    const VEXBuffer issuerDER = getDEREncoding(issuer);
    const VEXBuffer serialDER = getDEREncoding(serialNumber);
    setDEREncoding(issuerDER.get(), result.issuer);
    setDEREncoding(serialDER.get(), result.serialNumber);
}

// Text

VEXString VEXASNUtility::getAsString(const VEXASNLabelString& label) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getAsString");
    // A label without a selection matches neither case and ends in the exception.
    switch (label.selected()) {
        case VEXASNLabelString::PRINTABLE:
            return getAsString(label.printable);
        case VEXASNLabelString::VISIBLE:
            return getAsString(label.visible);
        default:
            throw VEXASNException(VEX_HERE, ASN_SELECTION_OUT_OF_RANGE);
    }
}

VEXString VEXASNUtility::getAsString(const VEXASNPrintableString& text) {
    return textOf(text, &VEXASNCharString::get_value_printable);
}

VEXString VEXASNUtility::getAsString(const VEXASNVisibleString& text) {
    return textOf(text, &VEXASNCharString::get_value_visible);
}

VEXString VEXASNUtility::getRFC2253String(const VEXASNx500Name& name, bool bigEndian,
                                          const VEXASNStrRepType& form) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "getRFC2253String");
    // What cannot be encoded is no name, though it could be printed.
    VEX_ASN_CHECK(name.get_encoding());
    // The separators go into a fresh syntax, so the name, which is const here, keeps its own. An
    // unsupported form throws at this point.
    vex::NameDialect dialect{{}, printingCodeSet(form)};
    dialect.syntax.rdn_separator = rfc2253RDNSeparator;
    dialect.syntax.ava_separator = rfc2253AVASeparator;
    VEXASNBuffer text;
    VEX_ASN_CHECK(vex::printText(name, dialect, {bigEndian, /*leadingSeparator=*/false}, text));
    return VEXString(vex::withHexPairs(text));
}

VEXASNx500Name& VEXASNUtility::setRFC2253Name(VEXASNx500Name& name, const VEXASNCBuffer& text,
                                              const VEXASNStrRepType& form, bool bigEndian) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "setRFC2253Name");
    // Unlike printing, parsing changes the syntax of the name itself, and it stays so after the
    // call. These calls come first because dialect is built from the name.
    name.set_rdn_bigendian(bigEndian);
    name.set_leading_rdn_separator(false);
    name.set_rdn_separator(rfc2253RDNSeparator);
    name.set_ava_separator(rfc2253AVASeparator);
    const vex::NameDialect dialect{name, parsingCodeSet(form), /*hexPairs=*/true};
    // Only native text is cut at a NUL and converted, with '?' as the replacement character. The
    // other forms keep their full length, since their characters may contain zero octets: an A in
    // BMP is 00 41.
    if (form == VEXASN_REP_NATIVE)
        VEX_ASN_CHECK(
            vex::parseText(name, vex::nativeTextToIA5(upToNul(text), '?', name.get_security()), dialect));
    else
        VEX_ASN_CHECK(vex::parseText(name, text, dialect));
    return name;
}

VEXASNx500Name& VEXASNUtility::setRFC2253CName(VEXASNx500Name& name, const VEXString& text, bool bigEndian) {
    return setRFC2253Name(name, VEXASNCBuffer(text.c_str()), VEXASN_REP_NATIVE, bigEndian);
}

// Values from octets

void VEXASNUtility::setASNInteger(VEXASNInteger& target, const VEXBuffer& octets) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "setASNInteger");
    VEX_ASN_CHECK(target.set_value(octets.getValue(), octets.getLength()));
}

void VEXASNUtility::setASNBitString(VEXASNBitString& target, const VEXBuffer& octets) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "setASNBitString");
    // A bit string is measured in bits: 3 octets give a length of 24, with no unused bits in the
    // last one.
    VEX_ASN_CHECK(target.set_value(octets.getValue(), CHAR_BIT * octets.getLength()));
}

void VEXASNUtility::setASNOctetString(VEXASNOctetString& target, const VEXBuffer& octets) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ASN, "setASNOctetString");
    VEX_ASN_CHECK(target.set_value(octets.get()));
}

// Memory

void* vexasn_malloc(unsigned long size) {
    // Blocks from these functions go back through vexasn_free, which reaches the same family of
    // vex_ functions with the same null last argument.
    return vex_malloc(size, nullptr);
}

void* vexasn_calloc(unsigned long count, unsigned long size) {
    return vex_calloc(count, size, nullptr);
}

void* vexasn_realloc(void* block, unsigned long size) {
    return vex_realloc(block, size, nullptr);
}

void vexasn_free(void* block) {
    vex_free(block, nullptr);
}
