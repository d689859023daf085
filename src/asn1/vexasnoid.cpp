/*
 * Defines the arcs of well-known object identifiers as plain numbers, not as encoded octets.
 * Nothing here runs: an encoder still has to merge the first two arcs into 40 * first + second and
 * to spell each later arc in groups of seven bits, high group first. No array holds its length or
 * a terminator, so whoever walks one must know its count. The groups follow the use of the
 * identifiers, from certificate extensions and name attributes through algorithms and PKCS
 * containers to OCSP and key purposes.
 */
#include <vex/asn1/vexasnoid.h>

// Most extensions share the prefix 2.5.29. This one encodes to 55 1D 23: 2 * 40 + 5 is 85 or 0x55,
// and 29 and 35 are below 128, so each takes one octet.
const unsigned long VEXASNOID::VALUE_AuthorityKeyIdentifier[] = {2, 5, 29, 35};
const unsigned long VEXASNOID::VALUE_SubjectKeyIdentifier[] = {2, 5, 29, 14};
const unsigned long VEXASNOID::VALUE_KeyUsage[] = {2, 5, 29, 15};
const unsigned long VEXASNOID::VALUE_PrivateKeyUsagePeriod[] = {2, 5, 29, 16};
const unsigned long VEXASNOID::VALUE_SubjectAlternativeName[] = {2, 5, 29, 17};
const unsigned long VEXASNOID::VALUE_IssuerAlternativeName[] = {2, 5, 29, 18};
const unsigned long VEXASNOID::VALUE_BasicConstraints[] = {2, 5, 29, 19};
const unsigned long VEXASNOID::VALUE_CRLDistributionPoints[] = {2, 5, 29, 31};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage[] = {2, 5, 29, 37};
const unsigned long VEXASNOID::VALUE_IssuingDistributionPoint[] = {2, 5, 29, 28};
const unsigned long VEXASNOID::VALUE_CertificatePolicies[] = {2, 5, 29, 32};
const unsigned long VEXASNOID::VALUE_PolicyMappings[] = {2, 5, 29, 33};
const unsigned long VEXASNOID::VALUE_NameConstraints[] = {2, 5, 29, 30};
const unsigned long VEXASNOID::VALUE_PolicyConstraints[] = {2, 5, 29, 36};
// An extension from the PKIX arc 1.3.6.1.5.5.7, so a test for the prefix 2.5.29 does not find
// every extension in this list.
const unsigned long VEXASNOID::VALUE_AuthorityInfoAccess[] = {1, 3, 6, 1, 5, 5, 7, 1, 1};
const unsigned long VEXASNOID::VALUE_SubjectDirectoryAttributes[] = {2, 5, 29, 9};
const unsigned long VEXASNOID::VALUE_CRLNumber[] = {2, 5, 29, 20};
const unsigned long VEXASNOID::VALUE_DeltaCRLIndicator[] = {2, 5, 29, 27};
const unsigned long VEXASNOID::VALUE_inhibitAnyPolicy[] = {2, 5, 29, 54};
// The closing 0 is an arc like the others and not a terminator. Without it this would be the
// CertificatePolicies extension itself.
const unsigned long VEXASNOID::VALUE_CertificatePolicies_anyPolicy[] = {2, 5, 29, 32, 0};
// This and the next one name kinds of qualifier inside a policy and are not extensions themselves.
const unsigned long VEXASNOID::VALUE_PolicyQualifierId_CPSuri[] = {1, 3, 6, 1, 5, 5, 7, 2, 1};
const unsigned long VEXASNOID::VALUE_PolicyQualifierId_UserNotice[] = {1, 3, 6, 1, 5, 5, 7, 2, 2};

