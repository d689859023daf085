#include <vex/x509/vexasncertificatelist.h>

#include <vex/asn1/vexasnheader.h>
#include <vex/asn1/vexasnstatus.h>

#include "asn1/octets.h"
#include "x509/entryform.h"

#include <type_traits>

namespace {

/// The length of the content of a structure read from `octets` in DER, a SEQUENCE, which its values mostly
/// write again; 0 for one that was not read.
unsigned long contentAsRead(const VEXASNReadOctets& octets) {
    const unsigned long size = octets.size();
    for (unsigned long header = 2; header <= 6 && header <= size; ++header)
        if (1 + VEXASNHeader::length_octets(size - header) == header)
            return size - header;
    return 0;
}

/// Consumes the header of an element that must have this universal tag and this form.
VEXASNHeader takeHeader(VEXASNCBuffer& in, unsigned long tag, bool constructed) {
    VEXASNHeader header;
    VEX_ASN_CHECK(header.read(in));
    if (!header.is_universal(tag))
        throw VEXASNException(VEX_HERE, ASN_WRONG_TYPE);
    if (header.constructed != constructed)
        throw VEXASNException(VEX_HERE, constructed ? ASN_MUST_BE_CONSTRUCTED : ASN_MUST_BE_PRIMITIVE);
    if (header.indefinite && !constructed)
        throw VEXASNException(VEX_HERE, ASN_INDEFINITE_NOT_ALLOWED);
    return header;
}

/// Consumes an entry by decoding it, which is slow but leaves no doubt.
void takeDecodedEntry(VEXASNCBuffer& entries) {
    VEXASNRevokedCertificate entry;
    VEX_ASN_CHECK(entry.read(entries));
}

/// Where the content of an element starts whose length octets `at` leads, and its `length`, when that is of
/// the definite form that VEXASNHeader reads and the content lies before `end`; null for any other.
inline const unsigned char* afterDefiniteLength(const unsigned char* at, const unsigned char* end,
                                                unsigned long& length) {
    constexpr unsigned char longForm = 0x80;
    constexpr unsigned long mostOctets = 4;
    if (at == end || *at == longForm)
        return nullptr;
    const unsigned long count = *at > longForm ? *at - longForm : 0;
    if (count > mostOctets || count >= static_cast<unsigned long>(end - at))
        return nullptr;
    length = count == 0 ? *at : 0;
    for (unsigned long next = 1; next <= count; ++next)
        length = length << CHAR_BIT | at[next];
    const unsigned char* content = at + count + 1;
    return length <= static_cast<unsigned long>(end - content) ? content : nullptr;
}

/// Where an entry that `at` leads ends, and where the content octets of its serial number start and how many
/// they are, when its lengths are definite and it is well formed, read straight off its octets; null for any
/// other.
inline const unsigned char* endOfUsualEntry(const unsigned char* at, const unsigned char* end,
                                            const unsigned char*& serial, unsigned long& serialLength) {
    constexpr unsigned char sequence = 0x30, integer = 0x02;
    unsigned long length = 0;
    if (at == end || *at != sequence || !(at = afterDefiniteLength(at + 1, end, length)))
        return nullptr;
    const unsigned char* entryEnd = at + length;
    if (at == entryEnd || *at != integer || !(serial = afterDefiniteLength(at + 1, entryEnd, serialLength)))
        return nullptr;
    return entryEnd;
}

/// Consumes an entry, and returns the content octets of its serial number.
VEXASNCBuffer takeEntry(VEXASNCBuffer& entries) {
    VEXASNCBuffer content = entries;
    const VEXASNHeader entry = takeHeader(content, VEXASN_TAG_SEQUENCE, true);
    if (entry.indefinite) {
        takeDecodedEntry(entries);
    } else {
        entries = content;
        content = entries.take(entry.length);
    }
    const VEXASNHeader serial = takeHeader(content, VEXASN_TAG_INTEGER, false);
    return content.first(serial.length);
}

/// End-of-contents octets have no place in a list of definite length, but at its very end they hide nothing.
bool isExhausted(const VEXASNCBuffer& entries) {
    return entries.empty() || (entries.size() == 2 && VEXASNCBuffer::check_EOC(entries));
}

/// The entries from the first with this serial number's value on; empty when there is none. A walk of a list
/// of a hundred thousand entries is the cost of every check against it, so an entry whose lengths are
/// definite and short, as DER gives them, is read straight off its octets, and only others the general way,
/// which tells what is wrong.
VEXASNCBuffer seekEntry(const VEXASNCBuffer& entries, const VEXASNCBuffer& serial) {
    const VEXASNCBuffer value = vex::withoutSignOctets(serial);
    const unsigned char* const end = entries.end();
    for (const unsigned char* at = entries.data(); at != end;) {
        const unsigned char* octets = nullptr;
        unsigned long length = 0;
        const unsigned char* next = endOfUsualEntry(at, end, octets, length);
        if (!next) {
            VEXASNCBuffer rest(at, static_cast<unsigned long>(end - at));
            if (isExhausted(rest))
                break;
            const VEXASNCBuffer number = takeEntry(rest);
            octets = number.data();
            length = number.size();
            next = rest.data();
        }
        if (vex::withoutSignOctets({octets, length}) == value)
            return {at, static_cast<unsigned long>(end - at)};
        at = next;
    }
    return {};
}

/// Appends the content octets of the entries, which stand in the place of those that were read.
auto entriesOf(const VEXASNTBSCertList& signedPart) {
    return [&signedPart](VEXASNBuffer& out) {
        VEXASNCBuffer entries;
        return signedPart.revokedCertificates.get_view(entries) == 0 ? out.append(entries) : 0;
    };
}

/// Whether two parts write the same, in the mode of the check that compares them.
bool writeTheSame(const VEXASNObject& mine, const VEXASNObject& theirs, VEXASNBuffer& a, VEXASNBuffer& b) {
    a.truncate(0);
    b.truncate(0);
    return mine.write(a) == 0 && theirs.write(b) == 0 && a == b;
}

/// Consumes the element of definite length that leads `in`, and gives it whole; empty when there is none.
VEXASNCBuffer takeWhole(VEXASNCBuffer& in) {
    VEXASNCBuffer rest = in;
    VEXASNHeader header;
    if (header.read(rest) != 0 || header.indefinite || header.length > rest.size())
        return {};
    return in.take(in.size() - rest.size() + header.length);
}

/// Whether `entries`, the content octets of a list, hold exactly the entries whose DER `held` holds, one by
/// one. An entry whose octets are the held ones, or differ from them only in the form of their lengths, is
/// passed without decoding; any other is decoded into one scratch entry, whose DER is compared.
bool entriesHold(VEXASNCBuffer entries, VEXASNCBuffer held, VEXASNSecurityType security,
                 VEXASNBuffer& theirs) {
    VEXASNRevokedCertificate scratch(security);
    while (!entries.empty()) {
        const VEXASNCBuffer mine = takeWhole(held);
        if (mine.empty())
            return false;
        // A whole element leads `entries`, so one that begins with all of `mine` is `mine`.
        if (entries.size() >= mine.size() && entries.first(mine.size()) == mine) {
            entries.skip(mine.size());
            continue;
        }
        if (vex::takeEntryOfOtherLengths(entries, mine))
            continue;
        theirs.truncate(0);
        if (scratch.read(entries) != 0 || scratch.write(theirs) != 0 || theirs != mine)
            return false;
    }
    return held.empty();
}

/// Whether a signed part in the working form holds exactly the values of one in the full form, whose
/// entries' DER `heldEntries` holds.
bool signedPartHolds(const VEXASNTBSCertListEx& mine, const VEXASNTBSCertList& theirs,
                     const VEXASNCBuffer& heldEntries, VEXASNBuffer& a, VEXASNBuffer& b) {
    if (mine.revokedCertificates.is_present() != theirs.revokedCertificates.is_present())
        return false;
    VEXASNCBuffer entries;
    if (mine.revokedCertificates.is_present() && (theirs.revokedCertificates.get_view(entries) != 0 ||
                                                  !entriesHold(entries, heldEntries, mine.get_security(), a)))
        return false;
    return writeTheSame(mine.version, theirs.version, a, b) &&
           writeTheSame(mine.signature, theirs.signature, a, b) &&
           writeTheSame(mine.issuer, theirs.issuer, a, b) &&
           writeTheSame(mine.thisUpdate, theirs.thisUpdate, a, b) &&
           writeTheSame(mine.nextUpdate, theirs.nextUpdate, a, b) &&
           writeTheSame(mine.crlExtensions, theirs.crlExtensions, a, b);
}

/// Consumes the element that leads `in` when it has this universal tag, and gives its content; empty when
/// it does not.
VEXASNCBuffer takeContentIf(VEXASNCBuffer& in, unsigned long tag) {
    VEXASNCBuffer rest = in;
    VEXASNHeader header;
    if (header.read(rest) != 0 || !header.is_universal(tag) || header.indefinite ||
        header.length > rest.size())
        return {};
    in = rest;
    in.skip(header.length);
    return rest.first(header.length);
}

bool skipTime(VEXASNCBuffer& in) {
    return !takeContentIf(in, VEXASN_TAG_UTC_TIME).empty() ||
           !takeContentIf(in, VEXASN_TAG_GENERALIZED_TIME).empty();
}

/// The content octets of the entries in `der`, the DER of a signed part's values, which follow its optional
/// version, its signature, its issuer and one or two times (RFC 5280, 5.1); empty when there are none. Found
/// where they lie, since a copy of so many octets would double the heap of a check.
VEXASNCBuffer entriesIn(const VEXASNCBuffer& der) {
    VEXASNCBuffer whole = der;
    VEXASNCBuffer members = takeContentIf(whole, VEXASN_TAG_SEQUENCE);
    takeContentIf(members, VEXASN_TAG_INTEGER);
    takeContentIf(members, VEXASN_TAG_SEQUENCE);
    takeContentIf(members, VEXASN_TAG_SEQUENCE);
    if (!skipTime(members))
        return {};
    skipTime(members);
    return takeContentIf(members, VEXASN_TAG_SEQUENCE);
}

/// The same in the DER of a whole CRL, whose first member is the signed part.
template <class Full>
VEXASNCBuffer heldEntriesIn(const VEXASNCBuffer& held) {
    if constexpr (std::is_same_v<Full, VEXASNTBSCertListEx>)
        return entriesIn(held);
    VEXASNCBuffer whole = held;
    return entriesIn(takeContentIf(whole, VEXASN_TAG_SEQUENCE));
}

bool holdsOf(const VEXASNTBSCertListEx& mine, const VEXASNTBSCertList& theirs,
             const VEXASNCBuffer& heldEntries, VEXASNBuffer& a, VEXASNBuffer& b) {
    return signedPartHolds(mine, theirs, heldEntries, a, b);
}

bool holdsOf(const VEXASNCertificateListOf<VEXASNTBSCertListEx>& mine,
             const VEXASNCertificateListOf<VEXASNTBSCertList>& theirs, const VEXASNCBuffer& heldEntries,
             VEXASNBuffer& a, VEXASNBuffer& b) {
    return signedPartHolds(mine.tbsCertList, theirs.tbsCertList, heldEntries, a, b) &&
           writeTheSame(mine.signatureAlgorithm, theirs.signatureAlgorithm, a, b) &&
           writeTheSame(mine.signatureValue, theirs.signatureValue, a, b);
}

/// Reads back what a full-form CRL, or its signed part, kept. Decoding them all would take many times their
/// size in heap, so the octets are read in the working form and its entries compared one by one with their
/// DER in `held`, which takes the heap of one entry beside the octets. A list that the working form does not
/// take, such as one of indefinite length, is decoded whole.
template <class Full, class Working>
VEXASNReadOctets::Reading rereadFullForm(const VEXASNCBuffer& octets, const VEXASNObject& self,
                                         const VEXASNBuffer& held) {
    Working decoded(self.get_security());
    VEXASNCBuffer in = octets;
    if (decoded.read(in) != 0 || !in.empty())
        return VEXASNReadOctets::rereadAs<Full>(octets, self, held);
    VEXASNBuffer a(held.security()), b(held.security());
    // Octets that hold the values but are not what those values write are in another form.
    const bool holds =
        !held.empty() && holdsOf(static_cast<const Full&>(self), decoded, heldEntriesIn<Full>(held), a, b);
    return {holds, holds, false};
}

}  // namespace

