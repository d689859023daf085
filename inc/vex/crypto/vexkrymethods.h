/*
 * Drives the provider interface from one table, whose user passes in the macro that turns a row
 * into code. VEXKRYAlgorithmFactory expands it into virtual declarations,
 * VEXKRYCompositeAlgorithmFactory into the matching overrides and AFMID_ enumerators, which keeps
 * the three in step. Row order becomes the order of the virtual functions, so a row that is moved,
 * or inserted in the middle, shifts others and breaks plug-ins built against the old order. The
 * numbers index handler arrays of AFMID_DECODE_BASE64 + 1 = 72 entries, so a number above 71 needs
 * that bound raised too.
 */
#pragma once

/// The operations of VEXKRYAlgorithmFactory, in the order that providers rely on. A row
///
///     X(19, DIGEST_SHA256, make_SHA256_DigestAlgorithm, Digest, NONE)
///
/// says that method 19, AFMID_DIGEST_SHA256, makes a VEXKRYDigestAlgorithm from VEX_KRY_PARAMETERS_NONE.
#define VEX_KRY_METHODS(X)                                                                                   \
    X(1, RANDOMDATAGEN_DEFAULT, make_Default_RandomDataGenAlgorithm, RandomDataGen, SEED)                    \
    X(2, PUBLICKEYGEN_RSA, make_RSA_PublicKeyGenAlgorithm, PublicKeyGen, BITS)                               \
    X(3, PUBLICKEYGEN_DSA, make_DSA_PublicKeyGenAlgorithm, PublicKeyGen, BITS)                               \
    X(4, SECRETKEYGEN_DES, make_DES_SecretKeyGenAlgorithm, SecretKeyGen, NONE)                               \
    X(5, SECRETKEYGEN_DES2KEY, make_DES2KEY_SecretKeyGenAlgorithm, SecretKeyGen, NONE)                       \
    X(6, SECRETKEYGEN_DES3KEY, make_DES3KEY_SecretKeyGenAlgorithm, SecretKeyGen, NONE)                       \
    X(7, SECRETKEYGEN_RC2, make_RC2_SecretKeyGenAlgorithm, SecretKeyGen, BITS)                               \
    X(8, SECRETKEYGEN_RC4, make_RC4_SecretKeyGenAlgorithm, SecretKeyGen, BITS)                               \
    X(9, SECRETKEYGEN_PBEDESWithMD2, make_PBEDESWithMD2_SecretKeyGenAlgorithm, SecretKeyGen, PBE)            \
    X(10, SECRETKEYGEN_PBEDESWithMD5, make_PBEDESWithMD5_SecretKeyGenAlgorithm, SecretKeyGen, PBE)           \
    X(11, SECRETKEYGEN_PBEDESWithSHA1, make_PBEDESWithSHA1_SecretKeyGenAlgorithm, SecretKeyGen, PBE)         \
    X(12, SECRETKEYGEN_PFXDES3KEYWithSHA1, make_PFXDES3KEYWithSHA1_SecretKeyGenAlgorithm, SecretKeyGen, PBE) \
    X(13, SECRETKEYGEN_PFXRC2WithSHA1, make_PFXRC2WithSHA1_SecretKeyGenAlgorithm, SecretKeyGen, BITS_PBE)    \
    X(14, SECRETKEYGEN_PFXRC4WithSHA1, make_PFXRC4WithSHA1_SecretKeyGenAlgorithm, SecretKeyGen, BITS_PBE)    \
    X(15, SECRETKEYGEN_AES, make_AES_SecretKeyGenAlgorithm, SecretKeyGen, BITS)                              \
    X(16, DIGEST_MD2, make_MD2_DigestAlgorithm, Digest, NONE)                                                \
    X(17, DIGEST_MD5, make_MD5_DigestAlgorithm, Digest, NONE)                                                \
    X(18, DIGEST_SHA1, make_SHA1_DigestAlgorithm, Digest, NONE)                                              \
    X(19, DIGEST_SHA256, make_SHA256_DigestAlgorithm, Digest, NONE)                                          \
    X(20, DIGEST_SHA384, make_SHA384_DigestAlgorithm, Digest, NONE)                                          \
    X(21, DIGEST_SHA512, make_SHA512_DigestAlgorithm, Digest, NONE)                                          \
    X(22, DIGEST_SHA224, make_SHA224_DigestAlgorithm, Digest, NONE)                                          \
    X(23, KEYEDDIGEST_MD2, make_MD2_KeyedDigestAlgorithm, Digest, SECRET)                                    \
    X(24, KEYEDDIGEST_MD5, make_MD5_KeyedDigestAlgorithm, Digest, SECRET)                                    \
    X(25, KEYEDDIGEST_SHA1, make_SHA1_KeyedDigestAlgorithm, Digest, SECRET)                                  \
    X(26, KEYEDDIGEST_SHA256, make_SHA256_KeyedDigestAlgorithm, Digest, SECRET)                              \
    X(27, KEYEDDIGEST_SHA384, make_SHA384_KeyedDigestAlgorithm, Digest, SECRET)                              \
    X(28, KEYEDDIGEST_SHA512, make_SHA512_KeyedDigestAlgorithm, Digest, SECRET)                              \
    X(29, KEYEDDIGEST_SHA224, make_SHA224_KeyedDigestAlgorithm, Digest, SECRET)                              \
    X(30, SIGNATURE_MD2WithRSA, make_MD2WithRSA_SignatureAlgorithm, Signature, KEY)                          \
    X(31, SIGNATURE_MD5WithRSA, make_MD5WithRSA_SignatureAlgorithm, Signature, KEY)                          \
    X(32, SIGNATURE_SHA1WithRSA, make_SHA1WithRSA_SignatureAlgorithm, Signature, KEY)                        \
    X(33, SIGNATURE_SHA1WithDSA, make_SHA1WithDSA_SignatureAlgorithm, Signature, KEY)                        \
    X(34, SIGNATURE_SHA256WithRSA, make_SHA256WithRSA_SignatureAlgorithm, Signature, KEY)                    \
    X(35, SIGNATURE_SHA256WithDSA, make_SHA256WithDSA_SignatureAlgorithm, Signature, KEY)                    \
    X(36, SIGNATURE_SHA384WithRSA, make_SHA384WithRSA_SignatureAlgorithm, Signature, KEY)                    \
    X(37, SIGNATURE_SHA384WithDSA, make_SHA384WithDSA_SignatureAlgorithm, Signature, KEY)                    \
    X(38, SIGNATURE_SHA512WithRSA, make_SHA512WithRSA_SignatureAlgorithm, Signature, KEY)                    \
    X(39, SIGNATURE_SHA512WithDSA, make_SHA512WithDSA_SignatureAlgorithm, Signature, KEY)                    \
    X(40, SIGNATURE_SHA224WithRSA, make_SHA224WithRSA_SignatureAlgorithm, Signature, KEY)                    \
    X(41, SIGNATURE_SHA224WithDSA, make_SHA224WithDSA_SignatureAlgorithm, Signature, KEY)                    \
    X(42, VERIFICATION_MD2WithRSA, make_MD2WithRSA_VerificationAlgorithm, Verification, KEY)                 \
    X(43, VERIFICATION_MD5WithRSA, make_MD5WithRSA_VerificationAlgorithm, Verification, KEY)                 \
    X(44, VERIFICATION_SHA1WithRSA, make_SHA1WithRSA_VerificationAlgorithm, Verification, KEY)               \
    X(45, VERIFICATION_SHA1WithDSA, make_SHA1WithDSA_VerificationAlgorithm, Verification, KEY)               \
    X(46, VERIFICATION_SHA256WithRSA, make_SHA256WithRSA_VerificationAlgorithm, Verification, KEY)           \
    X(47, VERIFICATION_SHA256WithDSA, make_SHA256WithDSA_VerificationAlgorithm, Verification, KEY)           \
    X(48, VERIFICATION_SHA384WithRSA, make_SHA384WithRSA_VerificationAlgorithm, Verification, KEY)           \
    X(49, VERIFICATION_SHA384WithDSA, make_SHA384WithDSA_VerificationAlgorithm, Verification, KEY)           \
    X(50, VERIFICATION_SHA512WithRSA, make_SHA512WithRSA_VerificationAlgorithm, Verification, KEY)           \
    X(51, VERIFICATION_SHA512WithDSA, make_SHA512WithDSA_VerificationAlgorithm, Verification, KEY)           \
    X(52, VERIFICATION_SHA224WithRSA, make_SHA224WithRSA_VerificationAlgorithm, Verification, KEY)           \
    X(53, VERIFICATION_SHA224WithDSA, make_SHA224WithDSA_VerificationAlgorithm, Verification, KEY)           \
    X(54, ENCRYPTION_RSAPKCS, make_RSAPKCS_EncryptionAlgorithm, Encryption, KEY)                             \
    X(55, ENCRYPTION_RSA, make_RSA_EncryptionAlgorithm, Encryption, KEY)                                     \
    X(56, ENCRYPTION_DESCBCIV8, make_DESCBCIV8_EncryptionAlgorithm, Encryption, CBC)                         \
    X(57, ENCRYPTION_DES2KEYEDECBCIV8, make_DES2KEYEDECBCIV8_EncryptionAlgorithm, Encryption, CBC)           \
    X(58, ENCRYPTION_DES3KEYEDECBCIV8, make_DES3KEYEDECBCIV8_EncryptionAlgorithm, Encryption, CBC)           \
    X(59, ENCRYPTION_RC2CBCIV8, make_RC2CBCIV8_EncryptionAlgorithm, Encryption, CBC)                         \
    X(60, ENCRYPTION_RC4, make_RC4_EncryptionAlgorithm, Encryption, KEY)                                     \
    X(61, ENCRYPTION_AESCBC, make_AESCBC_EncryptionAlgorithm, Encryption, CBC)                               \
    X(62, DECRYPTION_RSAPKCS, make_RSAPKCS_DecryptionAlgorithm, Decryption, KEY_EXTRA)                       \
    X(63, DECRYPTION_RSA, make_RSA_DecryptionAlgorithm, Decryption, KEY_EXTRA)                               \
    X(64, DECRYPTION_DESCBCIV8, make_DESCBCIV8_DecryptionAlgorithm, Decryption, CBC_EXTRA)                   \
    X(65, DECRYPTION_DES2KEYEDECBCIV8, make_DES2KEYEDECBCIV8_DecryptionAlgorithm, Decryption, CBC_EXTRA)     \
    X(66, DECRYPTION_DES3KEYEDECBCIV8, make_DES3KEYEDECBCIV8_DecryptionAlgorithm, Decryption, CBC_EXTRA)     \
    X(67, DECRYPTION_RC2CBCIV8, make_RC2CBCIV8_DecryptionAlgorithm, Decryption, CBC_EXTRA)                   \
    X(68, DECRYPTION_RC4, make_RC4_DecryptionAlgorithm, Decryption, KEY_EXTRA)                               \
    X(69, DECRYPTION_AESCBC, make_AESCBC_DecryptionAlgorithm, Decryption, CBC_EXTRA)                         \
    X(70, ENCODE_BASE64, make_BASE64_EncodeAlgorithm, Encode, NONE)                                          \
    X(71, DECODE_BASE64, make_BASE64_DecodeAlgorithm, Decode, NONE)

