#pragma once

#include <vex/asn1/vexasnoid.h>
#include <vex/crypto/vexkryalgorithmfactory.h>
#include <vex/crypto/vexkrykey.h>
#include <vex/runtime/vexbuffer.h>

class VEXASNAlgorithmID;
class VEXASNBitString;
class VEXASNCertificationRequest;
class VEXASNEncryptedPrivateKeyInfo;
class VEXASNInteger;
class VEXASNPrivateKeyInfo;
class VEXASNSubjectPublicKeyInfo;
class VEXASNx509Certificate;

/// Cryptography in one call each.
///
/// An operation asks `factory` for an algorithm, uses it once and deletes it. When the factory has none, or
/// none for this key, it throws VEXKRYException VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED; what the provider throws
/// passes. A null factory means the default provider, and for SHA-2 the software chain of a
/// VEXKRYCompositeAlgorithmFactory: the default provider, then the built-in SHA-2 one for what it lacks. Both
/// are shared, so a null factory costs about what a factory that the caller holds does. Any number of threads
/// may call with a null factory at once.
class VEXKRYUtility {
public:
    // Short names for the two types that nearly every operation takes.
    using Bytes = VEXASNCBuffer;
    using Factory = VEXKRYAlgorithmFactory;

    /// See VEXKRYCompositeAlgorithmFactory::getDefaultImpl.
    static const Factory& getDefaultAlgorithmFactory();
    static bool isAESSupported(const Factory* factory = nullptr);

    // Digests

