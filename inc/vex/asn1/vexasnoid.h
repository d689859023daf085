/*
 * Gives two ways to name a well-known identifier: a constant array of arcs, for setting or
 * comparing a VEXASNObjectID, and a number, for passing the choice around as an `int`. The two are
 * tied by name alone, TYPE_x to VALUE_x, and nothing here maps one to the other. The bound of an
 * array is part of its meaning, since the array overloads of `set_value` and `is_equal` take the
 * arc count from it.
 */
#pragma once

/// Well-known object identifiers as arrays of arcs: `oid.is_equal(VEXASNOID::VALUE_CommonName)`.
class VEXASNOID {
public:
    /// Names one of the arrays where an algorithm or a content type is passed as a number.
    enum Type : int {
        // The numbers are written out and run from 0 to 90 without a gap. Code that holds one as a
        // plain `int` depends on it, so an entry put in the middle must not shift the others; the
        // next free number is 91.
        TYPE_AuthorityKeyIdentifier = 0,
        TYPE_SubjectKeyIdentifier = 1,
        TYPE_KeyUsage = 2,
        TYPE_PrivateKeyUsagePeriod = 3,
        TYPE_SubjectAlternativeName = 4,
        TYPE_IssuerAlternativeName = 5,
        TYPE_BasicConstraints = 6,
        TYPE_CRLDistributionPoints = 7,
        TYPE_ExtendedKeyUsage = 8,
        TYPE_IssuingDistributionPoint = 9,
        TYPE_CertificatePolicies = 10,
        TYPE_PolicyMappings = 11,
        TYPE_NameConstraints = 12,
        TYPE_PolicyConstraints = 13,
        TYPE_AuthorityInfoAccess = 14,
        TYPE_SubjectDirectoryAttributes = 15,
        TYPE_CRLNumber = 16,
        TYPE_DeltaCRLIndicator = 17,
        TYPE_inhibitAnyPolicy = 18,
        // A policy, not an extension: it stands as a value inside the extension numbered 10.
        TYPE_CertificatePolicies_anyPolicy = 19,
        TYPE_CommonName = 20,
        TYPE_CountryName = 21,
        TYPE_LocalityName = 22,
        TYPE_StateOrProvinceName = 23,
        TYPE_OrganizationName = 24,
        TYPE_OrganizationUnitName = 25,
        TYPE_PostalCode = 26,
        TYPE_EmailAddress = 27,
        TYPE_DomainComponent = 28,
        TYPE_RSA = 29,
        TYPE_DSA = 30,
        // Numbered apart from TYPE_DSA because the two have arrays of their own. Code that accepts
        // DSA keys under either identifier has to test for both.
        TYPE_DSA_NEW = 31,
        TYPE_MD2WithRSASignature = 32,
        TYPE_MD5WithRSASignature = 33,
        TYPE_SHA1WithRSASignature = 34,
        TYPE_SHA256WithRSASignature = 35,
        TYPE_SHA384WithRSASignature = 36,
        TYPE_SHA512WithRSASignature = 37,
        // SHA-224 comes after SHA-512 here, and again among the digests (55 after 54), so the
        // order of the numbers says nothing about digest length or strength.
        TYPE_SHA224WithRSASignature = 38,
        TYPE_SHA1WithDSASignature = 39,
        // A second identifier for the combination numbered 34. The numbers differ, so a switch
        // that handles only 34 does not catch this one.
        TYPE_SHA1WithRSASignature_OIW = 40,
        TYPE_SHA1WithDSASignature_OIW = 41,
        TYPE_PBEWithMD2AndDESCBC = 42,
        TYPE_PBEWithMD5AndDESCBC = 43,
        TYPE_PBEWithSHA1AndDESCBC = 44,
        TYPE_PBEWithSHA1And40BitRC2 = 45,
        TYPE_PBEWithSHA1And128BitRC2 = 46,
        TYPE_PBEWithSHA1And40BitRC4 = 47,
        TYPE_PBEWithSHA1And128BitRC4 = 48,
        TYPE_PBEWithSHA1And3DESCBC_DEPRECATED = 49,
        TYPE_MD5DigestAlgorithm = 50,
        TYPE_SHA1DigestAlgorithm = 51,
        TYPE_SHA256DigestAlgorithm = 52,
        TYPE_SHA384DigestAlgorithm = 53,
        TYPE_SHA512DigestAlgorithm = 54,
        TYPE_SHA224DigestAlgorithm = 55,
        TYPE_SSLStepUpApproval = 56,
        TYPE_PKCS7SignedDataID = 57,
        TYPE_PKCS7DataID = 58,
        TYPE_PKCS7EncryptedDataID = 59,
        TYPE_PKCS9friendlyName = 60,
        TYPE_PKCS9localKeyID = 61,
        TYPE_PKCS9x509Certificate = 62,
        TYPE_PKCS12KeyBag = 63,
        TYPE_PKCS12ShroudedKeyBag = 64,
        TYPE_PKCS12CertBag = 65,
        TYPE_PKCS12CrlBag = 66,
        TYPE_PKCS12SecretBag = 67,
        TYPE_PKCS12SafeContentsBag = 68,
        TYPE_pkcs12OfflineTransportMode = 69,
        // The PKCS12pbe entries, 70 to 75, are distinct from 45 to 49 even where cipher and key
        // size agree: 128-bit RC4 is both 48 and 70.
        TYPE_PKCS12pbeWithSHA1And128BitRC4 = 70,
        TYPE_PKCS12pbeWithSHAAnd40BitRC4 = 71,
        TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC = 72,
        TYPE_PKCS12pbeWithSHAAnd2KeyTripleDESCBC = 73,
        TYPE_PKCS12pbeWithSHAAnd128BitRC2CBC = 74,
        TYPE_PKCS12pbeWithSHAAnd40BitRC2CBC = 75,
        TYPE_PKIX_AD_OCSP = 76,
        TYPE_PKIX_AD_OCSP_basic = 77,
        TYPE_PKIX_AD_OCSP_nonce = 78,
        TYPE_PKIX_AD_OCSP_crl = 79,
        TYPE_PKIX_AD_OCSP_response = 80,
        TYPE_PKIX_AD_OCSP_nocheck = 81,
        TYPE_PKIX_AD_OCSP_archive_cutoff = 82,
        TYPE_PKIX_AD_OCSP_service_locator = 83,
        TYPE_ExtendedKeyUsage_anyExtendedKeyUsage = 84,
        TYPE_ExtendedKeyUsage_serverAuth = 85,
        TYPE_ExtendedKeyUsage_clientAuth = 86,
        TYPE_ExtendedKeyUsage_codeSigning = 87,
        TYPE_ExtendedKeyUsage_emailProtection = 88,
        TYPE_ExtendedKeyUsage_timeStamping = 89,
        // The underlying type is fixed as `int`, so converting any `int` to Type is well defined,
        // even one above 90 that names no entry. A range check has to be made by the code that
        // converts.
        TYPE_ExtendedKeyUsage_ocspSigning = 90,
    };

