#pragma once

#include <vex/asn1/vexasnoctetstring.h>

/// The base of the character strings: octets in a code set, which is named by the universal tag of its string
/// type and is the object's tag. vexasnconverters.h describes the code sets.
///
/// Octets that are decoded or set in a given code set are kept unchecked; they are examined whenever they are
/// got or converted, also into the code set that they are in. ASN_CODESET_NOT_PERMITTED means a code set that
/// the class does not accept, ASN_CANT_CONVERT a character that the target lacks or malformed text. A call
/// that fails leaves the object as it was. Text given by pointer ends at its first zero; a null pointer gives
/// ASN_INVALID_VALUE.
class VEXASNCharString : public VEXASNOctetString {
public:
    explicit VEXASNCharString(VEXASNSecurityType security = VEXASN_NORMAL) : VEXASNOctetString(security) {}

    bool is_polymorphic() const override { return true; }
    /// `set_codeset` without its status.
    void set_tag(unsigned long tag) override;

    /// Whether the value may be in this code set.
    virtual bool check_accepted_codeset(unsigned long codeSet) const = 0;
    /// Whether this code set is among the first to be tried when the class picks one.
    virtual bool check_preferred_codeset(unsigned long codeSet) const;
    /// Labels the octets with another code set. They are not converted.
    virtual int set_codeset(unsigned long codeSet);

    /// Appends the text in the platform's characters, which are those of ASCII. Any other becomes
    /// `replacement`; if that is 0, the text ends before it and the result is ASN_CANT_CONVERT.
    virtual int get_value_C(VEXASNBuffer& out, char replacement) const;
    /// Takes ASCII text, and picks the code set as `set_value_IA5` does.
    virtual int set_value_C(const char* text);

    /// Each getter appends the value converted to its code set; each setter takes octets in its code set.
    virtual int get_value_IA5(VEXASNBuffer& out) const;
    /// With `choose`, the text goes into the first code set that can hold it, preferred ones before merely
    /// accepted ones, in the order Printable, Teletex, Visible, IA5, BMP, UTF8, Universal.
    /// ASN_CODESET_NOT_PERMITTED when there is none.
    virtual int set_value_IA5(const char* text, bool choose);
    virtual int set_value_IA5(const VEXASNCBuffer& text, bool choose);
    virtual int get_value_printable(VEXASNBuffer& out) const;
    virtual int set_value_printable(const char* text);
    virtual int set_value_printable(const VEXASNCBuffer& text);
    virtual int get_value_visible(VEXASNBuffer& out) const;
    virtual int set_value_visible(const char* text);
    virtual int set_value_visible(const VEXASNCBuffer& text);
    virtual int get_value_T61(VEXASNBuffer& out) const;
    virtual int set_value_T61(const char* text);
    virtual int set_value_T61(const VEXASNCBuffer& text);
    virtual int get_value_BMP(VEXASNBuffer& out) const;
    virtual int set_value_BMP(const unsigned short* units);
    virtual int set_value_BMP(const VEXASNCBuffer& text);
    virtual int get_value_Univ(VEXASNBuffer& out) const;
    virtual int set_value_Univ(const unsigned long* codePoints);
    virtual int set_value_Univ(const VEXASNCBuffer& text);
    virtual int get_value_UTF8(VEXASNBuffer& out) const;
    virtual int set_value_UTF8(const char* text);
    virtual int set_value_UTF8(const VEXASNCBuffer& text);

    /// VEXASN_TAG_OCTET_STRING while the object has never had a code set.
    virtual unsigned long get_codeset() const { return get_tag(); }

    /// Replaces the octets and keeps the code set.
    int set_value_uninterpreted(const unsigned char* text, unsigned long count) {
        return set_value(text, count);
    }
    int set_value_uninterpreted(const VEXASNCBuffer& text) { return set_value(text); }

    /// Convert the value in place.
    int convert2IA5() { return convert_in_place(VEXASN_TAG_IA5_STRING); }
    int convert2printable() { return convert_in_place(VEXASN_TAG_PRINTABLE_STRING); }
    int convert2visible() { return convert_in_place(VEXASN_TAG_VISIBLE_STRING); }
    int convert2T61() { return convert_in_place(VEXASN_TAG_TELETEX_STRING); }
    int convert2BMP() { return convert_in_place(VEXASN_TAG_BMP_STRING); }
    int convert2Univ() { return convert_in_place(VEXASN_TAG_UNIVERSAL_STRING); }
    int convert2UTF8() { return convert_in_place(VEXASN_TAG_UTF8_STRING); }