// Name attributes under 2.5.4 differ only in their last arc. The e-mail address and the domain
// component further down have prefixes of their own.
const unsigned long VEXASNOID::VALUE_CommonName[] = {2, 5, 4, 3};
const unsigned long VEXASNOID::VALUE_CountryName[] = {2, 5, 4, 6};
const unsigned long VEXASNOID::VALUE_LocalityName[] = {2, 5, 4, 7};
const unsigned long VEXASNOID::VALUE_StateOrProvinceName[] = {2, 5, 4, 8};
const unsigned long VEXASNOID::VALUE_OrganizationName[] = {2, 5, 4, 10};
const unsigned long VEXASNOID::VALUE_OrganizationUnitName[] = {2, 5, 4, 11};
const unsigned long VEXASNOID::VALUE_PostalCode[] = {2, 5, 4, 17};
const unsigned long VEXASNOID::VALUE_EmailAddress[] = {1, 2, 840, 113549, 1, 9, 1};
// The arc 19200300 does not fit in 16 bits and takes four octets when encoded, 89 93 F2 2C.
const unsigned long VEXASNOID::VALUE_DomainComponent[] = {0, 9, 2342, 19200300, 100, 1, 25};

// Names the key algorithm alone. The RSA signature identifiers with the same prefix also fix a
// digest.
const unsigned long VEXASNOID::VALUE_RSA[] = {1, 2, 840, 113549, 1, 1, 1};
// DSA has two identifiers, this one and the next. Code that must recognise every DSA key has to
// compare with both.
const unsigned long VEXASNOID::VALUE_DSA[] = {1, 3, 14, 3, 2, 12};
const unsigned long VEXASNOID::VALUE_DSA_NEW[] = {1, 2, 840, 10040, 4, 1};
const unsigned long VEXASNOID::VALUE_MD2WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 2};
const unsigned long VEXASNOID::VALUE_MD5WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 4};
const unsigned long VEXASNOID::VALUE_SHA1WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 5};
// The last arc does not follow the digest size: SHA-256 is 11 and SHA-512 is 13, but SHA-224 is
// 14.
const unsigned long VEXASNOID::VALUE_SHA256WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 11};
const unsigned long VEXASNOID::VALUE_SHA384WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 12};
const unsigned long VEXASNOID::VALUE_SHA512WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 13};
const unsigned long VEXASNOID::VALUE_SHA224WithRSASignature[] = {1, 2, 840, 113549, 1, 1, 14};
const unsigned long VEXASNOID::VALUE_SHA1WithDSASignature[] = {1, 2, 840, 10040, 4, 3};
// A second identifier for the algorithm of VALUE_SHA1WithRSASignature. The arrays share only their
// first arc, so a match on one says nothing about the other.
const unsigned long VEXASNOID::VALUE_SHA1WithRSASignature_OIW[] = {1, 3, 14, 3, 2, 29};
const unsigned long VEXASNOID::VALUE_SHA1WithDSASignature_OIW[] = {1, 3, 14, 3, 2, 27};

const unsigned long VEXASNOID::VALUE_PBEWithMD2AndDESCBC[] = {1, 2, 840, 113549, 1, 5, 1};
const unsigned long VEXASNOID::VALUE_PBEWithMD5AndDESCBC[] = {1, 2, 840, 113549, 1, 5, 3};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1AndDESCBC[] = {1, 2, 840, 113549, 1, 5, 10};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1And40BitRC2[] = {1, 2, 840, 113549, 1, 12, 5, 1, 5};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1And128BitRC2[] = {1, 2, 840, 113549, 1, 12, 5, 1, 4};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1And40BitRC4[] = {1, 2, 840, 113549, 1, 12, 5, 1, 2};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1And128BitRC4[] = {1, 2, 840, 113549, 1, 12, 5, 1, 1};
const unsigned long VEXASNOID::VALUE_PBEWithSHA1And3DESCBC_DEPRECATED[] = {1, 2, 840, 113549, 1, 12, 5, 1, 3};

const unsigned long VEXASNOID::VALUE_MD5DigestAlgorithm[] = {1, 2, 840, 113549, 2, 5};
const unsigned long VEXASNOID::VALUE_SHA1DigestAlgorithm[] = {1, 3, 14, 3, 2, 26};
// The second arc may exceed 39 because the first is 2: 2 * 40 + 16 is 96, so these begin with
// 0x60.
const unsigned long VEXASNOID::VALUE_SHA256DigestAlgorithm[] = {2, 16, 840, 1, 101, 3, 4, 2, 1};
const unsigned long VEXASNOID::VALUE_SHA384DigestAlgorithm[] = {2, 16, 840, 1, 101, 3, 4, 2, 2};
const unsigned long VEXASNOID::VALUE_SHA512DigestAlgorithm[] = {2, 16, 840, 1, 101, 3, 4, 2, 3};
const unsigned long VEXASNOID::VALUE_SHA224DigestAlgorithm[] = {2, 16, 840, 1, 101, 3, 4, 2, 4};