    // Extensions and policies (RFC 5280)
    static const unsigned long VALUE_AuthorityKeyIdentifier[4];
    static const unsigned long VALUE_SubjectKeyIdentifier[4];
    static const unsigned long VALUE_KeyUsage[4];
    static const unsigned long VALUE_PrivateKeyUsagePeriod[4];
    static const unsigned long VALUE_SubjectAlternativeName[4];
    static const unsigned long VALUE_IssuerAlternativeName[4];
    static const unsigned long VALUE_BasicConstraints[4];
    static const unsigned long VALUE_CRLDistributionPoints[4];
    static const unsigned long VALUE_ExtendedKeyUsage[4];
    static const unsigned long VALUE_IssuingDistributionPoint[4];
    static const unsigned long VALUE_CertificatePolicies[4];
    static const unsigned long VALUE_PolicyMappings[4];
    static const unsigned long VALUE_NameConstraints[4];
    static const unsigned long VALUE_PolicyConstraints[4];
    // Nine arcs, where its neighbours have four, because this extension lies under the PKIX arc
    // (1.3.6.1.5.5.7.1.1) and not under 2.5.29.
    static const unsigned long VALUE_AuthorityInfoAccess[9];
    static const unsigned long VALUE_SubjectDirectoryAttributes[4];
    static const unsigned long VALUE_CRLNumber[4];
    static const unsigned long VALUE_DeltaCRLIndicator[4];
    static const unsigned long VALUE_inhibitAnyPolicy[4];
    // One arc longer than VALUE_CertificatePolicies, which it extends by a final 0. Here the 0 is
    // a real arc and has to be counted.
    static const unsigned long VALUE_CertificatePolicies_anyPolicy[5];
    // This array and the next have no number in Type, so from here on the position of an array no
    // longer equals its TYPE number: VALUE_CommonName is 20 but stands at 22, counted from 0.
    static const unsigned long VALUE_PolicyQualifierId_CPSuri[9];
    static const unsigned long VALUE_PolicyQualifierId_UserNotice[9];