    static VEXBuffer digestData_MD2(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_MD5(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA1(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA224(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA256(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA384(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA512(const Bytes& data, const Factory* factory = nullptr);

    // Keyed digests (HMAC)

    static VEXBuffer digestData_MD2(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_MD5(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA1(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA224(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA256(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA384(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer digestData_SHA512(const Bytes& key, const Bytes& data, const Factory* factory = nullptr);

    // Signatures

    static VEXBuffer signData_MD2WithRSA(const VEXKRYKey& key, const Bytes& data,
                                         const Factory* factory = nullptr);
    static VEXBuffer signData_MD5WithRSA(const VEXKRYKey& key, const Bytes& data,
                                         const Factory* factory = nullptr);
    static VEXBuffer signData_SHA1WithRSA(const VEXKRYKey& key, const Bytes& data,
                                          const Factory* factory = nullptr);
    static VEXBuffer signData_SHA224WithRSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA256WithRSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA384WithRSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA512WithRSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA1WithDSA(const VEXKRYKey& key, const Bytes& data,
                                          const Factory* factory = nullptr);
    static VEXBuffer signData_SHA224WithDSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA256WithDSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA384WithDSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);
    static VEXBuffer signData_SHA512WithDSA(const VEXKRYKey& key, const Bytes& data,
                                            const Factory* factory = nullptr);

    // Verification. A signature that does not match gives false.

    static bool verifyData_MD2WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                      const Factory* factory = nullptr);
    static bool verifyData_MD5WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                      const Factory* factory = nullptr);
    static bool verifyData_SHA1WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                       const Factory* factory = nullptr);
    static bool verifyData_SHA224WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA256WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA384WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA512WithRSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA1WithDSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                       const Factory* factory = nullptr);
    static bool verifyData_SHA224WithDSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA256WithDSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA384WithDSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);
    static bool verifyData_SHA512WithDSA(const VEXKRYKey& key, const Bytes& data, const Bytes& signature,
                                         const Factory* factory = nullptr);

    // Signatures by algorithm identifier: RSA with MD2, MD5, SHA-1 or SHA-2, and DSA with SHA-1, SHA-224 or
    // SHA-256. Any other throws VEXKRY_ERR_INVALID_ALGORITHM, and a key of the wrong type
    // VEXKRY_ERR_INVALID_KEY. A signature whose BIT STRING leaves bits unused does not verify.

    static void signData(const VEXKRYKey& key, const VEXASNAlgorithmID& algorithm, const Bytes& data,
                         VEXASNBitString& signature, const Factory* factory = nullptr);
    static void signData(const VEXASNPrivateKeyInfo& key, const VEXASNAlgorithmID& algorithm,
                         const Bytes& data, VEXASNBitString& signature, const Factory* factory = nullptr);
    static bool verifyData(const VEXKRYKey& key, const VEXASNAlgorithmID& algorithm, const Bytes& data,
                           const VEXASNBitString& signature, const Factory* factory = nullptr);
    static bool verifyData(const VEXASNSubjectPublicKeyInfo& key, const VEXASNAlgorithmID& algorithm,
                           const Bytes& data, const VEXASNBitString& signature,
                           const Factory* factory = nullptr);

    // Signature checks, which look at nothing but the signature. One that cannot be verified, for whatever
    // reason, gives false; only a structure that cannot be encoded throws.

    /// Checks the signature over the octets the request's info was read from while they hold its values, and
    /// otherwise over their DER. So a request whose requester signed the DER of its info passes also when it
    /// arrived in BER, and is still written back in that BER.
    static bool isCertReqSigned(const VEXASNCertificationRequest& request, const Factory* factory = nullptr);
    /// False when the certificate's signatureAlgorithm and its signed part's signature differ, by OID or by
    /// parameters, as DER (RFC 5280, 4.1.1.2). Otherwise accepts a signature over any encoding in which
    /// issuers are known to have signed the values that the subject holds: the octets its signed part was
    /// read from, as the part keeps them itself, while they still decode to those values whatever was done to
    /// it since, also where those values have no DER; their DER; and the DER with DEFAULTs written out. A
    /// certificate that was re-encoded after its issuer signed its DER therefore passes, since its values are
    /// the signed ones, and it is still written back as it was read, since a store keeps what it is given.
    static bool isSignedBy(const VEXASNx509Certificate& subject, const VEXASNx509Certificate& issuer,
                           const Factory* factory = nullptr);
    static bool isSelfSigned(const VEXASNx509Certificate& certificate, const Factory* factory = nullptr);

    // Random data and keys. `seed` and `ivOut` may be null.

    static VEXBuffer generateRandomData(unsigned int length, const Bytes* seed,
                                        const Factory* factory = nullptr);
    static VEXKRYKeyPair generateKeyPair_RSA(unsigned int bits, const Factory* factory = nullptr);
    static VEXKRYKeyPair generateKeyPair_DSA(unsigned int bits, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_DES(VEXBuffer* ivOut, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_DES2KEY(VEXBuffer* ivOut, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_DES3KEY(VEXBuffer* ivOut, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_RC2(unsigned int bits, VEXBuffer* ivOut, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_AES(unsigned int bits, VEXBuffer* ivOut, const Factory* factory = nullptr);
    static VEXKRYKey generateKey_RC4(unsigned int bits, const Factory* factory = nullptr);

    /// Fills `out` with seed material without any provider: the jitter of the processor clock, mixed with
    /// random bytes of the operating system. Throws VEXKRY_ERR_RANDOMDATAGEN_FAILED when those are refused.
    static void generate_random_seed(unsigned char* out, unsigned int length);
    /// A sensitive copy in which every byte has odd parity (FIPS 46-3).
    static VEXBuffer DesParityCorrect(const VEXBuffer& key);

    // Keys from passwords: PBE by PKCS #5 (RFC 8018, 5.1), PFX by PKCS #12 (RFC 7292, appendix B). The
    // password is used as given; PKCS #12 expects the result of `getVirtualPassword`.

    static VEXKRYKey generateKey_PBEDESWithMD2(const Bytes& password, const Bytes& salt,
                                               unsigned int iterations, VEXBuffer* ivOut,
                                               const Factory* factory = nullptr);
    static VEXKRYKey generateKey_PBEDESWithMD5(const Bytes& password, const Bytes& salt,
                                               unsigned int iterations, VEXBuffer* ivOut,
                                               const Factory* factory = nullptr);
    static VEXKRYKey generateKey_PBEDESWithSHA1(const Bytes& password, const Bytes& salt,
                                                unsigned int iterations, VEXBuffer* ivOut,
                                                const Factory* factory = nullptr);
    static VEXKRYKey generateKey_PFXDES3KEYWithSHA1(const Bytes& password, const Bytes& salt,
                                                    unsigned int iterations, VEXBuffer* ivOut,
                                                    const Factory* factory = nullptr);
    static VEXKRYKey generateKey_PFXRC2WithSHA1(unsigned int bits, const Bytes& password, const Bytes& salt,
                                                unsigned int iterations, VEXBuffer* ivOut,
                                                const Factory* factory = nullptr);
    static VEXKRYKey generateKey_PFXRC4WithSHA1(unsigned int bits, const Bytes& password, const Bytes& salt,
                                                unsigned int iterations, const Factory* factory = nullptr);
    /// The PKCS #12 derivation itself, over SHA-1 or MD5, for providers and for the MAC of a file. `purpose`
    /// is its ID byte. The result is sensitive.
    static VEXBuffer derivePFXBytes(VEXKRYDigestAlgorithm& hash, unsigned char purpose, const Bytes& password,
                                    const Bytes& salt, unsigned int iterations, unsigned int length);

    /// The characters without their NUL, as a sensitive buffer. Null is the empty password.
    static VEXBuffer getPasswordAsBuffer(const char* password);
    /// The sensitive PKCS #12 form: a zero byte before each byte, whatever the character set, and two at the
    /// end.
    static VEXBuffer getVirtualPassword(const char* password);
    static VEXBuffer getVirtualPassword(const VEXBuffer& password);

    // Encryption. `pad` asks for the padding of PKCS #5. `paramsOut` may be null, and is left alone by a
    // provider that has no parameters to hand out.

    static VEXBuffer encryptData_RSAPKCS(const VEXKRYKey& key, const Bytes& data, VEXBuffer* paramsOut,
                                         const Factory* factory = nullptr);
    static VEXBuffer encryptData_RSA(const VEXKRYKey& key, const Bytes& data, VEXBuffer* paramsOut,
                                     const Factory* factory = nullptr);
    static VEXBuffer encryptData_RC4(const VEXKRYKey& key, const Bytes& data, VEXBuffer* paramsOut,
                                     const Factory* factory = nullptr);
    static VEXBuffer encryptData_DESCBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                           VEXBuffer* paramsOut, const Factory* factory = nullptr);
    static VEXBuffer encryptData_DES2KEYEDECBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad,
                                                  const Bytes& data, VEXBuffer* paramsOut,
                                                  const Factory* factory = nullptr);
    static VEXBuffer encryptData_DES3KEYEDECBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad,
                                                  const Bytes& data, VEXBuffer* paramsOut,
                                                  const Factory* factory = nullptr);
    static VEXBuffer encryptData_RC2CBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                           VEXBuffer* paramsOut, const Factory* factory = nullptr);
    static VEXBuffer encryptData_AESCBC(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                        VEXBuffer* paramsOut, const Factory* factory = nullptr);

    // Decryption. `params` is what encryption handed out, or null.

    static VEXBuffer decryptData_RSAPKCS(const VEXKRYKey& key, const Bytes& data, const Bytes* params,
                                         const Factory* factory = nullptr);
    static VEXBuffer decryptData_RSA(const VEXKRYKey& key, const Bytes& data, const Bytes* params,
                                     const Factory* factory = nullptr);
    static VEXBuffer decryptData_RC4(const VEXKRYKey& key, const Bytes& data, const Bytes* params,
                                     const Factory* factory = nullptr);
    static VEXBuffer decryptData_DESCBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                           const Bytes* params, const Factory* factory = nullptr);
    static VEXBuffer decryptData_DES2KEYEDECBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad,
                                                  const Bytes& data, const Bytes* params,
                                                  const Factory* factory = nullptr);
    static VEXBuffer decryptData_DES3KEYEDECBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad,
                                                  const Bytes& data, const Bytes* params,
                                                  const Factory* factory = nullptr);
    static VEXBuffer decryptData_RC2CBCIV8(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                           const Bytes* params, const Factory* factory = nullptr);
    static VEXBuffer decryptData_AESCBC(const VEXKRYKey& key, const Bytes& iv, bool pad, const Bytes& data,
                                        const Bytes* params, const Factory* factory = nullptr);

    // Base64

    static VEXBuffer encodeData_BASE64(const Bytes& data, const Factory* factory = nullptr);
    static VEXBuffer decodeData_BASE64(const Bytes& data, const Factory* factory = nullptr);

    // Private keys under a password (PKCS #8). The schemes are the VEXASNOID types TYPE_PBEWith...,
    // TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC and TYPE_PKCS12pbeWithSHAAnd40BitRC2CBC; any other throws
    // VEXKRY_ERR_INVALID_ALGORITHM. After a failure `out` is of no use.

    /// More would let a hostile file keep a thread busy for hours.
    static constexpr long maxIterations = 10'000'000;

    /// Encrypts with a new salt of 8 bytes and 5 iterations.
    static void getEncryptedPrivateKeyInfo(VEXASNOID::Type type, const VEXASNPrivateKeyInfo& key,
                                           const Bytes& password, VEXASNEncryptedPrivateKeyInfo& out,
                                           const Factory* factory = nullptr);
    /// Decrypts into `out`, which should be built with VEXASN_SECURE. A wrong password shows as the
    /// provider's exception or as a VEXASNException. An iteration count below 0 or above `maxIterations`
    /// throws VEXASNException ASN_INVALID_VALUE.
    static void getPrivateKeyInfo(const VEXASNEncryptedPrivateKeyInfo& in, const Bytes& password,
                                  VEXASNPrivateKeyInfo& out, const Factory* factory = nullptr);

    /// What those two use in place of an empty password. Its initial value is no secret. Keys that were
    /// encrypted under one value need it again, and it must not change while another thread uses it.
    static VEXBuffer getDefaultPassword();
    static void setDefaultPassword(const Bytes& password);

    // Between keys and their ASN.1 structures. A key that is neither RSA nor DSA, or is of the wrong type or
    // format, throws VEXKRYException VEX_ERR_INVALID_ARGUMENT.

    static VEXKRYKey convertPublicKey(const VEXASNSubjectPublicKeyInfo& asnKey);
    static void convertPublicKey(const VEXKRYKey& key, VEXASNSubjectPublicKeyInfo& asnKey);
    static VEXKRYKey convertPrivateKey(const VEXASNPrivateKeyInfo& asnKey);
    /// Makes `asnKey` secure before it holds the key, so that its octets are wiped when they are freed.
    static void convertPrivateKey(const VEXKRYKey& key, VEXASNPrivateKeyInfo& asnKey);
    /// The bytes that hold the bits, and the reverse.
    static VEXBuffer convertBitString(const VEXASNBitString& bits);
    static void convertBitString(const Bytes& bytes, VEXASNBitString& bits);

    // Key sizes. That of a number is rounded up to a multiple of four bits. A malformed key throws
    // VEXASNException.

    /// Throws VEXKRY_ERR_INVALID_KEY for an unknown format or algorithm.
    static unsigned int getKeySizeInBits(const VEXKRYKey& key);
    static unsigned int getModulusBits_RSA(const VEXASNSubjectPublicKeyInfo& key);
    static unsigned int getModulusBits_RSA(const VEXASNPrivateKeyInfo& key);
    static unsigned int getModulusBits_RSA(const VEXASNInteger& modulus);
    /// The size of the prime p.
    static unsigned int getPrimeBits_DSA(const VEXASNSubjectPublicKeyInfo& key);
    static unsigned int getPrimeBits_DSA(const VEXASNPrivateKeyInfo& key);
};
