#include "indexes.h"

#include <vex/store/keydb/vexdbutility.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace keydb {
namespace {

enum Kind { KEY_RECORDS = 1, KEY_PAIR_RECORDS = 2, CRL_RECORDS = 3 };

bool readString(const VEXASNAVA& ava, VEXASNDirectoryString& string) {
    VEXASNBuffer encoding;
    return ava.value.write(encoding) == 0 && string.read(encoding) == 0;
}

/// UCS-4 of UTF-8 as RFC 2279 has it: up to six octets for a code point up to 0x7FFFFFFF, in its shortest
/// form, surrogates taken. False for other octets.
bool appendRFC2279AsUCS4(VEXASNCBuffer text, VEXASNBuffer& out) {
    // Indexed by the number of continuation octets.
    constexpr struct {
        unsigned char firstLead, lastLead;
        char32_t first;
    } forms[] = {{0x00, 0x7F, 0},       {0xC0, 0xDF, 0x80},     {0xE0, 0xEF, 0x800},
                 {0xF0, 0xF7, 0x10000}, {0xF8, 0xFB, 0x200000}, {0xFC, 0xFD, 0x4000000}};
    while (!text.empty()) {
        const unsigned char lead = text.take(1)[0];
        const auto* form = std::find_if(std::begin(forms), std::end(forms), [lead](const auto& candidate) {
            return lead >= candidate.firstLead && lead <= candidate.lastLead;
        });
        const auto count = static_cast<unsigned long>(form - std::begin(forms));
        if (form == std::end(forms) || text.size() < count)
            return false;
        char32_t character = lead - form->firstLead;
        for (const unsigned char octet : text.take(count)) {
            if ((octet & 0xC0) != 0x80)
                return false;
            character = character << 6 | (octet & 0x3F);
        }
        if (character < form->first)
            return false;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(static_cast<unsigned char>(character >> shift));
    }
    return true;
}

/// The octets that a value's hint is made of. Files hold hints, so these stay what the first files were
/// made of, however strictly the strings' own conversions check their text: UCS-4 for UTF-8 read as RFC 2279
/// has it and for T.61, and the octets as they are for the other strings, whose UCS-4 with each unit taken
/// alone has no other octets but zeros.
/// The view lies in `string` or in `wide`.
VEXASNCBuffer hintCharacters(const VEXASNAVA& ava, VEXASNDirectoryString& string, VEXASNBuffer& wide) {
    VEXASNCBuffer text;
    if (!readString(ava, string)) {
        ava.value.get_view(text);
        return text;
    }
    string.get_view(text);
    const unsigned long codeSet = string.get_codeset();
    const bool converted = codeSet == VEXASN_TAG_UTF8_STRING
                               ? appendRFC2279AsUCS4(text, wide)
                               : codeSet == VEXASN_TAG_TELETEX_STRING && string.get_value_Univ(wide) == 0;
    return converted ? VEXASNCBuffer(wide) : text;
}

// Names compare by their characters, whatever the string type, and at times without regard to case and
// spacing. So the hint has neither, nor the zeros that pad wide characters.
void appendHintOf(const VEXASNCBuffer& characters, VEXASNBuffer& hint) {
    for (const unsigned char octet : characters) {
        if (octet != 0 && octet != ' ')
            hint.append(VEXASNIA5String::toUpper(octet));
    }
}

/// The characters of hint octets as values: a BMPString's units with surrogate pairs combined, and the
/// UCS-4 of the other wide strings. Empty for other strings, which hold no character above U+FFFF.
std::u32string charactersOf(unsigned long codeSet, VEXASNCBuffer octets) {
    const unsigned long width = codeSet == VEXASN_TAG_BMP_STRING ? 2 : 4;
    std::u32string characters;
    if (codeSet != VEXASN_TAG_BMP_STRING && codeSet != VEXASN_TAG_UTF8_STRING &&
        codeSet != VEXASN_TAG_UNIVERSAL_STRING)
        return characters;
    while (octets.size() >= width) {
        char32_t unit = 0;
        for (const unsigned char octet : octets.take(width))
            unit = unit << 8 | octet;
        if (unit >= 0xDC00 && unit <= 0xDFFF && !characters.empty() && characters.back() >= 0xD800 &&
            characters.back() <= 0xDBFF && width == 2)
            characters.back() = 0x10000 + ((characters.back() - 0xD800) << 10 | (unit - 0xDC00));
        else
            characters.push_back(unit);
    }
    return characters;
}

void appendUnits(const std::u32string& characters, unsigned width, VEXASNBuffer& out) {
    for (const char32_t character : characters) {
        for (int shift = static_cast<int>(width) * 8 - 8; shift >= 0; shift -= 8)
            out.append(static_cast<unsigned char>(character >> shift));
    }
}

/// The hints that a value comparing equal to this one may have been stored under, the one this version
/// stores first. Files before the fifth version took a BMPString's hint from each 16-bit unit alone and
/// those of UTF-8 and UniversalString from the characters, so where a character lies above U+FFFF, its hint
/// as UCS-4 and as UTF-16 units differ, and a file of those versions may hold either. This version takes a
/// BMPString's from its characters, a surrogate pair combined, and every other string's as before, which is
/// that of its characters unless its octets are no whole characters.
std::vector<VEXBuffer> hintsOf(const VEXASNAVA& ava) {
    VEXASNDirectoryString string;
    VEXASNBuffer wide;
    const VEXASNCBuffer stored = hintCharacters(ava, string, wide);
    VEXASNBuffer own;
    appendHintOf(stored, own);
    VEXASNDirectoryString read;  // apart, since `stored` may lie in `string`
    const std::u32string characters =
        readString(ava, read) ? charactersOf(read.get_codeset(), stored) : std::u32string();
    if (std::none_of(characters.begin(), characters.end(), [](char32_t c) { return c > 0xFFFF; }) ||
        std::any_of(characters.begin(), characters.end(), [](char32_t c) { return c > 0x10FFFF; }))
        return {own};
    std::u32string units;
    for (const char32_t character : characters) {
        if (character > 0xFFFF) {
            units.push_back(0xD800 + ((character - 0x10000) >> 10));
            units.push_back(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            units.push_back(character);
        }
    }
    VEXASNBuffer asValues, asUnits, valuesHint, unitsHint;
    appendUnits(characters, 4, asValues);
    appendUnits(units, 2, asUnits);
    appendHintOf(asValues, valuesHint);
    appendHintOf(asUnits, unitsHint);
    const bool bmp = read.get_codeset() == VEXASN_TAG_BMP_STRING;
    std::vector<VEXBuffer> forms;
    for (const VEXASNBuffer* form : {bmp ? &valuesHint : &own, bmp ? &own : &valuesHint, &unitsHint}) {
        const VEXBuffer hint(*form);
        if (std::find(forms.begin(), forms.end(), hint) == forms.end())
            forms.push_back(hint);
    }
    return forms;
}

void appendHint(const VEXASNAVA& ava, VEXASNBuffer& hint) {
    hint.append(hintsOf(ava).front().get());
}

bool isTeletexBeyondAscii(const VEXASNAVA& ava) {
    VEXASNDirectoryString string;
    VEXASNCBuffer text;
    return readString(ava, string) && string.get_codeset() == VEXASN_TAG_TELETEX_STRING &&
           string.get_view(text) == 0 &&
           std::any_of(text.begin(), text.end(), [](unsigned char octet) { return octet >= 0x80; });
}

// By the DER of the values, since issuers may have signed the same values in other encodings than the one at
// hand; an object identifier of two arcs, which has none, by the octets it was read with.
Key keyOf(const VEXASNObject& object) {
    return {VEXASNUtility::getValuesDEREncoding(object)};
}

Key keyOf(const VEXASNx500Name& name) {
    return {VEXBuffer(), &name};
}

Key keyOf(const VEXASNLabelString& label) {
    return {VEXDBUtility::asnToLabelBuffer(label)};
}

Key keyOf(const VEXASNx500Name& issuer, const VEXASNInteger& serialNumber) {
    return {VEXASNUtility::getDEREncoding(serialNumber), &issuer};
}

Key keyOf(const VEXASNIssuerAndSerialNumber& value) {
    return keyOf(value.issuer, value.serialNumber);
}

template <auto downcast>
Key keyOfValue(const VEXASNObject& value) {
    return keyOf(downcast(value));
}

constexpr Index byLabel = {LABEL, keyOfValue<VEXDBUtility::downcastLabelString>,
                           VEXDB_ERR_DUP_UNIQUE_KEY_LABEL};
constexpr Index bySignature = {SIGNATURE, keyOfValue<VEXDBUtility::downcastBitString>,
                               VEXDB_ERR_DUP_UNIQUE_KEY_SIGNATURE};
constexpr Index bySignedCertificate = {SIGNED_PART, keyOfValue<VEXDBUtility::downcastTBSCertificate>,
                                       VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CERTIFICATE};
constexpr Index bySignedCrl = {SIGNED_PART, keyOfValue<VEXDBUtility::downcastTBSCertList>,
                               VEXDB_ERR_DUP_UNIQUE_KEY_UNSIGNED_CRL};
constexpr Index byIssuerAndSerial = {ISSUER_AND_SERIAL,
                                     keyOfValue<VEXDBUtility::downcastIssuerAndSerialNumber>,
                                     VEXDB_ERR_DUP_UNIQUE_KEY_ISSUER_AND_SERIAL_NUMBER};
constexpr Index byPublicKey = {PUBLIC_KEY, keyOfValue<VEXDBUtility::downcastSubjectPublicKeyInfo>,
                               VEXDB_ERR_DUP_UNIQUE_KEY_SUBJECT_PUBLIC_KEY_INFO};
constexpr Index byName = {NAME, keyOfValue<VEXDBUtility::downcastX500name>};

const Index& numbered(const std::vector<Index>& indexes, int number) {
    if (number < 1 || number > static_cast<int>(indexes.size()))
        throw VEXDBException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "The table has no such index");
    return indexes[number - 1];
}

}  // namespace

