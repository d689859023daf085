/*
 * Keeps a string's octets together with a tag that names their code set, and converts between code
 * sets through vex::convertText(). Setters end in store(), which takes octets already in the named
 * code set and refuses one that the type does not accept. IA5 text may instead be put into the
 * first code set that is permitted and can hold it. Reading converts from the tag of the value in
 * use, which may be that of a DEFAULT.
 */
#include <vex/asn1/vexasncharstring.h>

#include "asn1/codeset.h"
#include "asn1/octets.h"

#include <algorithm>
#include <climits>

namespace {

/// The order in which code sets are tried for IA5 text.
constexpr unsigned long choosingOrder[] = {
    VEXASN_TAG_PRINTABLE_STRING, VEXASN_TAG_TELETEX_STRING, VEXASN_TAG_VISIBLE_STRING,  VEXASN_TAG_IA5_STRING,
    VEXASN_TAG_BMP_STRING,       VEXASN_TAG_UTF8_STRING,    VEXASN_TAG_UNIVERSAL_STRING};

/// Appends the units before the first zero, each in `size` octets. False for null, and for a unit too wide.
template <class Unit>
bool appendUnits(const Unit* units, unsigned long size, VEXASNBuffer& out) {
    // Stops at once for null, which the return value then reports. On failure the units before the
    // bad one are already in `out`, so the caller must discard it.
    for (; units && *units != 0; ++units) {
        // A unit that fits leaves 0 after the shift. For 2 octets, 0x10000 would leave 1 and be
        // refused.
        if (static_cast<unsigned long>(*units) >> (size * CHAR_BIT) != 0)
            return false;
        vex::storeBigEndian(*units, out.grow(size), size);
    }
    return units != nullptr;
}

}  // namespace

// The code set

bool VEXASNCharString::check_preferred_codeset(unsigned long codeSet) const {
    // Preferred and accepted are the same here, so with this answer both passes of
    // store_in_first_fit() try the same code sets.
    return check_accepted_codeset(codeSet);
}

int VEXASNCharString::set_codeset(unsigned long codeSet) {
    if (!check_accepted_codeset(codeSet))
        return ASN_CODESET_NOT_PERMITTED;
    // The base class must be named: set_tag() of this class calls set_codeset(), and the two would
    // call each other without end.
    VEXASNOctetString::set_tag(codeSet);
    return 0;
}

void VEXASNCharString::set_tag(unsigned long tag) {
    // The tag is a code set here, so one that is not accepted leaves the old tag in place. The
    // status is dropped, and a caller who needs it uses set_codeset().
    set_codeset(tag);
}

// Storing and converting

int VEXASNCharString::store(unsigned long codeSet, const VEXASNCBuffer& text) {
    // Comes before anything is stored, so a refused code set leaves the old value and its tag
    // untouched.
    if (!check_accepted_codeset(codeSet))
        return ASN_CODESET_NOT_PERMITTED;
    set_value_uninterpreted(text);
    return set_codeset(codeSet);
}

int VEXASNCharString::store_converted(unsigned long codeSet, const VEXASNCBuffer& ia5Text) {
    // The copy takes on the string's security, since it holds the same text.
    VEXASNBuffer converted(get_security());
    const int status = vex::convertText(VEXASN_TAG_IA5_STRING, codeSet, ia5Text, converted);
    // Stores only after the whole text has been converted, so store_in_first_fit() can try one
    // code set after another without harm to the value.
    return status != 0 ? status : store(codeSet, converted);
}

int VEXASNCharString::store_in_first_fit(const VEXASNCBuffer& ia5Text) {
    // The first pass takes preferred code sets only, the second whatever is accepted.
    for (const bool preferredOnly : {true, false}) {
        for (const unsigned long codeSet : choosingOrder) {
            const bool permitted =
                preferredOnly ? check_preferred_codeset(codeSet) : check_accepted_codeset(codeSet);
            // A text that does not fit moves on to the next code set: "a@b" is no PrintableString,
            // so Teletex is tried next if it is permitted. When nothing fits, the error is the one
            // for a code set, not for the conversion.
            if (permitted && store_converted(codeSet, ia5Text) == 0)
                return 0;
        }
    }
    return ASN_CODESET_NOT_PERMITTED;
}

int VEXASNCharString::append_converted(unsigned long codeSet, VEXASNBuffer& out) const {
    // A DEFAULT keeps the code set that it was given in.
    const auto* source = value_or_default<VEXASNOctetString>(*this);
    VEXASNCBuffer text;
    if (!source || source->get_view(text) != 0)
        return ASN_VALUE_NOT_SET;
    if (get_security() == VEXASN_SECURE)
        out.makeSecure();
    // Converts from the tag of the source, not of this object, as a DEFAULT may be in another code
    // set.
    return vex::convertText(source->get_tag(), codeSet, text, out);
}