// The parameters of each shape of operation, and the arguments that pass them on.

#define VEX_KRY_PARAMETERS_NONE
#define VEX_KRY_ARGUMENTS_NONE

/// `seed` may be null.
#define VEX_KRY_PARAMETERS_SEED const VEXASNCBuffer* seed
// An ARGUMENTS macro yields bare parameter names, so it compiles only in a function whose
// parameters came from the PARAMETERS macro of the same shape. Here the pointer itself is passed
// on, and a null seed stays null.
#define VEX_KRY_ARGUMENTS_SEED seed

// For algorithms whose key size varies: RSA, DSA, RC2, RC4 and AES. The DES rows use NONE, because
// their key lengths are fixed. Row 2 becomes `make_RSA_PublicKeyGenAlgorithm(unsigned int bits)`.
// No range is imposed at this level.
#define VEX_KRY_PARAMETERS_BITS unsigned int bits
#define VEX_KRY_ARGUMENTS_BITS bits

// Three parameters from one shape name. The commas do no harm while the expansion lands directly
// between the parentheses of a declaration; handed on to another function-like macro, it would be
// split into three arguments. Row 12 follows PKCS #12 and expects the password already in its
// two-byte form: "ab" is passed as the six bytes 00 61 00 62 00 00.
#define VEX_KRY_PARAMETERS_PBE \
    const VEXASNCBuffer &password, const VEXASNCBuffer &salt, unsigned int iterations