    // Attributes of names
    static const unsigned long VALUE_CommonName[4];
    static const unsigned long VALUE_CountryName[4];
    static const unsigned long VALUE_LocalityName[4];
    static const unsigned long VALUE_StateOrProvinceName[4];
    static const unsigned long VALUE_OrganizationName[4];
    static const unsigned long VALUE_OrganizationUnitName[4];
    static const unsigned long VALUE_PostalCode[4];
    // Seven arcs, since it comes from PKCS #9 and not from the X.500 attributes under 2.5.4, which
    // take four.
    static const unsigned long VALUE_EmailAddress[7];
    static const unsigned long VALUE_DomainComponent[7];

    // Keys and signatures
    static const unsigned long VALUE_RSA[7];
    // Both DSA arrays have six arcs, so only the arc values tell them apart.
    static const unsigned long VALUE_DSA[6];
    static const unsigned long VALUE_DSA_NEW[6];
    static const unsigned long VALUE_MD2WithRSASignature[7];
    static const unsigned long VALUE_MD5WithRSASignature[7];
    static const unsigned long VALUE_SHA1WithRSASignature[7];
    // Arcs are not octets. 1.2.840.113549.1.1.11 has seven arcs but nine content octets: the first
    // two arcs share one, 840 takes two, 113549 takes three, and the last three take one each.
    static const unsigned long VALUE_SHA256WithRSASignature[7];
    static const unsigned long VALUE_SHA384WithRSASignature[7];
    static const unsigned long VALUE_SHA512WithRSASignature[7];
    static const unsigned long VALUE_SHA224WithRSASignature[7];
    static const unsigned long VALUE_SHA1WithDSASignature[6];
    static const unsigned long VALUE_SHA1WithRSASignature_OIW[6];
    static const unsigned long VALUE_SHA1WithDSASignature_OIW[6];

    // Password-based encryption of PKCS #5, and of the drafts of PKCS #12
    static const unsigned long VALUE_PBEWithMD2AndDESCBC[7];
    static const unsigned long VALUE_PBEWithMD5AndDESCBC[7];
    static const unsigned long VALUE_PBEWithSHA1AndDESCBC[7];
    // Nine arcs, against eight for the PKCS12pbe arrays below, so an identifier equal to one of
    // these can never equal one of those.
    static const unsigned long VALUE_PBEWithSHA1And40BitRC2[9];
    static const unsigned long VALUE_PBEWithSHA1And128BitRC2[9];
    static const unsigned long VALUE_PBEWithSHA1And40BitRC4[9];
    static const unsigned long VALUE_PBEWithSHA1And128BitRC4[9];
    static const unsigned long VALUE_PBEWithSHA1And3DESCBC_DEPRECATED[9];

