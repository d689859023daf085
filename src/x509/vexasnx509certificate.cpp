/*
 * Reads and writes certificates so that the octets under the signature can be given back as they
 * were read. The certificate and its signed part each have a VEXASNReadOctets, which read fills,
 * which changes reach through invalidate_encoding, note_part and set_bug56mode, and which write
 * consults. The certificate keeps just the octets around the signed part, while tbsCertificate
 * keeps its own, so a whole can be put together only while both are held.
 */
#include <vex/x509/vexasnx509certificate.h>

#include <vex/asn1/vexasnstatus.h>

namespace {

bool isVersion(long number) {
    return number >= VEXASN_X509_V1 && number <= VEXASN_X509_V3;
}

}  // namespace

VEXASNVersion::VEXASNVersion(VEXASNSecurityType security) : VEXASNExplicit(security) {
    // With this default, a certificate without a version field counts as V1.
    inner.set_default_value(VEXASN_X509_V1);
}

int VEXASNVersion::set_value(VEXASNx509VersionType version) {
    return isVersion(version) ? inner.set_value(version) : ASN_INVALID_VALUE;
}

int VEXASNVersion::get_value(VEXASNx509VersionType& version) const {
    // Read as a long and checked before the cast, so that a number outside V1 to V3 gives an error
    // and leaves version unchanged.
    long number = 0;
    if (const int status = inner.get_value(number))
        return status;
    if (!isVersion(number))
        return ASN_INVALID_VALUE;
    version = static_cast<VEXASNx509VersionType>(number);
    return 0;
}

void VEXASNVersion::set_bug56mode(bool on) {
    // The tag decides whether the field is left out, and a composite would keep its own mode off.
    VEXASNObject::set_bug56mode(on);  // NOLINT(bugprone-parent-virtual-call)
    inner.set_bug56mode(on);
}

VEXASNValidity::VEXASNValidity(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&notBefore, &notAfter});
}

VEXASNTBSCertificate::VEXASNTBSCertificate(VEXASNSecurityType security) : VEXASNSequence(security) {
    issuerUniqueID.set_optional(true);
    subjectUniqueID.set_optional(true);
    extensions.set_optional(true);
    register_children({&version, &serialNumber, &signature, &issuer, &validity, &subject,
                       &subjectPublicKeyInfo, &issuerUniqueID, &subjectUniqueID, &extensions});
}

VEX_ASN_DEFINE_IDENTITY(VEXASNTBSCertificate)

int VEXASNTBSCertificate::read(VEXASNCBuffer& in) {
    // Cleared before the read, so that a failure does not leave the encoding of an earlier input
    // behind.
    readEncoding.clear();
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNSequence::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) {
        // Has to come before the append, so that the octets go straight into secure storage.
        if (get_security() == VEXASN_SECURE)
            readEncoding.makeSecure();
        readEncoding.append(element);
        readOctets_.keep(element, get_security());
    };
    return readOctets_.read(in, readMembers, keep);
}

int VEXASNTBSCertificate::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return VEXASNSequence::write(to); };
    const auto asRead = [this](VEXASNBuffer& to) { return writeAsRead(to); };
    // The signed part has no inner part with kept octets of its own, hence the null where the
    // certificate passes those of tbsCertificate.
    return readOctets_.write<VEXASNTBSCertificate>(out, *this, nullptr, members, asRead);
}

bool VEXASNTBSCertificate::writeAsRead(VEXASNBuffer& out) const {
    return readOctets_.writeAsRead(out, VEXASNReadOctets::noPart);
}

// Every change below the signed part reaches it here, as does every new read.
void VEXASNTBSCertificate::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNSequence::invalidate_encoding();
}

// A caller who sets the mode asks for the values to be written in it.
void VEXASNTBSCertificate::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNSequence::set_bug56mode(on);
}

// Hears that a member has handed out a writable pointer or has become secure. In the second case
// readEncoding must follow, because it is a separate copy of the same octets.
void VEXASNTBSCertificate::note_part(PartNotice notice) {
    readOctets_.note(notice);
    if (notice == PartNotice::SECURE)
        readEncoding.makeSecure();
    VEXASNSequence::note_part(notice);
}

VEXASNx509Certificate::VEXASNx509Certificate(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&tbsCertificate, &signatureAlgorithm, &signatureValue});
}

int VEXASNx509Certificate::read(VEXASNCBuffer& in) {
    const auto readMembers = [this](VEXASNCBuffer& from) { return VEXASNSequence::read(from); };
    const auto keep = [this](const VEXASNCBuffer& element) {
        // The members have been read by now, so the size of the signed part is known. Take an
        // element of 800 octets with a header of 4 and a signed part of 500: the first 4 and the
        // last 296 are kept here.
        readOctets_.keepAroundFirst(element, get_security(), tbsCertificate.readOctets_.size());
    };
    const int status = readOctets_.read(in, readMembers, keep);
    // The signed part may have been read before the rest failed, and nothing of failed input may stay.
    if (status != 0) {
        tbsCertificate.readEncoding.clear();
        tbsCertificate.readOctets_.release();
    }
    return status;
}

// A whole that needs a check is checked at once, so that the signed part is not decoded a second time.
int VEXASNx509Certificate::write(VEXASNBuffer& out) const {
    const auto members = [this](VEXASNBuffer& to) { return VEXASNSequence::write(to); };
    const auto asRead = [this](VEXASNBuffer& to) { return writeAsRead(to); };
    return readOctets_.write<VEXASNx509Certificate>(out, *this, &tbsCertificate.readOctets_, members, asRead);
}

bool VEXASNx509Certificate::writeAsRead(VEXASNBuffer& out) const {
    // Fills the gap that keepAroundFirst left, using the octets kept by the signed part. That part
    // answers with a bool, but a status is needed here, so a refusal becomes ASN_VALUE_NOT_SET and
    // not an encoding with a hole.
    const auto signedPartAsRead = [this](VEXASNBuffer& to) {
        return tbsCertificate.writeAsRead(to) ? 0 : ASN_VALUE_NOT_SET;
    };
    return readOctets_.writeAsRead(out, signedPartAsRead);
}

void VEXASNx509Certificate::invalidate_encoding() const {
    readOctets_.forget();
    VEXASNSequence::invalidate_encoding();
}

void VEXASNx509Certificate::set_bug56mode(bool on) {
    readOctets_.rewrite();
    VEXASNSequence::set_bug56mode(on);
}

void VEXASNx509Certificate::note_part(PartNotice notice) {
    readOctets_.note(notice);
    VEXASNSequence::note_part(notice);
}

VEXASNCertificatePair::VEXASNCertificatePair(VEXASNSecurityType security) : VEXASNSequence(security) {
    // Each direction may be missing on its own.
    forward.set_optional(true);
    reverse.set_optional(true);
    register_children({&forward, &reverse});
}

VEXASNIssuerAndSerialNumber::VEXASNIssuerAndSerialNumber(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&issuer, &serialNumber});
}

VEX_ASN_DEFINE_IDENTITY(VEXASNIssuerAndSerialNumber)
