#include <vex/keys/vexasntokenkeyrecord.h>

#include <vex/asn1/vexasncharstring.h>
#include <vex/asn1/vexasnconverters.h>
#include <vex/asn1/vexasnoid.h>
#include <vex/asn1/vexasnstatus.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "asn1/codeset.h"
#include "runtime/hex.h"
#include "x509/nametext.h"

namespace {

constexpr char replacement = '?';

VEXASNCBuffer octetsOf(const VEXASNOctetString& member) {
    VEXASNCBuffer octets;
    VEX_ASN_CHECK(member.get_view(octets));
    return octets;
}

/// Whether a parse has given a name. Text such as "0=a" parses, but its type cannot be encoded.
bool isName(int parseStatus, const VEXASNx500Name& name) {
    return parseStatus == 0 && name.get_encoding() == 0;
}

/// No character of `text` acts as syntax here.
void setOneCommonName(VEXASNx500Name& name, const VEXASNCBuffer& text) {
    VEXASNDirectoryString string;
    VEX_ASN_CHECK(string.set_value_IA5(vex::nativeTextToIA5(text.chars(), replacement, VEXASN_NORMAL), true));
    name.empty();
    VEXASNAVA& commonName = *name.add_child()->add_child();
    commonName.type.set_value(VEXASNOID::VALUE_CommonName);
    vex::copyInto(commonName.value, string);
}

/// Whether the text is UTF-8 throughout, as a UTF8String reads it.
bool isUTF8(const VEXASNCBuffer& text) {
    VEXASNBuffer characters;
    return vexasn_UTF82U(text, characters) == 0;
}

/// Each value that PrintableString holds becomes one, and the others stay UTF8String, as RFC 5280 (4.1.2.4)
/// has a CA choose; so countryName, serialNumber and dnQualifier are PrintableString, which they must be
/// (Appendix A).
void preferPrintable(VEXASNx500Name& name) {
    for (VEXASNRDN& rdn : name) {
        for (VEXASNAVA& ava : rdn) {
            VEXASNDirectoryString string;
            vex::copyInto(string, ava.value);
            if (string.get_codeset() == VEXASN_TAG_UTF8_STRING && string.convert2printable() == 0)
                vex::copyInto(ava.value, string);
        }
    }
}

/// Name text beyond ASCII that is UTF-8 is read as UTF-8; other text as IA5 text, Latin-1 beyond ASCII.
int setNameText(VEXASNx500Name& name, const VEXASNCBuffer& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](unsigned char c) { return vex::isNative(c); });
    if (ascii || !isUTF8(text) || name.set_value_UTF8(text) != 0)
        return name.set_value_IA5(text);
    preferPrintable(name);
    return 0;
}

/// The encoding of the name that `subject` stands for.
VEXBuffer normalizeSubjectName(const VEXBuffer& subject) {
    VEXASNx500Name name;
    VEXASNCBuffer encoding = subject.get();
    if (name.read(encoding) == 0) {
        // A name may read and still not be written, such as one whose attribute type has two arcs. The
        // record would then fail at every getBuffer, so such a name is refused here.
        VEX_ASN_CHECK(name.get_encoding());
        return subject;
    }
    const std::string withKeyword = "CN=" + std::string(subject.get().chars());
    if (!isName(setNameText(name, subject.get()), name) &&
        !isName(name.set_value_C(withKeyword.c_str(), replacement), name))
        setOneCommonName(name, subject.get());
    return VEXASNUtility::getDEREncoding(name);
}

}  // namespace

VEXASNTokenKeyRecord::VEXASNTokenKeyRecord() {
    register_children({&objectId_, &tokenLabel_, &keySize_, &subject_});
}

VEXASNTokenKeyRecord::VEXASNTokenKeyRecord(const VEXBuffer& der) : VEXASNTokenKeyRecord() {
    // A new record has nothing to keep, so it reads the input itself.
    VEXASNCBuffer in = der.get();
    VEX_ASN_CHECK(read(in));
}

VEXASNTokenKeyRecord::VEXASNTokenKeyRecord(const VEXString& tokenLabel, const VEXBuffer& objectId,
                                           unsigned int keySize, const VEXBuffer& subject)
    : VEXASNTokenKeyRecord() {
    setTokenLabel(tokenLabel);
    setObjectId(objectId);
    setKeySize(keySize);
    if (!subject.empty())
        setSubjectName(subject);
}

