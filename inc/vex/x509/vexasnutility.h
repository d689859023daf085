#pragma once

#include <vex/asn1/vexasnobject.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexstring.h>

#include <memory>

class VEXASNBitString;
class VEXASNCertificateList;
class VEXASNCertificateListEx;
class VEXASNInteger;
class VEXASNIssuerAndSerialNumber;
class VEXASNLabelString;
class VEXASNOctetString;
class VEXASNPrintableString;
class VEXASNVisibleString;
class VEXASNx500Name;
class VEXASNx509Certificate;

/// The code set of name text.
enum VEXASNStrRepType : int {
    VEXASN_REP_NATIVE = 0,   ///< C text; for parsing only
    VEXASN_REP_VISIBLE = 1,  ///< 0x20 to 0x7E; for printing only
    VEXASN_REP_IA5 = 2,      ///< one octet for each character of ISO 8859-1
    VEXASN_REP_BMP = 3,      ///< big-endian 16-bit units
    VEXASN_REP_UNIV = 4,     ///< big-endian 32-bit units
    VEXASN_REP_UTF8 = 5,
};

/// Work on whole ASN.1 objects, for the layers that report failure by exception: a status other than 0 is
/// thrown as a VEXASNException with that code.
class VEXASNUtility {
public:
    /// The complete encoding. It is sensitive when the object, or a part of it, is secure.
    static VEXBuffer getDEREncoding(const VEXASNObject& object);
    /// Decodes the first element of `der`, and does not look at what follows it.
    static void setDEREncoding(const VEXASNCBuffer& der, VEXASNObject& object);

    /// The DER of the values that the object holds, also where a certificate or CRL, or a part of one, would
    /// write back the octets it was read from, and with each entry of a working-form CRL in DER. The one
    /// value that DER has no form for but a read takes, an object identifier of two arcs, is written with the
    /// content octets it was read with, so this fails for no value that was read; such an identifier that a
    /// caller set, and values that are missing, throw as a failed write does. Sensitive as getDEREncoding
    /// is. This is what two signed parts are compared by, since their issuers may have signed the same
    /// values in different encodings.
    static VEXBuffer getValuesDEREncoding(const VEXASNObject& object);
    /// What a signature check may trust: the octets that the certificate or CRL was last read from, for as
    /// long as they decode to exactly the values it holds, whatever was done to it since, `set_bug56mode`
    /// included, which has `write` give the DER; otherwise the DER of those values, with the signed part as
    /// it was read while that part holds its own. Sensitive as getDEREncoding is.
    static VEXBuffer getCheckedEncoding(const VEXASNx509Certificate& certificate);
    static VEXBuffer getCheckedEncoding(const VEXASNCertificateList& crl);
    static VEXBuffer getCheckedEncoding(const VEXASNCertificateListEx& crl);
    /// Whether `octets` are one whole element that a new `Structure`, of the security of `values`, decodes
    /// to the values that `values` holds. Each is compared by its getValuesDEREncoding.
    template <class Structure>
    static bool isEncodingOf(const VEXASNCBuffer& octets, const Structure& values) {
        return isEncodingOf<Structure>(octets, getValuesDEREncoding(values).get(), values.get_security());
    }
    /// The same against values whose getValuesDEREncoding is `der`.
    template <class Structure>
    static bool isEncodingOf(const VEXASNCBuffer& octets, const VEXASNCBuffer& der,
                             VEXASNSecurityType security) {
        Structure decoded(security);
        VEXASNCBuffer in = octets;
        return decoded.read(in) == 0 && in.empty() && getValuesDEREncoding(decoded).get() == der;
    }

    /// Create the file or replace its content. Throw VEXException VEX_ERR_INVALID_RETURN_VALUE for "fopen",
    /// "fwrite" or "fclose", with the system's error number.
    static void writeDEREncodingToFile(const VEXString& path, const VEXASNCBuffer& der);
    static void writeDEREncodingToFile(const VEXString& path, const VEXASNObject& object);

    /// Fills `result` with copies of both.
    static void getIssuerAndSerialNumber(const VEXASNx500Name& issuer, const VEXASNInteger& serialNumber,
                                         VEXASNIssuerAndSerialNumber& result);