VEXASNRevokedCertificate::VEXASNRevokedCertificate(VEXASNSecurityType security) : VEXASNSequence(security) {
    crlEntryExtensions.set_optional(true);
    register_children({&userCertificate, &revocationDate, &crlEntryExtensions});
    set_quiet_register(true);
}

VEXASNUndecodedEntries::VEXASNUndecodedEntries(VEXASNSecurityType security) : VEXASNAny(security) {
    set_tag(VEXASN_TAG_SEQUENCE);
    set_generate_constructed(true);
}

// Were any tag taken, a CRL without entries would lose its extensions to this member.
bool VEXASNUndecodedEntries::check_type(unsigned long tag, int tagClass) const {
    return tag == VEXASN_TAG_SEQUENCE && tagClass == VEXASN_UNIVERSAL;
}

int VEXASNUndecodedEntries::read(VEXASNCBuffer& in) {
    const int status = VEXASNAny::read(in);
    readEnd_ = in.data();
    return status;
}

// Signed parts are compared by the DER of their values, and an issuer may have given an entry another form.
// Two lists compared by what they hold need not pay for that. Entries already in DER, the common case, are
// passed as they came; only the others are decoded and written anew.
int VEXASNUndecodedEntries::encode_value(VEXASNBuffer& out) const {
    constexpr unsigned long runOctets = 0x10000;
    VEXASNCBuffer entries;
    if (!VEXASNReadOctets::Writing::active(VEXASNReadOctets::VALUES_ONLY) ||
        VEXASNReadOctets::Writing::active(VEXASNReadOctets::CHECKING) || get_view(entries) != 0)
        return VEXASNAny::encode_value(out);
    const unsigned long start = out.size();
    out.reserve(entries.size());
    VEXASNRevokedCertificate entry(get_security());
    vex::DEREntries derEntries;
    while (!entries.empty()) {
        const VEXASNCBuffer inDER = derEntries.take(entries, runOctets);
        out.append(inDER);
        if (!inDER.empty())
            continue;
        int status = entry.read(entries);
        if (status == 0)
            status = entry.write(out);
        if (status != 0) {
            out.truncate(start);
            return status;
        }
    }
    return 0;
}