std::string columnList() {
    std::string list;
    for (const char* name : columnNames)
        list.append(list.empty() ? "" : ", ").append(name);
    return list;
}

bool Key::matches(const Key& other) const {
    return bytes == other.bytes && (!name || VEXASNx500Name::compare(*name, *other.name) == 0);
}

VEXBuffer Key::hint() const {
    if (!name)
        return bytes;
    VEXASNBuffer hint;
    hint.append(bytes.get());
    for (const VEXASNRDN& rdn : *name) {
        for (const VEXASNAVA& ava : rdn)
            appendHint(ava, hint);
    }
    return hint;
}

std::vector<VEXBuffer> Key::hints(bool everyEarlierForm) const {
    // Each value with a character above U+FFFF doubles them; past this many, for ten such values, every row
    // is a candidate.
    constexpr std::size_t most = 1024;
    if (!everyEarlierForm)
        return {hint()};
    std::vector<VEXBuffer> hints = {bytes};
    if (!name)
        return hints;
    for (const VEXASNRDN& rdn : *name) {
        for (const VEXASNAVA& ava : rdn) {
            const std::vector<VEXBuffer> forms = hintsOf(ava);
            if (hints.size() * forms.size() > most)
                return {};
            std::vector<VEXBuffer> longer;
            for (const VEXBuffer& hint : hints) {
                for (const VEXBuffer& form : forms) {
                    VEXASNBuffer joined;
                    joined.append(hint.get());
                    joined.append(form.get());
                    longer.emplace_back(joined);
                }
            }
            hints = std::move(longer);
        }
    }
    return hints;
}

