#include <vex/x509/vexasncertificatelist.h>

#include <vex/asn1/vexasnheader.h>
#include <vex/asn1/vexasnstatus.h>

namespace {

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

/// The entries from the first with this serial number on; empty when there is none.
VEXASNCBuffer seekEntry(VEXASNCBuffer entries, const VEXASNCBuffer& serial) {
    while (!isExhausted(entries)) {
        VEXASNCBuffer start = entries;
        if (takeEntry(entries) == serial)
            return start;
    }
    return {};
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

VEX_ASN_DEFINE_IDENTITY(VEXASNTBSCertList)
VEX_ASN_DEFINE_IDENTITY(VEXASNTBSCertListEx)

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
