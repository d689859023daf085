// Signatures by algorithm identifier, and those of certificates and requests.

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/keys/vexasncertificationrequest.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnreadoctets.h>
#include <vex/x509/vexasnutility.h>
#include <vex/x509/vexasnx509certificate.h>

#include "crypto/arcs.h"

namespace {

using Utility = VEXKRYUtility;
using OID = VEXASNOID;

struct Scheme {
    vex::Arcs arcs;
    decltype(&Utility::signData_SHA1WithRSA) sign;
    decltype(&Utility::verifyData_SHA1WithRSA) verify;
};

// id-dsa-with-sha224 and id-dsa-with-sha256 (RFC 5758, 3.1).
constexpr unsigned long dsaWithSha224[] = {2, 16, 840, 1, 101, 3, 4, 3, 1};
constexpr unsigned long dsaWithSha256[] = {2, 16, 840, 1, 101, 3, 4, 3, 2};

#define OPERATIONS(name) Utility::signData_##name, Utility::verifyData_##name
constexpr Scheme schemes[] = {
    {OID::VALUE_MD2WithRSASignature, OPERATIONS(MD2WithRSA)},
    {OID::VALUE_MD5WithRSASignature, OPERATIONS(MD5WithRSA)},
    {OID::VALUE_SHA1WithRSASignature, OPERATIONS(SHA1WithRSA)},
    {OID::VALUE_SHA1WithRSASignature_OIW, OPERATIONS(SHA1WithRSA)},
    {OID::VALUE_SHA1WithDSASignature, OPERATIONS(SHA1WithDSA)},
    {OID::VALUE_SHA1WithDSASignature_OIW, OPERATIONS(SHA1WithDSA)},
    {dsaWithSha224, OPERATIONS(SHA224WithDSA)},
    {dsaWithSha256, OPERATIONS(SHA256WithDSA)},
    {OID::VALUE_SHA224WithRSASignature, OPERATIONS(SHA224WithRSA)},
    {OID::VALUE_SHA256WithRSASignature, OPERATIONS(SHA256WithRSA)},
    {OID::VALUE_SHA384WithRSASignature, OPERATIONS(SHA384WithRSA)},
    {OID::VALUE_SHA512WithRSASignature, OPERATIONS(SHA512WithRSA)},
};

const Scheme& schemeOf(const VEXASNAlgorithmID& identifier) {
    if (const Scheme* scheme = vex::rowFor(identifier.algorithm, schemes))
        return *scheme;
    throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_ALGORITHM);
}

void requireType(const VEXKRYKey& key, VEXKRYKey::Type type) {
    if (key.getType() != type)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_INVALID_KEY);
}

bool verifies(const VEXASNSubjectPublicKeyInfo& key, const VEXASNAlgorithmID& algorithm,
              const VEXASNCBuffer& data, const VEXASNBitString& signature,
              const VEXKRYAlgorithmFactory* factory) {
    try {
        return Utility::verifyData(key, algorithm, data, signature, factory);
    } catch (...) {
        return false;
    }
}

// Which extensions an issuer wrote with "critical FALSE", although DER leaves a DEFAULT out (X.690, 11.5).
enum ExplicitFlags { ALL_BUT_KEY_IDENTIFIERS, ALL_EXTENSIONS };

bool isKeyIdentifier(const VEXASNx509Extension& extension) {
    return extension.extnID.is_equal(OID::VALUE_AuthorityKeyIdentifier) ||
           extension.extnID.is_equal(OID::VALUE_SubjectKeyIdentifier);
}

// The copy is made from the DER of the values, since the octets as read may no longer hold them.
VEXBuffer withExplicitDefaults(const VEXBuffer& signedPart, ExplicitFlags flags) {
    const auto copy = vex::decoded<VEXASNTBSCertificate>(signedPart);
    copy->set_bug56mode(true);
    if (!copy->version.is_present())
        VEX_ASN_CHECK(copy->version.set_value(VEXASN_X509_V1));
    for (VEXASNx509Extension& extension : copy->extensions.inner)
        if (!extension.critical.is_present() && (flags == ALL_EXTENSIONS || !isKeyIdentifier(extension)))
            VEX_ASN_CHECK(extension.critical.set_value(false));
    return VEXASNUtility::getValuesDEREncoding(*copy);
}

// What the signed part writes, with the octets it was read from while they hold its values.
VEXBuffer signedPartAsSigned(const VEXASNObject& signedPart) {
    const VEXASNReadOctets::Writing asSigned(VEXASNReadOctets::AS_SIGNED);
    return VEXASNUtility::getDEREncoding(signedPart);
}

