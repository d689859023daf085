/*
 * Compares object identifiers with libcrypto, which encodes the same dotted text or name
 * independently. `libcryptoDer` gives the reference encoding and `derOfArcs` the library's own for
 * an array of numbers, both as hex, so that they can be compared directly. Further tests cover
 * malformed content, arcs too large for a machine word, ordering and the use of arcs that an
 * object hands out. The table at the end puts the predefined constants through the same
 * comparison.
 */
#include "structures.h"

#include <openssl/objects.h>

#include <climits>

using namespace test;

namespace {

/// libcrypto's encoding of a dotted text or of a name that it knows.
std::string libcryptoDer(const std::string& name) {
    // The 0 admits names as well as dotted text. The argument has to be one that libcrypto can
    // resolve, since the result is used without a check.
    ASN1_OBJECT* object = OBJ_txt2obj(name.c_str(), 0);
    // The data belongs to the object and is the bare content, so it is turned into hex before the
    // object is freed, and the tag and length are added afterwards.
    const std::string content = hex(VEXASNCBuffer(OBJ_get0_data(object), OBJ_length(object)));
    ASN1_OBJECT_free(object);
    return element("06", content);
}

// The status of `set_value` is not looked at: unsuitable arcs show up as a failure text from
// `der`, which is what the tests compare.
std::string derOfArcs(const std::vector<unsigned long>& arcs) {
    VEXASNObjectID oid;
    oid.set_value(arcs.data(), static_cast<unsigned int>(arcs.size()));
    return der(oid);
}

TEST(ObjectID, AgreesWithLibcryptoOnArcsOfAnySize) {
    for (const std::string& dotted : {std::string("2.5.4.3"),
                                      {"0.39.0"},
                                      {"1.0.127.128"},
                                      {"2.100.3"},
                                      {"2.5.4.4294967299"},
                                      {"2.5.4.18446744073709551619"},
                                      {"2.18446744073709551615.1"},
                                      {"2.99999999999999999999999999.1"},
                                      {"2.25.329800735698586629295641978511506172918"},
                                      "1.2." + repeated("9081726354", 50)}) {
        VEXASNObjectID oid;
        EXPECT_EQ(reencoded(oid, libcryptoDer(dotted)), libcryptoDer(dotted));
        EXPECT_EQ(displayOf(oid), dotted);
        // Guards against the same wrapping in the comparison: only the first text may equal the
        // common name.
        EXPECT_EQ(oid.is_equal(VEXASNOID::VALUE_CommonName), dotted == "2.5.4.3") << dotted;
    }
}

TEST(ObjectID, ChecksItsContent) {
    // 8003 is the arc 3 with a needless leading group, and it is written back as it was read. 2a86
    // ends in an octet whose top bit promises another, so its last arc is unfinished.
    expectRecodings<VEXASNObjectID>({{"0604 55048003", "060455048003"},
                                     {"0601 2a", failure(ASN_OID_TOO_FEW_ARCS)},
                                     {"0601 55", failure(ASN_INVALID_ENCODING)},
                                     {"0602 2a86", failure(ASN_INVALID_ENCODING)},
                                     {"0600", failure(ASN_NO_MORE_DATA)}});
}

TEST(ObjectID, ChecksItsArcsWhenItIsWritten) {
    // The first two arcs are joined as 80 + ULONG_MAX, which no longer fits in an `unsigned long`,
    // so the encoder has to carry beyond it. The expected text assumes that the type has 64 bits.
    EXPECT_EQ(derOfArcs({2, ULONG_MAX, 4294967295}), libcryptoDer("2.18446744073709551615.4294967295"));
    EXPECT_EQ(derOfArcs({}), failure(ASN_OID_TOO_FEW_ARCS));
    EXPECT_EQ(derOfArcs({1, 2}), failure(ASN_OID_TOO_FEW_ARCS));
    // The limits keep the joined number unambiguous: 3.1 would be 121, the same as 2.41, and 1.40
    // would be 80, the same as 2.0.
    EXPECT_EQ(derOfArcs({3, 1, 1}), failure(ASN_OID_BAD_FIRST_ARC));
    EXPECT_EQ(derOfArcs({1, 40, 1}), failure(ASN_OID_BAD_SECOND_ARC));
}

TEST(ObjectID, HandsOutArcsThatFit) {
    VEXASNObjectID oid;
    unsigned long* arcs = nullptr;
    unsigned int count = 0;
    EXPECT_EQ(oid.get_value(arcs, count), ASN_VALUE_NOT_SET);
    // 8648 is 6 * 128 + 72 = 840. The buffer is gone after this statement, so the object needs its
    // own copy of the octets for the calls that follow.
    EXPECT_EQ(oid.set_value(unhex("2a8648").getValue(), 3), 0);
    ASSERT_EQ(oid.get_value(arcs, count), 0);
    oid.append_subident(113549);
    // Asked for again because the arcs handed out earlier date from before the new one was
    // appended.
    ASSERT_EQ(oid.get_value(arcs, count), 0);
    // Reads one place past the count: the arcs are followed by a zero that `count` leaves out.
    EXPECT_EQ(std::vector(arcs, arcs + count + 1), (std::vector<unsigned long>{1, 2, 840, 113549, 0}));
    // The arcs passed in are those that this same object handed out, so it must not discard them
    // before it has read them. Taking three of the four drops 113549.
    oid.set_value(arcs, 3);
    EXPECT_EQ(der(oid), "06032a8648");

    // The last arc is 2^64, one more than an `unsigned long` can hold. Decoding accepts it, and
    // only handing it out as a number fails.
    decode(oid, libcryptoDer("2.5.4.18446744073709551616"));
    EXPECT_EQ(oid.get_value(arcs, count), ASN_VALUE_OVERFLOW);
    // A single arc of 100001 groups of seven bits. Displaying it is refused, whereas the arc of
    // 500 digits in the first test is shown in full.
    decode(oid, element("06", "2a" + repeated("ff", 100000) + "7f"));
    EXPECT_EQ(displayOf(oid), failure(ASN_VALUE_OVERFLOW));
}

TEST(ObjectID, OrdersByCountAndThenByArc) {
    const std::vector<std::string> ascending = {
        "1.2.3", "1.2.127", "1.2.128", "1.2.18446744073709551616", "1.2.18446744073709551617",
        "2.1.1", "1.2.3.4"};
    // Both loops must take references into the one vector: the expected order is worked out from
    // the addresses of the texts, which ascend with their position. A copy would break that.
    for (const std::string& first : ascending)
        for (const std::string& second : ascending) {
            VEXASNObjectID a;
            VEXASNObjectID b;
            decode(a, libcryptoDer(first));
            decode(b, libcryptoDer(second));
            EXPECT_EQ(VEXASNObjectID::compare(a, b), (&first > &second) - (&first < &second))
                << first << ' ' << second;
        }
}

TEST(ObjectID, KnowsNoNames) {
    VEXASNObjectID oid;
    VEXASNBuffer name;
    oid.set_value(VEXASNOID::VALUE_CommonName);
    // Neither failure may leave a trace: the old value is still there to be displayed, and `name`
    // holds nothing but the dotted text at the end.
    EXPECT_EQ(oid.set_value("commonName"), ASN_CANT_CONVERT);
    EXPECT_EQ(oid.display_name_printable(name), ASN_CANT_CONVERT);
    EXPECT_EQ(oid.display_printable(name), 0);
    EXPECT_EQ(text(name), "2.5.4.3");
}

// Makes one row of the table. The two pointers select the vector's constructor from a range, which
// copies the whole array, so the constant has to be a real array and must not end in an extra
// zero: that would count as another arc.
#define KNOWN_AS(value, name) \
    { {std::begin(VEXASNOID::VALUE_##value), std::end(VEXASNOID::VALUE_##value)}, name }

// The second column uses libcrypto's spelling, short or long, which can differ from the constant:
// the one called DSA is "DSA-old" there, and DSA_NEW is "DSA". A new row needs a name that
// libcrypto knows.
TEST(WellKnownIdentifiers, AreThoseThatLibcryptoKnows) {
    const struct {
        std::vector<unsigned long> arcs;
        const char* name;
    } cases[] = {
        KNOWN_AS(AuthorityKeyIdentifier, "authorityKeyIdentifier"),
        KNOWN_AS(SubjectKeyIdentifier, "subjectKeyIdentifier"),
        KNOWN_AS(KeyUsage, "keyUsage"),
        KNOWN_AS(PrivateKeyUsagePeriod, "privateKeyUsagePeriod"),
        KNOWN_AS(SubjectAlternativeName, "subjectAltName"),
        KNOWN_AS(IssuerAlternativeName, "issuerAltName"),
        KNOWN_AS(BasicConstraints, "basicConstraints"),
        KNOWN_AS(CRLDistributionPoints, "crlDistributionPoints"),
        KNOWN_AS(ExtendedKeyUsage, "extendedKeyUsage"),
        KNOWN_AS(IssuingDistributionPoint, "issuingDistributionPoint"),
        KNOWN_AS(CertificatePolicies, "certificatePolicies"),
        KNOWN_AS(PolicyMappings, "policyMappings"),
        KNOWN_AS(NameConstraints, "nameConstraints"),
        KNOWN_AS(PolicyConstraints, "policyConstraints"),
        KNOWN_AS(AuthorityInfoAccess, "authorityInfoAccess"),
        KNOWN_AS(SubjectDirectoryAttributes, "subjectDirectoryAttributes"),
        KNOWN_AS(CRLNumber, "crlNumber"),
        KNOWN_AS(DeltaCRLIndicator, "deltaCRL"),
        KNOWN_AS(inhibitAnyPolicy, "inhibitAnyPolicy"),
        KNOWN_AS(CertificatePolicies_anyPolicy, "anyPolicy"),
        KNOWN_AS(PolicyQualifierId_CPSuri, "id-qt-cps"),
        KNOWN_AS(PolicyQualifierId_UserNotice, "id-qt-unotice"),
        KNOWN_AS(CommonName, "CN"),
        KNOWN_AS(CountryName, "C"),
        KNOWN_AS(LocalityName, "L"),
        KNOWN_AS(StateOrProvinceName, "ST"),
        KNOWN_AS(OrganizationName, "O"),
        KNOWN_AS(OrganizationUnitName, "OU"),
        KNOWN_AS(PostalCode, "postalCode"),
        KNOWN_AS(EmailAddress, "emailAddress"),
        KNOWN_AS(DomainComponent, "DC"),
        KNOWN_AS(RSA, "rsaEncryption"),
        KNOWN_AS(DSA, "DSA-old"),
        KNOWN_AS(DSA_NEW, "DSA"),
        KNOWN_AS(MD2WithRSASignature, "RSA-MD2"),
        KNOWN_AS(MD5WithRSASignature, "RSA-MD5"),
        KNOWN_AS(SHA1WithRSASignature, "RSA-SHA1"),
        KNOWN_AS(SHA256WithRSASignature, "RSA-SHA256"),
        KNOWN_AS(SHA384WithRSASignature, "RSA-SHA384"),
        KNOWN_AS(SHA512WithRSASignature, "RSA-SHA512"),
        KNOWN_AS(SHA224WithRSASignature, "RSA-SHA224"),
        KNOWN_AS(SHA1WithDSASignature, "DSA-SHA1"),
        KNOWN_AS(SHA1WithRSASignature_OIW, "RSA-SHA1-2"),
        KNOWN_AS(SHA1WithDSASignature_OIW, "DSA-SHA1-old"),
        KNOWN_AS(PBEWithMD2AndDESCBC, "PBE-MD2-DES"),
        KNOWN_AS(PBEWithMD5AndDESCBC, "PBE-MD5-DES"),
        KNOWN_AS(PBEWithSHA1AndDESCBC, "PBE-SHA1-DES"),
        KNOWN_AS(MD5DigestAlgorithm, "MD5"),
        KNOWN_AS(SHA1DigestAlgorithm, "SHA1"),
        KNOWN_AS(SHA256DigestAlgorithm, "SHA256"),
        KNOWN_AS(SHA384DigestAlgorithm, "SHA384"),
        KNOWN_AS(SHA512DigestAlgorithm, "SHA512"),
        KNOWN_AS(SHA224DigestAlgorithm, "SHA224"),
        KNOWN_AS(SSLStepUpApproval, "nsSGC"),
        KNOWN_AS(PKCS7SignedDataID, "pkcs7-signedData"),
        KNOWN_AS(PKCS7DataID, "pkcs7-data"),
        KNOWN_AS(PKCS7EncryptedDataID, "pkcs7-encryptedData"),
        KNOWN_AS(PKCS9friendlyName, "friendlyName"),
        KNOWN_AS(PKCS9localKeyID, "localKeyID"),
        KNOWN_AS(PKCS9x509Certificate, "x509Certificate"),
        KNOWN_AS(PKCS12KeyBag, "keyBag"),
        KNOWN_AS(PKCS12ShroudedKeyBag, "pkcs8ShroudedKeyBag"),
        KNOWN_AS(PKCS12CertBag, "certBag"),
        KNOWN_AS(PKCS12CrlBag, "crlBag"),
        KNOWN_AS(PKCS12SecretBag, "secretBag"),
        KNOWN_AS(PKCS12SafeContentsBag, "safeContentsBag"),
        KNOWN_AS(PKCS12pbeWithSHA1And128BitRC4, "PBE-SHA1-RC4-128"),
        KNOWN_AS(PKCS12pbeWithSHAAnd40BitRC4, "PBE-SHA1-RC4-40"),
        KNOWN_AS(PKCS12pbeWithSHAAnd3KeyTripleDESCBC, "PBE-SHA1-3DES"),
        KNOWN_AS(PKCS12pbeWithSHAAnd2KeyTripleDESCBC, "PBE-SHA1-2DES"),
        KNOWN_AS(PKCS12pbeWithSHAAnd128BitRC2CBC, "PBE-SHA1-RC2-128"),
        KNOWN_AS(PKCS12pbeWithSHAAnd40BitRC2CBC, "PBE-SHA1-RC2-40"),
        KNOWN_AS(PKIX_AD_OCSP, "OCSP"),
        KNOWN_AS(PKIX_AD_OCSP_basic, "basicOCSPResponse"),
        KNOWN_AS(PKIX_AD_OCSP_nonce, "Nonce"),
        KNOWN_AS(PKIX_AD_OCSP_crl, "CrlID"),
        KNOWN_AS(PKIX_AD_OCSP_response, "acceptableResponses"),
        KNOWN_AS(PKIX_AD_OCSP_nocheck, "noCheck"),
        KNOWN_AS(PKIX_AD_OCSP_archive_cutoff, "archiveCutoff"),
        KNOWN_AS(PKIX_AD_OCSP_service_locator, "serviceLocator"),
        KNOWN_AS(ExtendedKeyUsage_anyExtendedKeyUsage, "anyExtendedKeyUsage"),
        KNOWN_AS(ExtendedKeyUsage_serverAuth, "serverAuth"),
        KNOWN_AS(ExtendedKeyUsage_clientAuth, "clientAuth"),
        KNOWN_AS(ExtendedKeyUsage_codeSigning, "codeSigning"),
        KNOWN_AS(ExtendedKeyUsage_emailProtection, "emailProtection"),
        KNOWN_AS(ExtendedKeyUsage_timeStamping, "timeStamping"),
        KNOWN_AS(ExtendedKeyUsage_ocspSigning, "OCSPSigning"),
    };
    // Comparing encodings covers all the arcs at once, and the name in the message tells which row
    // differs.
    for (const auto& [arcs, name] : cases)
        EXPECT_EQ(derOfArcs(arcs), libcryptoDer(name)) << name;
}

}  // namespace
