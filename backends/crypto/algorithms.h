#pragma once

// What the factory hands out. Each result belongs to the caller. It is null for a key of another type,
// algorithm or format, and when libcrypto lacks what it needs; a key that is of the right kind but malformed
// or of a wrong size throws VEXKRY_ERR_INVALID_KEY.

#include <vex/crypto/vexkryalgorithm.h>

#include <openssl/types.h>

namespace zel {

using Bytes = VEXASNCBuffer;
using KeyAlgorithm = VEXKRYKey::Algorithm;

VEXKRYDigestAlgorithm* makeDigest(const EVP_MD* digest);
VEXKRYDigestAlgorithm* makeHmac(const EVP_MD* digest, const Bytes& key);

VEXKRYSignatureAlgorithm* makeSignature(const EVP_MD* digest, KeyAlgorithm algorithm, const VEXKRYKey& key);
VEXKRYVerificationAlgorithm* makeVerification(const EVP_MD* digest, KeyAlgorithm algorithm,
                                              const VEXKRYKey& key);

/// Either half of a key pair serves in either direction. `padding` is one of libcrypto's RSA_*_PADDING.
VEXKRYEncryptionAlgorithm* makeRsaEncryption(int padding, const VEXKRYKey& key);
VEXKRYDecryptionAlgorithm* makeRsaDecryption(int padding, const VEXKRYKey& key);

/// RC4, or a block cipher in CBC mode. An IV of a wrong size throws VEXKRY_ERR_ALGORITHM_INIT_FAILED.
VEXKRYEncryptionAlgorithm* makeEncryption(KeyAlgorithm algorithm, const VEXKRYKey& key, const Bytes& iv = {},
                                          bool pad = false);
VEXKRYDecryptionAlgorithm* makeDecryption(KeyAlgorithm algorithm, const VEXKRYKey& key, const Bytes& iv = {},
                                          bool pad = false);

VEXKRYEncodeAlgorithm* makeBase64Encoder();
VEXKRYDecodeAlgorithm* makeBase64Decoder();

/// The seed only adds to libcrypto's own entropy; the same seed never gives the same bytes.
VEXKRYRandomDataGenAlgorithm* makeRandomData(const Bytes* seed);
VEXKRYPublicKeyGenAlgorithm* makeKeyPair(KeyAlgorithm algorithm, unsigned int bits);

struct Password {
    const Bytes& text;
    const Bytes& salt;
    unsigned int iterations;
};

/// A size that the algorithm does not have throws VEXKRY_ERR_SECRETKEYGEN_FAILED.
VEXKRYSecretKeyGenAlgorithm* makeRandomKey(KeyAlgorithm algorithm, unsigned int bits);
VEXKRYSecretKeyGenAlgorithm* makePkcs5Key(const EVP_MD* digest, const Password& password);
VEXKRYSecretKeyGenAlgorithm* makePkcs12Key(KeyAlgorithm algorithm, unsigned int bits,
                                           const Password& password);

}  // namespace zel