// Keep this order equal to that of the parameters. Password and salt have the same type, so
// swapping them would still compile and would quietly derive a different key.
#define VEX_KRY_ARGUMENTS_PBE password, salt, iterations

// For the PKCS #12 rows 13 and 14, where RC2 and RC4 need a key size that the scheme alone does
// not fix. The nested macro is expanded on rescanning, which gives four parameters: bits,
// password, salt, iterations.
#define VEX_KRY_PARAMETERS_BITS_PBE unsigned int bits, VEX_KRY_PARAMETERS_PBE
// Built on the PBE list, so a change there reaches both shapes. The first and last arguments are
// both unsigned int, and the compiler would not notice if they were exchanged.
#define VEX_KRY_ARGUMENTS_BITS_PBE bits, VEX_KRY_ARGUMENTS_PBE

// Keyed digests take the raw bytes of the secret, not a VEXKRYKey, so a provider sees no type,
// algorithm or format to check. Their rows still have the kind Digest: methods 19 and 26 both
// return a VEXKRYDigestAlgorithm.
#define VEX_KRY_PARAMETERS_SECRET const VEXASNCBuffer& key
#define VEX_KRY_ARGUMENTS_SECRET key

// The key carries its own type, algorithm and format, from which a provider decides whether it can
// serve the call. RC4 encryption uses this shape as well, since a stream cipher has neither IV nor
// padding. This header includes nothing, so VEXKRYKey must be declared wherever the macro is
// expanded.
#define VEX_KRY_PARAMETERS_KEY const VEXKRYKey& key
// The same text as the SECRET arguments, but `key` is a VEXKRYKey here, so the two shapes are not
// interchangeable.
#define VEX_KRY_ARGUMENTS_KEY key

