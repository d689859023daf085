#pragma once

#include <vex/crypto/vexkrykey.h>
#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexidentity.h>

/// The root of what a VEXKRYAlgorithmFactory makes. An algorithm object serves one thread at a time, and
/// reports failure by throwing a VEXException.
///
/// Those that work on data take it whole, or in stages: Init once, Update for each chunk, Final once. Both
/// ways give the same result. Providers rely on the order of the virtual members.
class VEXKRYAlgorithm {
public:
    virtual ~VEXKRYAlgorithm() = default;
    VEX_ROOT_IDENTITY(VEXKRYAlgorithm)
};

/// A digest, or a keyed digest whose key was given to the factory.
class VEXKRYDigestAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYDigestAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer digestData(const VEXASNCBuffer& data) = 0;
    virtual void digestDataInit() = 0;
    virtual void digestDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer digestDataFinal() = 0;
};

class VEXKRYSignatureAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYSignatureAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer signData(const VEXASNCBuffer& data) = 0;
    virtual void signDataInit() = 0;
    virtual void signDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer signDataFinal() = 0;
};

/// A signature that does not match gives false, not an exception.
class VEXKRYVerificationAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYVerificationAlgorithm, VEXKRYAlgorithm)

    virtual bool verifyData(const VEXASNCBuffer& data, const VEXASNCBuffer& signature) = 0;
    virtual void verifyDataInit() = 0;
    virtual void verifyDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual bool verifyDataFinal(const VEXASNCBuffer& signature) = 0;
};

/// Here and in the next three interfaces, Final returns the output for all the chunks.
class VEXKRYEncryptionAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYEncryptionAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer encryptData(const VEXASNCBuffer& data) = 0;
    virtual void encryptDataInit() = 0;
    virtual void encryptDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer encryptDataFinal() = 0;
    /// What the provider wants back for decryption, or null. It stays the algorithm's.
    virtual const VEXBuffer* getParameters() = 0;
};

class VEXKRYDecryptionAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYDecryptionAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer decryptData(const VEXASNCBuffer& data) = 0;
    virtual void decryptDataInit() = 0;
    virtual void decryptDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer decryptDataFinal() = 0;
};

class VEXKRYEncodeAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYEncodeAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer encodeData(const VEXASNCBuffer& data) = 0;
    virtual void encodeDataInit() = 0;
    virtual void encodeDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer encodeDataFinal() = 0;
};

class VEXKRYDecodeAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYDecodeAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer decodeData(const VEXASNCBuffer& data) = 0;
    virtual void decodeDataInit() = 0;
    virtual void decodeDataUpdate(const VEXASNCBuffer& chunk) = 0;
    virtual VEXBuffer decodeDataFinal() = 0;
};

class VEXKRYPublicKeyGenAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYPublicKeyGenAlgorithm, VEXKRYAlgorithm)

    virtual VEXKRYKeyPair generateKeyPair() = 0;
};

/// Draws a secret key at random, or derives it from a password.
class VEXKRYSecretKeyGenAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYSecretKeyGenAlgorithm, VEXKRYAlgorithm)

    virtual VEXKRYKey generateKey() = 0;
    /// The IV that goes with the key; it may be asked for first. `length` is 16 for AES and otherwise 0.
    virtual VEXBuffer getIV(unsigned int length) = 0;
};

class VEXKRYRandomDataGenAlgorithm : public VEXKRYAlgorithm {
public:
    VEX_IDENTITY(VEXKRYRandomDataGenAlgorithm, VEXKRYAlgorithm)

    virtual VEXBuffer generateRandomData(unsigned int length) = 0;

private:
    virtual void reserved4() {}
};