VEX_ASN_DEFINE_IDENTITY(VEXASNTBSCertList)
VEX_ASN_DEFINE_IDENTITY(VEXASNTBSCertListEx)

// The entries are the bulk of a CRL, and `revokedCertificates` holds their content octets as they came.
// Its values mostly write as long as they were read, so a write of them leaves room for that length first.
int VEXASNTBSCertList::read(VEXASNCBuffer& in) {
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNTBSCertListOf::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) {
        VEXASNCBuffer entries;
        if (revokedCertificates.get_view(entries) != 0)
            return readOctets_.keep(element, get_security());
        const auto entriesEnd = static_cast<unsigned long>(revokedCertificates.readEnd_ - element.data());
        readOctets_.keep(element, get_security(), entriesEnd - entries.size(), entries.size());
    };
    return readOctets_.read(in, readMembers, keep);
}

int VEXASNTBSCertList::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return write_expecting(to, contentAsRead(readOctets_)); };
    const auto asRead = [this](VEXASNBuffer& to) { return writeAsRead(to); };
    return readOctets_.write<VEXASNTBSCertList>(out, *this, nullptr, members, asRead);
}

bool VEXASNTBSCertList::writeAsRead(VEXASNBuffer& out) const {
    return readOctets_.writeAsRead(out, entriesOf(*this));
}