int VEXASNCharString::convert_in_place(unsigned long codeSet) {
    // A DEFAULT will do as the source. Its converted text is then stored as a value of this
    // object.
    if (!is_present() && !is_defaultable())
        return ASN_VALUE_NOT_SET;
    if (!check_accepted_codeset(codeSet))
        return ASN_CODESET_NOT_PERMITTED;
    // A separate buffer is needed, as the source may be this object's own octets.
    // append_converted() makes it secure if the string is.
    VEXASNBuffer converted;
    const int status = append_converted(codeSet, converted);
    return status != 0 ? status : store(codeSet, converted);
}

// The platform's characters

int VEXASNCharString::get_value_C(VEXASNBuffer& out, char replacement) const {
    VEXASNBuffer text;
    // The status is returned only at the end, so whatever text arrived before a failure is still
    // handed on.
    const int status = get_value_IA5(text);
    if (text.isSecure())
        out.makeSecure();
    for (const unsigned char character : text) {
        // A replacement of 0 means that there is none: the first character foreign to the platform
        // ends the call, and `out` keeps those before it.
        if (!vex::isNative(character) && replacement == 0)
            return ASN_CANT_CONVERT;
        out.append(vex::isNative(character) ? character : static_cast<unsigned char>(replacement));
    }
    return status;
}

int VEXASNCharString::set_value_C(const char* text) {
    if (!text)
        return ASN_INVALID_VALUE;
    const VEXASNCBuffer native(text);
    // The whole text is tested before the setter runs, so a foreign character leaves the value as
    // it was. The code set is then chosen to fit.
    return std::all_of(native.begin(), native.end(), vex::isNative) ? set_value_IA5(native, true)
                                                                    : ASN_CANT_CONVERT;
}

// The getters and setters of each code set

int VEXASNCharString::get_value_IA5(VEXASNBuffer& out) const {
    return convert2IA5(out);
}

int VEXASNCharString::set_value_IA5(const char* text, bool choose) {
    // Wrapping the text selects the overload for buffers. The bare pointer would call this
    // function again.
    return text ? set_value_IA5(VEXASNCBuffer(text), choose) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_IA5(const VEXASNCBuffer& text, bool choose) {
    // Without `choose` the text is stored as IA5String or not at all, even if another permitted
    // code set could hold it.
    return choose ? store_in_first_fit(text) : store(VEXASN_TAG_IA5_STRING, text);
}

int VEXASNCharString::get_value_printable(VEXASNBuffer& out) const {
    return convert2printable(out);
}

int VEXASNCharString::set_value_printable(const char* text) {
    return text ? set_value_printable(VEXASNCBuffer(text)) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_printable(const VEXASNCBuffer& text) {
    // The octets are taken as they come, with no conversion, as in the other setters that name a
    // code set.
    return store(VEXASN_TAG_PRINTABLE_STRING, text);
}

int VEXASNCharString::get_value_visible(VEXASNBuffer& out) const {
    return convert2visible(out);
}

int VEXASNCharString::set_value_visible(const char* text) {
    return text ? set_value_visible(VEXASNCBuffer(text)) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_visible(const VEXASNCBuffer& text) {
    return store(VEXASN_TAG_VISIBLE_STRING, text);
}

int VEXASNCharString::get_value_T61(VEXASNBuffer& out) const {
    return convert2T61(out);
}

int VEXASNCharString::set_value_T61(const char* text) {
    return text ? set_value_T61(VEXASNCBuffer(text)) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_T61(const VEXASNCBuffer& text) {
    return store(VEXASN_TAG_TELETEX_STRING, text);
}

int VEXASNCharString::get_value_UTF8(VEXASNBuffer& out) const {
    return convert2UTF8(out);
}

int VEXASNCharString::set_value_UTF8(const char* text) {
    return text ? set_value_UTF8(VEXASNCBuffer(text)) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_UTF8(const VEXASNCBuffer& text) {
    return store(VEXASN_TAG_UTF8_STRING, text);
}

int VEXASNCharString::get_value_BMP(VEXASNBuffer& out) const {
    return convert2BMP(out);
}

int VEXASNCharString::set_value_BMP(const unsigned short* units) {
    VEXASNBuffer text(get_security());
    // The units are written with the high octet first, so 0x0041 becomes 00 41. The first zero
    // unit ends the text.
    return appendUnits(units, vex::bmpUnitSize, text) ? set_value_BMP(text) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_BMP(const VEXASNCBuffer& text) {
    // The length comes from the buffer here, so a zero unit does not end the text as it does in
    // the overload for units.
    return store(VEXASN_TAG_BMP_STRING, text);
}

int VEXASNCharString::get_value_Univ(VEXASNBuffer& out) const {
    return convert2Univ(out);
}

int VEXASNCharString::set_value_Univ(const unsigned long* codePoints) {
    VEXASNBuffer text(get_security());
    // An unsigned long can be wider than a unit of this code set, so a code point too large for it
    // is refused, not cut, and the old value stays.
    return appendUnits(codePoints, vex::universalUnitSize, text) ? set_value_Univ(text) : ASN_INVALID_VALUE;
}

int VEXASNCharString::set_value_Univ(const VEXASNCBuffer& text) {
    return store(VEXASN_TAG_UNIVERSAL_STRING, text);
}