bool Key::hasLastingHint() const {
    return !name || std::none_of(name->begin(), name->end(), [](const VEXASNRDN& rdn) {
        return std::any_of(rdn.begin(), rdn.end(), isTeletexBeyondAscii);
    });
}

namespace {

constexpr unsigned char constructedBit = 0x20, highTagNumber = 0x1f, longLength = 0x80, classBits = 0xc0;
constexpr unsigned long bmpStringNumber = 30;

/// Whether the 16-bit units hold a high surrogate followed by a low one.
bool holdsSurrogatePair(const unsigned char* units, std::size_t size) {
    for (std::size_t at = 0; at + 4 <= size; at += 2) {
        if (units[at] >= 0xd8 && units[at] <= 0xdb && units[at + 2] >= 0xdc && units[at + 2] <= 0xdf)
            return true;
    }
    return false;
}

/// The elements from `at` to `end`, and those within the constructed ones, at any length form, and with their
/// tag numbers in either form, as the decoder reads them. A constructed BMPString may split a pair between
/// its segments, and so is unknown. An element cut short is walked as far as it goes, so that the names of a
/// damaged record may still be told.
EarlierHints walk(const unsigned char* at, const unsigned char* end, int depth) {
    constexpr int deepest = 64;
    constexpr std::size_t mostLengthOctets = 8;
    EarlierHints found = EarlierHints::SAME;
    while (at != end) {
        if (end - at < 2 || depth > deepest)
            return EarlierHints::UNKNOWN;
        const unsigned char identifier = *at++;
        unsigned long number = identifier & highTagNumber;
        if (number == highTagNumber) {
            constexpr unsigned long mostNumber = 0xffffffff;
            number = 0;
            for (bool more = true; more; ++at) {
                if (at == end || number > mostNumber >> 7)
                    return EarlierHints::UNKNOWN;
                number = number << 7 | (*at & 0x7f);
                more = (*at & longLength) != 0;
            }
        }
        const bool bmpString = (identifier & classBits) == 0 && number == bmpStringNumber;
        const bool constructed = (identifier & constructedBit) != 0;
        if (at == end)
            return EarlierHints::UNKNOWN;
        const unsigned char first = *at++;
        std::size_t length = first;
        const bool indefinite = first == longLength;
        if (first > longLength) {
            const std::size_t count = first - longLength;
            if (count > mostLengthOctets || static_cast<std::size_t>(end - at) < count)
                return EarlierHints::UNKNOWN;
            length = 0;
            for (std::size_t index = 0; index < count; ++index)
                length = length << 8 | *at++;
        }
        // An indefinite length runs to the end of the element around it, whose end-of-contents elements are
        // walked as empty ones.
        const bool cut = !indefinite && static_cast<std::size_t>(end - at) < length;
        const unsigned char* contentEnd = indefinite || cut ? end : at + length;
        if (cut)
            found = EarlierHints::UNKNOWN;
        length = static_cast<std::size_t>(contentEnd - at);
        EarlierHints inner = EarlierHints::SAME;
        if (bmpString && constructed)
            inner = EarlierHints::UNKNOWN;
        else if (constructed)
            inner = walk(at, contentEnd, depth + 1);
        else if (bmpString && holdsSurrogatePair(at, length))
            inner = EarlierHints::OTHER;
        else if (indefinite)
            return EarlierHints::UNKNOWN;
        if (inner == EarlierHints::OTHER)
            return inner;
        if (inner == EarlierHints::UNKNOWN)
            found = inner;
        if (indefinite || cut)
            return found;
        at = contentEnd;
    }
    return found;
}

}  // namespace

