#pragma once

#include <vex/crypto/vexkryalgorithmfactory.h>

/// The built-in provider, which stands in where a software plug-in lacks SHA-2. It signs with RSA keys in
/// FORMAT_ASNPRIVATEKEYINFO_DER, verifies with those in FORMAT_ASNSUBJECTPUBLICKEYINFO_DER, and answers null
/// for any other key. It has no state.
class VEXRedezodsKRYKRYAlgorithmFactory : public VEXKRYAlgorithmFactory {
public:
    VEXRedezodsKRYKRYAlgorithmFactory();
    VEXRedezodsKRYKRYAlgorithmFactory(const VEXRedezodsKRYKRYAlgorithmFactory& other);
    ~VEXRedezodsKRYKRYAlgorithmFactory() override;

    VEXKRYAlgorithmFactory* duplicate() const override;
    VEX_IDENTITY(VEXRedezodsKRYKRYAlgorithmFactory, VEXKRYAlgorithmFactory)

    VEXKRYDigestAlgorithm* make_SHA256_DigestAlgorithm() const override;
    VEXKRYDigestAlgorithm* make_SHA384_DigestAlgorithm() const override;
    VEXKRYDigestAlgorithm* make_SHA512_DigestAlgorithm() const override;
    VEXKRYDigestAlgorithm* make_SHA224_DigestAlgorithm() const override;

    VEXKRYSignatureAlgorithm* make_SHA256WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override;
    VEXKRYSignatureAlgorithm* make_SHA384WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override;
    VEXKRYSignatureAlgorithm* make_SHA512WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override;
    VEXKRYSignatureAlgorithm* make_SHA224WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const override;

    VEXKRYVerificationAlgorithm* make_SHA256WithRSA_VerificationAlgorithm(
        const VEXKRYKey& key) const override;
    VEXKRYVerificationAlgorithm* make_SHA384WithRSA_VerificationAlgorithm(
        const VEXKRYKey& key) const override;
    VEXKRYVerificationAlgorithm* make_SHA512WithRSA_VerificationAlgorithm(
        const VEXKRYKey& key) const override;
    VEXKRYVerificationAlgorithm* make_SHA224WithRSA_VerificationAlgorithm(
        const VEXKRYKey& key) const override;
};