    // Digests
    static const unsigned long VALUE_MD5DigestAlgorithm[6];
    static const unsigned long VALUE_SHA1DigestAlgorithm[6];
    // The SHA-2 digests have nine arcs (2.16.840.1.101.3.4.2.1 for SHA-256), while MD5 and SHA-1
    // have six.
    static const unsigned long VALUE_SHA256DigestAlgorithm[9];
    static const unsigned long VALUE_SHA384DigestAlgorithm[9];
    static const unsigned long VALUE_SHA512DigestAlgorithm[9];
    static const unsigned long VALUE_SHA224DigestAlgorithm[9];

    // Server-gated step-up
    static const unsigned long VALUE_SSLStepUpApproval[7];

    // PKCS #7 content types and PKCS #9 attributes
    static const unsigned long VALUE_PKCS7SignedDataID[7];
    static const unsigned long VALUE_PKCS7DataID[7];
    static const unsigned long VALUE_PKCS7EncryptedDataID[7];
    static const unsigned long VALUE_PKCS9friendlyName[7];
    static const unsigned long VALUE_PKCS9localKeyID[7];
    // Eight arcs, one more than the two attributes above, because it names a certificate type one
    // level below a PKCS #9 arc.
    static const unsigned long VALUE_PKCS9x509Certificate[8];

    // PKCS #12 (RFC 7292)
    static const unsigned long VALUE_PKCS12KeyBag[9];
    static const unsigned long VALUE_PKCS12ShroudedKeyBag[9];
    static const unsigned long VALUE_PKCS12CertBag[9];
    static const unsigned long VALUE_PKCS12CrlBag[9];
    static const unsigned long VALUE_PKCS12SecretBag[9];
    static const unsigned long VALUE_PKCS12SafeContentsBag[9];
    static const unsigned long VALUE_pkcs12OfflineTransportMode[8];
    static const unsigned long VALUE_PKCS12pbeWithSHA1And128BitRC4[8];
    static const unsigned long VALUE_PKCS12pbeWithSHAAnd40BitRC4[8];
    static const unsigned long VALUE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC[8];
    static const unsigned long VALUE_PKCS12pbeWithSHAAnd2KeyTripleDESCBC[8];
    static const unsigned long VALUE_PKCS12pbeWithSHAAnd128BitRC2CBC[8];
    static const unsigned long VALUE_PKCS12pbeWithSHAAnd40BitRC2CBC[8];

    // OCSP (RFC 6960)
    static const unsigned long VALUE_PKIX_AD_OCSP[9];
    // This and the following OCSP arrays add one arc to VALUE_PKIX_AD_OCSP. `is_equal` wants the
    // same count, so the nine-arc parent does not match them and cannot serve as a prefix test.
    static const unsigned long VALUE_PKIX_AD_OCSP_basic[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_nonce[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_crl[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_response[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_nocheck[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_archive_cutoff[10];
    static const unsigned long VALUE_PKIX_AD_OCSP_service_locator[10];

    // Key purposes (RFC 5280, 4.2.1.12)
    static const unsigned long VALUE_ExtendedKeyUsage_anyExtendedKeyUsage[5];
    // The purposes have nine arcs, while anyExtendedKeyUsage has five, being the extension's own
    // identifier with a final 0. Comparing with one purpose therefore does not accept "any"; that
    // takes a comparison of its own.
    static const unsigned long VALUE_ExtendedKeyUsage_serverAuth[9];
    static const unsigned long VALUE_ExtendedKeyUsage_clientAuth[9];
    static const unsigned long VALUE_ExtendedKeyUsage_codeSigning[9];
    static const unsigned long VALUE_ExtendedKeyUsage_emailProtection[9];
    static const unsigned long VALUE_ExtendedKeyUsage_timeStamping[9];
    static const unsigned long VALUE_ExtendedKeyUsage_ocspSigning[9];
};
