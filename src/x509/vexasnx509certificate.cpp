#include <vex/x509/vexasnx509certificate.h>

#include <vex/asn1/vexasnheader.h>
#include <vex/x509/vexasnutility.h>

namespace {

bool isVersion(long number) {
    return number >= VEXASN_X509_V1 && number <= VEXASN_X509_V3;
}

}  // namespace

VEXASNVersion::VEXASNVersion(VEXASNSecurityType security) : VEXASNExplicit(security) {
    inner.set_default_value(VEXASN_X509_V1);
}

int VEXASNVersion::set_value(VEXASNx509VersionType version) {
    return isVersion(version) ? inner.set_value(version) : ASN_INVALID_VALUE;
}

int VEXASNVersion::get_value(VEXASNx509VersionType& version) const {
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
    const VEXASNCBuffer start = in;
    readEncoding.clear();
    if (const int status = VEXASNSequence::read(in))
        return status;
    return readEncoding.append(start.first(start.size() - in.size()));
}

VEXBuffer VEXASNTBSCertificate::getSignedEncoding() const {
    VEXBuffer der = VEXASNUtility::getDEREncoding(*this);
    if (readEncoding.empty() || readEncoding == der.get())
        return der;
    const bool unchanged =
        VEXASNUtility::getDEREncoding(*vex::decoded<VEXASNTBSCertificate>(readEncoding)) == der;
    return unchanged ? VEXBuffer(readEncoding) : der;
}

VEXASNx509Certificate::VEXASNx509Certificate(VEXASNSecurityType security) : VEXASNSequence(security) {
    register_children({&tbsCertificate, &signatureAlgorithm, &signatureValue});
}

VEXBuffer VEXASNx509Certificate::getSignedEncoding() const {
    VEXASNBuffer content;
    tbsCertificate.getSignedEncoding().write(content);
    VEX_ASN_CHECK(signatureAlgorithm.write(content));
    VEX_ASN_CHECK(signatureValue.write(content));
    VEXASNBuffer whole(content.security());
    VEXASNHeader{VEXASN_TAG_SEQUENCE, VEXASN_UNIVERSAL, true}.write_identifier(whole);
    VEXASNHeader::write_length(whole, content.size());
    whole.append(content);
    return whole;
}

VEXASNCertificatePair::VEXASNCertificatePair(VEXASNSecurityType security) : VEXASNSequence(security) {
    forward.set_optional(true);
    reverse.set_optional(true);
    register_children({&forward, &reverse});
}

VEXASNIssuerAndSerialNumber::VEXASNIssuerAndSerialNumber(VEXASNSecurityType security)
    : VEXASNSequence(security) {
    register_children({&issuer, &serialNumber});
}

VEX_ASN_DEFINE_IDENTITY(VEXASNIssuerAndSerialNumber)
