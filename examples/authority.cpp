// Certificates and CRLs, built member by member. The ASN.1 classes answer with a status, which VEX_ASN_CHECK
// turns into an exception.

#include "authority.h"

namespace {

constexpr int hoursPerDay = 24;
// The version field counts from zero, so a v2 list carries the value 1.
constexpr long crlVersion2 = 1;

// Bits of KeyUsage (RFC 5280, 4.2.1.3).
enum KeyUsageBit { DIGITAL_SIGNATURE = 0, KEY_CERT_SIGN = 5, CRL_SIGN = 6 };

// RFC 4055 wants explicit NULL parameters with this algorithm. The identifier inside the signed
// part and the one beside the signature are both filled here, so they agree, as verifiers require.
void setSha256WithRsa(VEXASNAlgorithmID& identifier) {
    VEX_ASN_CHECK(identifier.algorithm.set_value(VEXASNOID::VALUE_SHA256WithRSASignature));
    vex::copyInto(identifier.parameters, VEXASNNull());
}

// A day is a plain 24 hours: 90 days become 2160 hours, and 0 leaves the current time.
void setDaysFromNow(VEXASNMerinTime& time, int days) {
    VEX_ASN_CHECK(time.set_now());
    VEX_ASN_CHECK(time.add_hours(days * hoursPerDay));
}

// Unpredictable, and behind a first octet that keeps the INTEGER positive and minimal.
void setRandomSerial(VEXASNInteger& serial) {
    // With the 16 random octets this makes 17, within the 20 that RFC 5280 allows for a serial
    // number.
    VEXBuffer octets("\x01", 1);
    octets += VEXKRYUtility::generateRandomData(16, nullptr);
    VEXASNUtility::setASNInteger(serial, octets);
}

enum Criticality { NON_CRITICAL, CRITICAL };

// Encodes `value` to DER and wraps the result in the extension's OCTET STRING, so `value` must be
// complete before the call. Each call appends an entry without looking for an earlier one, and a
// certificate may hold only one extension per identifier.
template <class Identifier>
void addExtension(VEXASNx509Extensions& extensions, const Identifier& identifier, Criticality criticality,
                  const VEXASNObject& value) {
    VEXASNx509Extension& extension = *extensions.add_child();
    VEX_ASN_CHECK(extension.extnID.set_value(identifier));
    VEX_ASN_CHECK(extension.critical.set_value(criticality == CRITICAL));
    VEXASNUtility::setASNOctetString(extension.extnValue, VEXASNUtility::getDEREncoding(value));
}

// Bit 0 is the leftmost bit of the BIT STRING, so {5, 6} gives the octet 0x06 and {0} gives 0x80.
void addKeyUsage(VEXASNTBSCertificate& tbs, std::initializer_list<KeyUsageBit> bits) {
    VEXASNXKeyUsage usage;
    for (const KeyUsageBit bit : bits)
        VEX_ASN_CHECK(usage.set_bit(bit, true));
    addExtension(tbs.extensions.inner, VEXASNOID::VALUE_KeyUsage, CRITICAL, usage);
}

// RFC 5280, 4.2.1.2, method (1).
VEXBuffer keyIdentifierOf(const VEXASNTBSCertificate& tbs) {
    // Only the key bits are hashed, without the algorithm identifier around them. The public key
    // must therefore already be in `tbs`; the result is 20 octets.
    return VEXKRYUtility::digestData_SHA1(
        VEXKRYUtility::convertBitString(tbs.subjectPublicKeyInfo.subjectPublicKey).get());
}

// Computes the issuer's identifier with the same function that made the root's
// SubjectKeyIdentifier, so the two values match and a verifier can link them.
void addAuthorityKeyIdentifier(VEXASNx509Extensions& extensions, const VEXASNx509Certificate& issuer) {
    VEXASNXAuthorityKeyID identifier;
    VEXASNUtility::setASNOctetString(identifier.keyIdentifier.inner, keyIdentifierOf(issuer.tbsCertificate));
    addExtension(extensions, VEXASNOID::VALUE_AuthorityKeyIdentifier, NON_CRITICAL, identifier);
}

// Needs the subject's public key in place, since the key identifier is derived from it. Without
// these usages, verifiers would refuse the certificates and CRLs that the key signs.
void markAsAuthority(VEXASNTBSCertificate& tbs) {
    VEXASNXBasicConstraints constraints;
    VEX_ASN_CHECK(constraints.cA.set_value(true));
    addExtension(tbs.extensions.inner, VEXASNOID::VALUE_BasicConstraints, CRITICAL, constraints);
    addKeyUsage(tbs, {KEY_CERT_SIGN, CRL_SIGN});

    VEXASNOctetString identifier;
    // This extension's value is itself an OCTET STRING, so two layers result: 04 16 around 04 14
    // and the 20 octets of the hash.
    VEXASNUtility::setASNOctetString(identifier, keyIdentifierOf(tbs));
    addExtension(tbs.extensions.inner, VEXASNOID::VALUE_SubjectKeyIdentifier, NON_CRITICAL, identifier);
}

}  // namespace