void VEXASNTBSCertList::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNTBSCertListOf::invalidate_encoding();
}

void VEXASNTBSCertList::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNTBSCertListOf::set_bug56mode(on);
}

void VEXASNTBSCertList::note_part(PartNotice notice) {
    readOctets_.note(notice);
    VEXASNTBSCertListOf::note_part(notice);
}

int VEXASNTBSCertListEx::read(VEXASNCBuffer& in) {
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNTBSCertListOf::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) { readOctets_.keep(element, get_security()); };
    return readOctets_.read(in, readMembers, keep);
}

int VEXASNTBSCertListEx::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return write_expecting(to, contentAsRead(readOctets_)); };
    const auto asRead = [this](VEXASNBuffer& to) { return writeAsRead(to); };
    return readOctets_.write<VEXASNTBSCertListEx>(out, *this, nullptr, members, asRead,
                                                  &rereadFullForm<VEXASNTBSCertListEx, VEXASNTBSCertList>);
}

bool VEXASNTBSCertListEx::writeAsRead(VEXASNBuffer& out) const {
    return readOctets_.writeAsRead(out, VEXASNReadOctets::noPart);
}

void VEXASNTBSCertListEx::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNTBSCertListOf::invalidate_encoding();
}

void VEXASNTBSCertListEx::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNTBSCertListOf::set_bug56mode(on);
}