const unsigned long VEXASNOID::VALUE_SSLStepUpApproval[] = {2, 16, 840, 1, 113730, 4, 1};

const unsigned long VEXASNOID::VALUE_PKCS7SignedDataID[] = {1, 2, 840, 113549, 1, 7, 2};
const unsigned long VEXASNOID::VALUE_PKCS7DataID[] = {1, 2, 840, 113549, 1, 7, 1};
const unsigned long VEXASNOID::VALUE_PKCS7EncryptedDataID[] = {1, 2, 840, 113549, 1, 7, 6};
const unsigned long VEXASNOID::VALUE_PKCS9friendlyName[] = {1, 2, 840, 113549, 1, 9, 20};
const unsigned long VEXASNOID::VALUE_PKCS9localKeyID[] = {1, 2, 840, 113549, 1, 9, 21};
const unsigned long VEXASNOID::VALUE_PKCS9x509Certificate[] = {1, 2, 840, 113549, 1, 9, 22, 1};

// The six bag types are told apart by the last arc alone, 1 to 6.
const unsigned long VEXASNOID::VALUE_PKCS12KeyBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 1};
const unsigned long VEXASNOID::VALUE_PKCS12ShroudedKeyBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 2};
const unsigned long VEXASNOID::VALUE_PKCS12CertBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 3};
const unsigned long VEXASNOID::VALUE_PKCS12CrlBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 4};
const unsigned long VEXASNOID::VALUE_PKCS12SecretBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 5};
const unsigned long VEXASNOID::VALUE_PKCS12SafeContentsBag[] = {1, 2, 840, 113549, 1, 12, 10, 1, 6};
// Has the same arcs as VALUE_PKCS12pbeWithSHA1And128BitRC4 below, so a lookup by value cannot tell
// the two apart.
const unsigned long VEXASNOID::VALUE_pkcs12OfflineTransportMode[] = {1, 2, 840, 113549, 1, 12, 1, 1};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHA1And128BitRC4[] = {1, 2, 840, 113549, 1, 12, 1, 1};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHAAnd40BitRC4[] = {1, 2, 840, 113549, 1, 12, 1, 2};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC[] = {1, 2, 840, 113549, 1, 12, 1, 3};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHAAnd2KeyTripleDESCBC[] = {1, 2, 840, 113549, 1, 12, 1, 4};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHAAnd128BitRC2CBC[] = {1, 2, 840, 113549, 1, 12, 1, 5};
const unsigned long VEXASNOID::VALUE_PKCS12pbeWithSHAAnd40BitRC2CBC[] = {1, 2, 840, 113549, 1, 12, 1, 6};

const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP[] = {1, 3, 6, 1, 5, 5, 7, 48, 1};
// From here on the OCSP identifiers extend the one above by an arc, so a comparison that stops at
// the shorter length would confuse them with it.
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_basic[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 1};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_nonce[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 2};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_crl[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 3};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_response[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 4};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_nocheck[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 5};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_archive_cutoff[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 6};
const unsigned long VEXASNOID::VALUE_PKIX_AD_OCSP_service_locator[] = {1, 3, 6, 1, 5, 5, 7, 48, 1, 7};

const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_anyExtendedKeyUsage[] = {2, 5, 29, 37, 0};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_serverAuth[] = {1, 3, 6, 1, 5, 5, 7, 3, 1};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_clientAuth[] = {1, 3, 6, 1, 5, 5, 7, 3, 2};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_codeSigning[] = {1, 3, 6, 1, 5, 5, 7, 3, 3};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_emailProtection[] = {1, 3, 6, 1, 5, 5, 7, 3, 4};
// The last arc jumps from 4 to 8 here, so it cannot be derived from the position in the list.
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_timeStamping[] = {1, 3, 6, 1, 5, 5, 7, 3, 8};
const unsigned long VEXASNOID::VALUE_ExtendedKeyUsage_ocspSigning[] = {1, 3, 6, 1, 5, 5, 7, 3, 9};
