#pragma once

// The algorithm objects of the built-in SHA-2 provider. They hash as the data comes, in constant memory.
// Final ends the data, as libcrypto's provider does: the object then starts afresh, as after Init. A
// signature verifies only if it is as long as the modulus and holds the DigestInfo in DER, with its NULL
// parameters.

#include <vex/crypto/vexkryalgorithm.h>
#include <vex/crypto/vexredezodskryutility.h>

#include <memory>

namespace vex {
class Sha2;
}

class VEXRedezodsKRYDigestAlgorithm : public VEXKRYDigestAlgorithm {
public:
    /// Here and below, an unknown `id` throws VEXKRYException VEXKRY_ERR_INVALID_ALGORITHM.
    explicit VEXRedezodsKRYDigestAlgorithm(VEXRedezodsKRYUtility::Algorithm::ID id);
    ~VEXRedezodsKRYDigestAlgorithm() override;
    VEX_IDENTITY(VEXRedezodsKRYDigestAlgorithm, VEXKRYDigestAlgorithm)

    VEXBuffer digestData(const VEXASNCBuffer& data) override;
    void digestDataInit() override;
    void digestDataUpdate(const VEXASNCBuffer& chunk) override;
    VEXBuffer digestDataFinal() override;

private:
    std::unique_ptr<vex::Sha2> hash_;
};

/// RSASSA-PKCS1-v1_5 (RFC 8017, 8.2). The RSA step is the default provider's, whose exceptions pass.
class VEXRedezodsKRYSignatureAlgorithm : public VEXKRYSignatureAlgorithm {
public:
    VEXRedezodsKRYSignatureAlgorithm(const VEXKRYKey& key, VEXRedezodsKRYUtility::Algorithm::ID id);
    ~VEXRedezodsKRYSignatureAlgorithm() override;
    VEX_IDENTITY(VEXRedezodsKRYSignatureAlgorithm, VEXKRYSignatureAlgorithm)

    VEXBuffer signData(const VEXASNCBuffer& data) override;
    void signDataInit() override;
    void signDataUpdate(const VEXASNCBuffer& chunk) override;
    VEXBuffer signDataFinal() override;

private:
    VEXKRYKey key_;
    std::unique_ptr<vex::Sha2> hash_;
};

/// The reverse. The signed DigestInfo may have NULL parameters or none. Every failure gives false.
class VEXRedezodsKRYVerificationAlgorithm : public VEXKRYVerificationAlgorithm {
public:
    VEXRedezodsKRYVerificationAlgorithm(const VEXKRYKey& key, VEXRedezodsKRYUtility::Algorithm::ID id);
    ~VEXRedezodsKRYVerificationAlgorithm() override;
    VEX_IDENTITY(VEXRedezodsKRYVerificationAlgorithm, VEXKRYVerificationAlgorithm)

    bool verifyData(const VEXASNCBuffer& data, const VEXASNCBuffer& signature) override;
    void verifyDataInit() override;
    void verifyDataUpdate(const VEXASNCBuffer& chunk) override;
    bool verifyDataFinal(const VEXASNCBuffer& signature) override;

private:
    VEXKRYKey key_;
    std::unique_ptr<vex::Sha2> hash_;
};