// The DER of the values of the signed part, or nothing for values that DER has no form for.
VEXASNBuffer valuesDER(const VEXASNObject& signedPart) {
    const VEXASNReadOctets::Writing values(VEXASNReadOctets::VALUES_ONLY);
    VEXASNBuffer der(signedPart.get_security());
    if (signedPart.write(der) != 0)
        der.clear();
    return der;
}

// What was signed names the algorithm too: the identifier outside the signed part must be the one inside it,
// parameters and all (RFC 5280, 4.1.1.2 and 5.1.1.2).
bool isSameAlgorithm(const VEXASNAlgorithmID& outer, const VEXASNAlgorithmID& inner) {
    return VEXASNUtility::getValuesDEREncoding(outer) == VEXASNUtility::getValuesDEREncoding(inner);
}

// A signature is a whole number of octets: one whose BIT STRING leaves bits unused is none. The count is
// read from what the string writes, since asking for its value would expose the certificate that holds it.
bool isWholeOctets(const VEXASNBitString& bits) {
    VEXASNBuffer content(bits.get_security());
    return bits.encode_value(content) == 0 && !content.empty() && *content.data() == 0;
}

}  // namespace

void VEXKRYUtility::signData(const VEXKRYKey& key, const VEXASNAlgorithmID& algorithm, const Bytes& data,
                             VEXASNBitString& signature, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "signData(vexkrykey)");
    requireType(key, VEXKRYKey::TYPE_PRIVATE);
    convertBitString(schemeOf(algorithm).sign(key, data, factory).get(), signature);
}

void VEXKRYUtility::signData(const VEXASNPrivateKeyInfo& key, const VEXASNAlgorithmID& algorithm,
                             const Bytes& data, VEXASNBitString& signature, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "signData(pki)");
    signData(convertPrivateKey(key), algorithm, data, signature, factory);
}

bool VEXKRYUtility::verifyData(const VEXKRYKey& key, const VEXASNAlgorithmID& algorithm, const Bytes& data,
                               const VEXASNBitString& signature, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "verifyData(vexkrykey)");
    requireType(key, VEXKRYKey::TYPE_PUBLIC);
    if (!isWholeOctets(signature))
        return false;
    const VEXBuffer octets = convertBitString(signature);
    return schemeOf(algorithm).verify(key, data, octets.get(), factory);
}

bool VEXKRYUtility::verifyData(const VEXASNSubjectPublicKeyInfo& key, const VEXASNAlgorithmID& algorithm,
                               const Bytes& data, const VEXASNBitString& signature, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "verifyData(spki)");
    return verifyData(convertPublicKey(key), algorithm, data, signature, factory);
}

bool VEXKRYUtility::isCertReqSigned(const VEXASNCertificationRequest& request, const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "isCertReqSigned");
    const VEXASNCertificationRequestInfo& info = request.certificationRequestInfo;
    const auto wasSigned = [&](const Bytes& encoding) {
        return verifies(info.subjectPKInfo, request.signatureAlgorithm, encoding, request.signature, factory);
    };
    const VEXBuffer written = signedPartAsSigned(info);
    if (wasSigned(written.get()))
        return true;
    const VEXBuffer der(valuesDER(info));
    return der.getLength() != 0 && der.get() != written.get() && wasSigned(der.get());
}

bool VEXKRYUtility::isSignedBy(const VEXASNx509Certificate& subject, const VEXASNx509Certificate& issuer,
                               const Factory* factory) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "isSignedBy");
    if (!isSameAlgorithm(subject.signatureAlgorithm, subject.tbsCertificate.signature))
        return false;
    const auto wasSigned = [&](const Bytes& encoding) {
        return verifies(issuer.tbsCertificate.subjectPublicKeyInfo, subject.signatureAlgorithm, encoding,
                        subject.signatureValue, factory);
    };
    // The signed part as it is written comes first: the octets as read, which are what an issuer signed,
    // while they hold the values. The DER is next. The last two stand in for a certificate that was built, or
    // changed, without the DEFAULTs that its issuer wrote out.
    const VEXBuffer written = signedPartAsSigned(subject.tbsCertificate);
    if (wasSigned(written.get()))
        return true;
    const VEXBuffer der(valuesDER(subject.tbsCertificate));
    if (der.getLength() == 0)
        return false;
    return (der.get() != written.get() && wasSigned(der.get())) ||
           wasSigned(withExplicitDefaults(der, ALL_BUT_KEY_IDENTIFIERS).get()) ||
           wasSigned(withExplicitDefaults(der, ALL_EXTENSIONS).get());
}

bool VEXKRYUtility::isSelfSigned(const VEXASNx509Certificate& certificate, const Factory* factory) {
    return isSignedBy(certificate, certificate, factory);
}