    /// The text up to its first NUL. A label without a selection throws ASN_SELECTION_OUT_OF_RANGE.
    static VEXString getAsString(const VEXASNLabelString& label);
    static VEXString getAsString(const VEXASNPrintableString& text);
    static VEXString getAsString(const VEXASNVisibleString& text);

    /// `CN=Box+OU=Unit,O=Lab,C=US`, whatever syntax the name has; `bigEndian` puts the first RDN first,
    /// against RFC 2253. A name without RDNs gives ",". In VEXASN_REP_UTF8, octets below 0x20, DEL and
    /// those from 0x80 are written as a backslash and two hex digits, so the text is safe to log. A value
    /// that is no string, or a string that holds no text of its type (a PrintableString with an octet above
    /// 0x7F, a lone surrogate, UTF-8 beyond RFC 3629), is written as `#` and the hex of its encoding (RFC
    /// 4514, 2.4), which setRFC2253Name reads back to the same value; so every name that reads prints. In
    /// VEXASN_REP_VISIBLE a string with a character outside 0x20 to 0x7E, such as an accented letter, throws
    /// VEXASNException ASN_CANT_CONVERT. Other forms throw VEXException VEX_ERR_INVALID_ARGUMENT.
    static VEXString getRFC2253String(const VEXASNx500Name& name, bool bigEndian,
                                      const VEXASNStrRepType& form);

    /// The reverse; returns `name`, which keeps the separators and the order of this text, and is empty when
    /// the text does not parse. A backslash and two hex digits are one octet of the value's UTF-8 (RFC 2253,
    /// 2.4); in text of another form, octets that make no UTF-8 are one character each. Native text ends at a
    /// NUL or with the view, and has "?" for each character without an IA5 code.
    /// VEXASN_REP_VISIBLE and unknown forms throw VEXException VEX_ERR_INVALID_ARGUMENT.
    static VEXASNx500Name& setRFC2253Name(VEXASNx500Name& name, const VEXASNCBuffer& text,
                                          const VEXASNStrRepType& form, bool bigEndian);
    /// The same for native text.
    static VEXASNx500Name& setRFC2253CName(VEXASNx500Name& name, const VEXString& text, bool bigEndian);

    /// The octets are two's complement, the most significant first. None throw ASN_INVALID_VALUE.
    static void setASNInteger(VEXASNInteger& target, const VEXBuffer& octets);
    /// Every bit of the octets is used.
    static void setASNBitString(VEXASNBitString& target, const VEXBuffer& octets);
    static void setASNOctetString(VEXASNOctetString& target, const VEXBuffer& octets);
};

/// `vex_malloc` and its kin without a context. Exhaustion throws std::bad_alloc.
void* vexasn_malloc(unsigned long size);
void* vexasn_calloc(unsigned long count, unsigned long size);
void* vexasn_realloc(void* block, unsigned long size);
void vexasn_free(void* block);

// ASN.1 values are copied through DER, so what is not encoded (a name's syntax) stays behind. A certificate
// or CRL that has not changed since it was read writes the octets it was read from, and so its copy keeps
// them too. These throw as VEXASNUtility does.
namespace vex {

/// A new object read from the first element of `der`.
template <class Type>
std::unique_ptr<Type> decoded(const VEXASNCBuffer& der, VEXASNSecurityType security = VEXASN_NORMAL) {
    auto object = std::make_unique<Type>(security);
    VEXASNUtility::setDEREncoding(der, *object);
    return object;
}

/// The object is secure when the bytes are sensitive.
template <class Type>
std::unique_ptr<Type> decoded(const VEXBuffer& der) {
    return decoded<Type>(der.get(), der.security());
}

/// A new object with the same value. It is secure when `value`, or a part of it, is.
template <class Type>
std::unique_ptr<Type> copyOf(const Type& value) {
    return decoded<Type>(VEXASNUtility::getDEREncoding(value));
}

/// Gives `target`, which keeps its own security setting, the value of `source`. The octets pass through a
/// secure buffer when either is secure.
inline void copyInto(VEXASNObject& target, const VEXASNObject& source) {
    VEXASNBuffer der(target.get_security());
    VEX_ASN_CHECK(source.write(der));
    VEXASNUtility::setDEREncoding(der, target);
}

}  // namespace vex