// The key pair exists before the body runs, through its member initializer. The name comes first
// because fillIssuerFields copies it as issuer; using it as subject too makes the root
// self-issued. Signing comes last, as it covers everything set before.
Authority::Authority(const char* name) {
    VEXASNUtility::setRFC2253CName(name_, name, /*bigEndian=*/false);

    VEXASNTBSCertificate& tbs = root_.tbsCertificate;
    fillIssuerFields(tbs, 3650);
    vex::copyInto(tbs.subject, name_);
    VEXKRYUtility::convertPublicKey(keys_.getPublicKey(), tbs.subjectPublicKeyInfo);
    markAsAuthority(tbs);
    sign(tbs, root_.signatureAlgorithm, root_.signatureValue);
}

// Takes only the subject and the key from the request; validity, serial number and extensions are
// decided here. No record of the certificate is kept, so revoke has to be handed it again.
std::unique_ptr<VEXASNx509Certificate> Authority::issue(const VEXASNCertificationRequest& request) const {
    // This shows that the requester holds the key. A real authority also finds out whose name that is.
    if (!VEXKRYUtility::isCertReqSigned(request))
        throw VEXException(VEX_HERE, VEXKRY_ERR_VERIFICATION_FAILED,
                           "The request is not signed with its key");

    auto certificate = std::make_unique<VEXASNx509Certificate>();
    VEXASNTBSCertificate& tbs = certificate->tbsCertificate;
    fillIssuerFields(tbs, 90);
    vex::copyInto(tbs.subject, request.certificationRequestInfo.subject);
    vex::copyInto(tbs.subjectPublicKeyInfo, request.certificationRequestInfo.subjectPKInfo);
    addKeyUsage(tbs, {DIGITAL_SIGNATURE});
    addAuthorityKeyIdentifier(tbs.extensions.inner, root_);
    sign(tbs, certificate->signatureAlgorithm, certificate->signatureValue);
    return certificate;
}

// Notes the serial number and the time, in memory only. Lists already handed out don't change; the
// entry appears from the next crl() on. A second call for the same certificate adds a second
// entry.
void Authority::revoke(const VEXASNx509Certificate& certificate) {
    VEXASNRevokedCertificate& entry = *revoked_.add_child();
    vex::copyInto(entry.userCertificate, certificate.tbsCertificate.serialNumber);
    VEX_ASN_CHECK(entry.revocationDate.set_now());
}

std::unique_ptr<VEXASNCertificateList> Authority::crl() {
    auto crl = std::make_unique<VEXASNCertificateList>();
    VEXASNTBSCertList& tbs = crl->tbsCertList;
    VEX_ASN_CHECK(tbs.version.set_value(crlVersion2));
    setSha256WithRsa(tbs.signature);
    vex::copyInto(tbs.issuer, name_);
    setDaysFromNow(tbs.thisUpdate, 0);
    setDaysFromNow(tbs.nextUpdate, 7);
    // RFC 5280 wants the field absent, not empty, when nothing is revoked.
    if (revoked_.get_child_count() > 0)
        vex::copyInto(tbs.revokedCertificates, revoked_);

    VEXASNInteger number;
    // Incremented before use: the first list is number 1, the next number 2. This is why crl() is
    // not const.
    VEX_ASN_CHECK(number.set_value(++crlNumber_));
    addExtension(tbs.crlExtensions.inner, VEXASNOID::VALUE_CRLNumber, NON_CRITICAL, number);
    addAuthorityKeyIdentifier(tbs.crlExtensions.inner, root_);
    sign(tbs, crl->signatureAlgorithm, crl->signatureValue);
    return crl;
}

// Shared by the root and the issued certificates. Requires name_ to be set.
void Authority::fillIssuerFields(VEXASNTBSCertificate& tbs, int validDays) const {
    VEX_ASN_CHECK(tbs.version.set_value(VEXASN_X509_V3));
    setRandomSerial(tbs.serialNumber);
    setSha256WithRsa(tbs.signature);
    vex::copyInto(tbs.issuer, name_);
    setDaysFromNow(tbs.validity.notBefore, 0);
    setDaysFromNow(tbs.validity.notAfter, validDays);
}

// Encodes `signedPart` as it stands, so a later change to it would invalidate the signature. The
// algorithm is filled first because signData is given it. Certificates and CRLs both pass through
// here.
void Authority::sign(const VEXASNObject& signedPart, VEXASNAlgorithmID& algorithm,
                     VEXASNBitString& signature) const {
    setSha256WithRsa(algorithm);
    VEXKRYUtility::signData(keys_.getPrivateKey(), algorithm, VEXASNUtility::getDEREncoding(signedPart).get(),
                            signature);
}