VEXBuffer VEXASNTokenKeyRecord::getBuffer() const {
    VEXASNBuffer der;
    VEX_ASN_CHECK(write(der));
    return {std::move(der)};
}

void VEXASNTokenKeyRecord::setBuffer(const VEXBuffer& der) {
    // A failed read leaves the record absent, so what it holds is kept aside first: the octets it was set
    // from while they hold its values, or else its encoding. One that has neither is kept by trying the input
    // on another record first.
    const bool wasAsRead = holdsAsRead_;
    VEXASNBuffer encoding;
    VEXASNCBuffer before;
    if (wasAsRead) {
        before = asRead_;
    } else if (is_present() && write(encoding) == 0) {
        before = encoding;
    } else {
        VEXASNTokenKeyRecord candidate;
        VEXASNCBuffer in = der.get();
        VEX_ASN_CHECK(candidate.read(in));
    }
    VEXASNCBuffer in = der.get();
    if (const int status = read(in)) {
        if (!before.empty()) {
            VEXASNCBuffer old = before;
            read(old);
            if (!wasAsRead)
                keepAsRead(encoding);
            holdsAsRead_ = true;
        }
        VEX_ASN_CHECK(status);
    }
    keepAsRead(der.get());
}

// A copy of its own, since the caller's bytes may change through getMutableReference.
void VEXASNTokenKeyRecord::keepAsRead(const VEXASNCBuffer& der) {
    asRead_.clear();
    if (get_security() == VEXASN_SECURE)
        asRead_.makeSecure();
    asRead_.append(der);
    holdsAsRead_ = true;
}

void VEXASNTokenKeyRecord::invalidate_encoding() const {
    holdsAsRead_ = false;
    VEXASNSequence::invalidate_encoding();
}

void VEXASNTokenKeyRecord::note_part(PartNotice notice) {
    if (notice == PartNotice::WRITABLE)
        holdsAsRead_ = false;
    VEXASNSequence::note_part(notice);
}

int VEXASNTokenKeyRecord::decode_value(VEXASNCBuffer& in, unsigned long length) {
    // A subject may read and still not be written, such as one whose attribute type has two arcs. The record
    // would then fail at every write, so it is refused here, on every path that reads it.
    holdsAsRead_ = false;
    const int status = VEXASNSequence::decode_value(in, length);
    return status != 0 ? status : subject_.get_encoding();
}

VEXBuffer VEXASNTokenKeyRecord::getObjectId() const {
    return octetsOf(objectId_);
}

void VEXASNTokenKeyRecord::setObjectId(const VEXBuffer& id) {
    VEXASNUtility::setASNOctetString(objectId_, id);
}

VEXString VEXASNTokenKeyRecord::getTokenLabel() const {
    return VEXString(std::string(octetsOf(tokenLabel_).chars()));
}

void VEXASNTokenKeyRecord::setTokenLabel(const VEXString& label) {
    setTokenLabel(label.c_str());
}

void VEXASNTokenKeyRecord::setTokenLabel(const char* label) {
    VEX_ASN_CHECK(tokenLabel_.set_value(VEXASNCBuffer(label ? label : "")));
}

unsigned int VEXASNTokenKeyRecord::getKeySize() const {
    long bits = 0;
    VEX_ASN_CHECK(keySize_.get_value(bits));
    return static_cast<unsigned int>(bits);
}

void VEXASNTokenKeyRecord::setKeySize(unsigned int bits) {
    // As a signed number every value fits the four octets that the getter takes.
    VEX_ASN_CHECK(keySize_.set_value(static_cast<std::int32_t>(bits)));
}

VEXBuffer VEXASNTokenKeyRecord::getSubjectName() const {
    return VEXASNUtility::getDEREncoding(subject_);
}

void VEXASNTokenKeyRecord::setSubjectName(const VEXBuffer& subject) {
    VEXASNUtility::setDEREncoding(normalizeSubjectName(subject).get(), subject_);
}

void VEXASNTokenKeyRecord::dump(std::ostream& out) const {
    // Escaped as the subject is, so that a label cannot forge the lines after it.
    out << "\n  TokenLabel: " << vex::withHexPairs(VEXASNCBuffer(getTokenLabel().view()), true);
    getObjectId().dump(out << "\n  ObjectId  : ");
    const std::string keySize = std::to_string(getKeySize());
    out << "\n  KeySize   : " << keySize;
    VEXASNUtility::getRFC2253String(subject_, false, VEXASN_REP_UTF8).display(out << "\n  Subject   : ");
    out.flush();
}