    /// Append the converted value to `out`, which becomes secure if the object is. The class need not accept
    /// the code set.
    int convert2IA5(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_IA5_STRING, out); }
    int convert2printable(VEXASNBuffer& out) const {
        return append_converted(VEXASN_TAG_PRINTABLE_STRING, out);
    }
    int convert2visible(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_VISIBLE_STRING, out); }
    int convert2T61(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_TELETEX_STRING, out); }
    int convert2BMP(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_BMP_STRING, out); }
    int convert2Univ(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_UNIVERSAL_STRING, out); }
    int convert2UTF8(VEXASNBuffer& out) const { return append_converted(VEXASN_TAG_UTF8_STRING, out); }

protected:
    VEXASNCharString(unsigned long codeSet, VEXASNSecurityType security)
        : VEXASNOctetString(codeSet, security) {}

    int convert_in_place(unsigned long codeSet);

private:
    int append_converted(unsigned long codeSet, VEXASNBuffer& out) const;
    int store(unsigned long codeSet, const VEXASNCBuffer& text);
    int store_converted(unsigned long codeSet, const VEXASNCBuffer& ia5Text);
    int store_in_first_fit(const VEXASNCBuffer& ia5Text);
};

/// DirectoryString (RFC 5280, 4.1.2.4), the value of most name attributes. It also reads an IA5String, and
/// may be set to a VisibleString, which it does not read. It prefers PrintableString, TeletexString,
/// UTF8String and UniversalString.
class VEXASNDirectoryString : public VEXASNCharString {
public:
    explicit VEXASNDirectoryString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(security) {}

    bool check_type(unsigned long tag, int tagClass) const override;
    bool check_accepted_codeset(unsigned long codeSet) const override;
    bool check_preferred_codeset(unsigned long codeSet) const override;
    /// Converts the value to the first preferred code set that can hold it.
    int normalize() override;
};

/// IA5String. Octets from 0x80 on are taken as ISO 8859-1.
class VEXASNIA5String : public VEXASNCharString {
public:
    explicit VEXASNIA5String(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(VEXASN_TAG_IA5_STRING, security) {}

    bool is_polymorphic() const override { return false; }
    bool check_accepted_codeset(unsigned long codeSet) const override;

    /// The capital of a letter, if ISO 8859-1 has it.
    static unsigned char toUpper(unsigned char character);
    /// The difference of the first capitals that differ; or else -1, 0 or 1 by length.
    static int compareCaseInsensitive(const VEXASNCBuffer& a, const VEXASNCBuffer& b);
    /// The same, or VEXASNObject::compare when either has no value.
    static int compareCaseInsensitive(const VEXASNIA5String& a, const VEXASNIA5String& b);

protected:
    using VEXASNCharString::VEXASNCharString;
};

/// PrintableString: letters, digits, the space and ' ( ) + , - . / : = ?
class VEXASNPrintableString : public VEXASNIA5String {
public:
    explicit VEXASNPrintableString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNIA5String(VEXASN_TAG_PRINTABLE_STRING, security) {}

    bool check_accepted_codeset(unsigned long codeSet) const override;
};

/// VisibleString: ASCII without its control characters.
class VEXASNVisibleString : public VEXASNIA5String {
public:
    explicit VEXASNVisibleString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNIA5String(VEXASN_TAG_VISIBLE_STRING, security) {}

    bool check_accepted_codeset(unsigned long codeSet) const override;
};

/// TeletexString: T.61, or ISO 8859-1 while VEXZRTGlobal::treatT61asLatin1().
class VEXASNTeletexString : public VEXASNCharString {
public:
    explicit VEXASNTeletexString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(VEXASN_TAG_TELETEX_STRING, security) {}

    bool is_polymorphic() const override { return false; }
    bool check_accepted_codeset(unsigned long codeSet) const override;
};

/// BMPString: two octets for each character.
class VEXASNBMPString : public VEXASNCharString {
public:
    explicit VEXASNBMPString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(VEXASN_TAG_BMP_STRING, security) {}

    bool is_polymorphic() const override { return false; }
    bool check_accepted_codeset(unsigned long codeSet) const override;

    /// The capital of a letter of Latin-1 or Latin Extended-A. Other scripts stay as they are.
    static unsigned int toUpper(unsigned int character);
};

/// UniversalString: four octets for each character.
class VEXASNUniversalString : public VEXASNCharString {
public:
    explicit VEXASNUniversalString(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(VEXASN_TAG_UNIVERSAL_STRING, security) {}

    bool is_polymorphic() const override { return false; }
    bool check_accepted_codeset(unsigned long codeSet) const override;

    /// As VEXASNBMPString::toUpper.
    static unsigned long toUpper(unsigned long character);
};

/// UTF8String.
class VEXASNUTF8String : public VEXASNCharString {
public:
    explicit VEXASNUTF8String(VEXASNSecurityType security = VEXASN_NORMAL)
        : VEXASNCharString(VEXASN_TAG_UTF8_STRING, security) {}

    VEX_ASN_IDENTITY()

    bool is_polymorphic() const override { return false; }
    bool check_accepted_codeset(unsigned long codeSet) const override;
};
