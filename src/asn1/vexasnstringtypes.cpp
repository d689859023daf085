// The classes derived from VEXASNCharString.

#include <vex/asn1/vexasncharstring.h>

#include "asn1/character.h"
#include "asn1/codeset.h"

#include <algorithm>

// DirectoryString

bool VEXASNDirectoryString::check_type(unsigned long tag, int tagClass) const {
    // Narrower than check_accepted_codeset: the tag of a VisibleString is refused here, although
    // that code set is accepted there.
    return tagClass == get_class() && vex::isCodeSet(tag) && tag != VEXASN_TAG_VISIBLE_STRING;
}

bool VEXASNDirectoryString::check_accepted_codeset(unsigned long codeSet) const {
    return vex::isCodeSet(codeSet);
}

bool VEXASNDirectoryString::check_preferred_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_PRINTABLE_STRING || codeSet == VEXASN_TAG_TELETEX_STRING ||
           codeSet == VEXASN_TAG_UTF8_STRING || codeSet == VEXASN_TAG_UNIVERSAL_STRING;
}

int VEXASNDirectoryString::normalize() {
    // The result if none of the listed code sets is preferred. Being nonzero, it also lets the
    // first conversion be tried.
    int status = ASN_CODESET_NOT_PERMITTED;
    for (const unsigned long codeSet :
         {VEXASN_TAG_PRINTABLE_STRING, VEXASN_TAG_TELETEX_STRING, VEXASN_TAG_VISIBLE_STRING,
          VEXASN_TAG_IA5_STRING, VEXASN_TAG_UTF8_STRING, VEXASN_TAG_BMP_STRING,
          VEXASN_TAG_UNIVERSAL_STRING}) {
        // The first conversion that succeeds ends the attempts, so the list order is the order of
        // preference: Printable, Teletex, UTF8, then Universal. If all of them fail, the last
        // failure is returned.
        if (status != 0 && check_preferred_codeset(codeSet))
            status = convert_in_place(codeSet);
    }
    return status;
}

// The types of one code set

VEX_ASN_DEFINE_IDENTITY(VEXASNUTF8String)

bool VEXASNIA5String::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_IA5_STRING;
}

bool VEXASNPrintableString::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_PRINTABLE_STRING;
}

bool VEXASNVisibleString::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_VISIBLE_STRING;
}

bool VEXASNTeletexString::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_TELETEX_STRING;
}

bool VEXASNBMPString::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_BMP_STRING;
}

bool VEXASNUniversalString::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_UNIVERSAL_STRING;
}

bool VEXASNUTF8String::check_accepted_codeset(unsigned long codeSet) const {
    return codeSet == VEXASN_TAG_UTF8_STRING;
}

// Case

unsigned char VEXASNIA5String::toUpper(unsigned char character) {
    // Small letters of Latin-1 lie 32 above their capitals: é (0xE9) becomes É (0xC9). The
    // division sign sits among them but is no letter, and without the exception it would turn into
    // the multiplication sign.
    const bool isSmall = (character >= 'a' && character <= 'z') ||
                         (character >= u'à' && character <= u'þ' && character != u'÷');
    return isSmall ? static_cast<unsigned char>(character - ('a' - 'A')) : character;
}

unsigned int VEXASNBMPString::toUpper(unsigned int character) {
    if (character < u'ÿ')
        return VEXASNIA5String::toUpper(static_cast<unsigned char>(character));
    // The capital of ÿ lies outside Latin-1, at U+0178, so a result of one byte could not hold it.
    if (character == u'ÿ')
        return u'Ÿ';
    // Latin Extended-A has runs of pairs, each a capital and its small letter.
    constexpr struct {
        // Each run starts with a capital, so capitals have even offsets and small letters odd
        // ones. For ć (U+0107) the offset from U+0100 is 7, the remainder 1, and the result
        // U+0106. The runs are split where the pairing breaks, as at U+0138 and U+0149, which come
        // back unchanged.
        char16_t first;
        char16_t last;
    } runs[] = {{u'Ā', u'ķ'}, {u'Ĺ', u'ň'}, {u'Ŋ', u'ŷ'}, {u'Ź', u'ž'}};
    for (const auto& [first, last] : runs) {
        if (character >= first && character <= last)
            return character - (character - first) % 2;
    }
    return character;
}

unsigned long VEXASNUniversalString::toUpper(unsigned long character) {
    // The range is tested before the cast, so no character is cut down to a different one.
    return character > vex::lastBMP ? character
                                    : VEXASNBMPString::toUpper(static_cast<unsigned int>(character));
}

int VEXASNIA5String::compareCaseInsensitive(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
    for (unsigned long index = 0; index < std::min(a.size(), b.size()); ++index) {
        if (const int difference = toUpper(a[index]) - toUpper(b[index]))
            return difference;
    }
    // With the shared part equal, the shorter text comes first: "AB" against "abc" gives -1.
    return a.size() < b.size() ? -1 : static_cast<int>(a.size() > b.size());
}

int VEXASNIA5String::compareCaseInsensitive(const VEXASNIA5String& a, const VEXASNIA5String& b) {
    VEXASNBuffer first;
    VEXASNBuffer second;
    // If either value cannot be had as IA5, both are left to the general comparison.
    if (a.get_value_IA5(first) != 0 || b.get_value_IA5(second) != 0)
        return VEXASNObject::compare(a, b);
    return compareCaseInsensitive(first, second);
}