void VEXASNTBSCertListEx::note_part(PartNotice notice) {
    readOctets_.note(notice);
    VEXASNTBSCertListOf::note_part(notice);
}

template <class SignedPart>
VEXASNReadOctets::Reread rereadOf() {
    if constexpr (std::is_same_v<SignedPart, VEXASNTBSCertListEx>)
        return &rereadFullForm<VEXASNCertificateListOf<VEXASNTBSCertListEx>,
                               VEXASNCertificateListOf<VEXASNTBSCertList>>;
    else
        return &VEXASNReadOctets::rereadAs<VEXASNCertificateListOf<SignedPart>>;
}

template <class SignedPart>
int VEXASNCertificateListOf<SignedPart>::read(VEXASNCBuffer& in) {
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNSequence::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) {
        readOctets_.keepAroundFirst(element, get_security(), tbsCertList.readOctets_.size());
    };
    return readOctets_.read(in, readMembers, keep);
}

// A whole that needs a check is checked at once, so that the signed part is not decoded a second time.
template <class SignedPart>
int VEXASNCertificateListOf<SignedPart>::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return write_expecting(to, contentAsRead(readOctets_)); };
    const auto asRead = [this](VEXASNBuffer& to) { return writeAsRead(to); };
    return readOctets_.write<VEXASNCertificateListOf>(out, *this, &tbsCertList.readOctets_, members, asRead,
                                                      rereadOf<SignedPart>());
}

template <class SignedPart>
bool VEXASNCertificateListOf<SignedPart>::writeAsRead(VEXASNBuffer& out) const {
    const auto signedPartAsRead = [this](VEXASNBuffer& to) {
        return tbsCertList.writeAsRead(to) ? 0 : ASN_VALUE_NOT_SET;
    };
    return readOctets_.writeAsRead(out, signedPartAsRead);
}

template <class SignedPart>
void VEXASNCertificateListOf<SignedPart>::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNSequence::invalidate_encoding();
}

template <class SignedPart>
void VEXASNCertificateListOf<SignedPart>::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNSequence::set_bug56mode(on);
}

template <class SignedPart>
void VEXASNCertificateListOf<SignedPart>::note_part(PartNotice notice) {
    readOctets_.note(notice);
    VEXASNSequence::note_part(notice);
}

template class VEXASNCertificateListOf<VEXASNTBSCertList>;
template class VEXASNCertificateListOf<VEXASNTBSCertListEx>;

bool VEXASNTBSCertList::findRevokedCertificate(const VEXASNInteger& serialNumber,
                                               VEXASNRevokedCertificate& entry) const {
    VEXASNCBuffer serial;
    if (!revokedCertificates.is_present() || serialNumber.get_view(serial) != 0)
        return false;
    VEXASNCBuffer entries;
    VEX_ASN_CHECK(revokedCertificates.get_view(entries));
    VEXASNCBuffer found = seekEntry(entries, serial);
    if (found.empty())
        return false;

    // A failed read would empty the caller's entry, so try it on one of our own first.
    VEXASNCBuffer trial = found;
    takeDecodedEntry(trial);
    VEX_ASN_CHECK(entry.read(found));
    return true;
}