/// `pad` asks for the padding of PKCS #5 (RFC 8018, 6.1.1).
#define VEX_KRY_PARAMETERS_CBC const VEXKRYKey &key, const VEXASNCBuffer &iv, bool pad
// Decryption needs the same `pad` as encryption. With blocks of 8 bytes, padding turns 13 bytes
// into 16 by adding three bytes of value 3, and 16 bytes into 24 by adding a whole block; without
// it the data must already fill whole blocks.
#define VEX_KRY_ARGUMENTS_CBC key, iv, pad

/// `extra` is what the provider's `getParameters` gave on encryption, or null.
#define VEX_KRY_PARAMETERS_KEY_EXTRA VEX_KRY_PARAMETERS_KEY, const VEXASNCBuffer* extra
// `extra` is passed on as a pointer, so a provider can tell null from an empty buffer.
#define VEX_KRY_ARGUMENTS_KEY_EXTRA VEX_KRY_ARGUMENTS_KEY, extra

// Extends the list used for encryption, so that both directions take key, IV and padding alike.
// Row 69 thus takes key, iv, pad and extra, where its counterpart, row 61, takes the first three.
#define VEX_KRY_PARAMETERS_CBC_EXTRA VEX_KRY_PARAMETERS_CBC, const VEXASNCBuffer* extra
// A new shape needs both macros, named with exactly the word in the last column of its rows.
// Without the PARAMETERS one, the pasted name stays an unknown identifier and the factory
// declarations do not compile.
#define VEX_KRY_ARGUMENTS_CBC_EXTRA VEX_KRY_ARGUMENTS_CBC, extra