EarlierHints earlierHintsOf(const VEXBuffer& der) {
    return walk(der.getValue(), der.getValue() + der.getLength(), 0);
}

Keys keysOf(const VEXASNKeyRecord& record) {
    Keys keys;
    keys[LABEL] = keyOf(record.label);
    if (record.entry.selected() == VEXASNKeyRecordEntry::KEY_PAIR)
        return keys;
    const VEXASNTBSCertificate& signedPart = record.getCertificate().tbsCertificate;
    keys[SIGNATURE] = keyOf(record.getCertificate().signatureValue);
    keys[SIGNED_PART] = keyOf(signedPart);
    keys[ISSUER_AND_SERIAL] = keyOf(signedPart.issuer, signedPart.serialNumber);
    keys[NAME] = keyOf(signedPart.subject);
    keys[PUBLIC_KEY] = keyOf(signedPart.subjectPublicKeyInfo);
    return keys;
}

Keys keysOf(const VEXASNKeyPairRecord& record) {
    const auto& info = record.getKeyPair().certificationRequest.certificationRequestInfo;
    Keys keys;
    keys[LABEL] = keyOf(record.label);
    keys[NAME] = keyOf(info.subject);
    keys[PUBLIC_KEY] = keyOf(info.subjectPKInfo);
    return keys;
}

Keys keysOf(const VEXASNCRLRecord& record) {
    Keys keys;
    keys[LABEL] = keyOf(record.label);
    keys[SIGNATURE] = keyOf(record.crl.signatureValue);
    keys[SIGNED_PART] = keyOf(record.crl.tbsCertList);
    keys[NAME] = keyOf(record.crl.tbsCertList.issuer);
    return keys;
}

const Index& Schema::unique(int number) const {
    return numbered(uniqueIndexes, number);
}

const Index& Schema::multi(int number) const {
    return numbered(multiIndexes, number);
}

Schema keySchema() {
    return {
        KEY_RECORDS, {byLabel, bySignature, bySignedCertificate, byIssuerAndSerial}, {byName, byPublicKey}};
}

Schema keyPairSchema() {
    return {KEY_PAIR_RECORDS, {byLabel, byPublicKey}, {byName, byPublicKey}};
}

Schema crlSchema() {
    return {CRL_RECORDS, {byLabel, bySignature, bySignedCrl}, {byName}};
}

}  // namespace keydb
