/*
 * Creates the SHA-2 digest objects and the RSA signature and verification objects built on them.
 * The factory methods come from one macro and pass their hash ID to three helpers, which trace the
 * call and allocate the object. The signature and verification helpers first check the key and
 * return null for one they cannot use, so callers have to test the result. Objects are returned as
 * raw pointers from new, and the caller has to release them.
 */
#include <vex/crypto/vexredezodskryalgorithm.h>
#include <vex/crypto/vexredezodskryalgorithmfactory.h>
#include <vex/runtime/vextrace.h>

namespace {

using BuiltIn = VEXRedezodsKRYKRYAlgorithmFactory;
using Algorithm = VEXRedezodsKRYUtility::Algorithm;

VEXKRYDigestAlgorithm* makeDigest(const char* name, Algorithm::ID id) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    return new VEXRedezodsKRYDigestAlgorithm(id);
}

// Accepts only an RSA private key held as PrivateKeyInfo DER. Any other key gives null and no
// exception.
VEXKRYSignatureAlgorithm* makeSignature(const char* name, const VEXKRYKey& key, Algorithm::ID id) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    if (!key.is(VEXKRYKey::TYPE_PRIVATE, VEXKRYKey::ALGORITHM_RSA, VEXKRYKey::FORMAT_ASNPRIVATEKEYINFO_DER))
        return nullptr;
    return new VEXRedezodsKRYSignatureAlgorithm(key, id);
}

// The public counterpart: the key must be RSA and held as SubjectPublicKeyInfo DER, or the result
// is null.
VEXKRYVerificationAlgorithm* makeVerification(const char* name, const VEXKRYKey& key, Algorithm::ID id) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, name);
    if (!key.is(VEXKRYKey::TYPE_PUBLIC, VEXKRYKey::ALGORITHM_RSA,
                VEXKRYKey::FORMAT_ASNSUBJECTPUBLICKEYINFO_DER))
        return nullptr;
    return new VEXRedezodsKRYVerificationAlgorithm(key, id);
}

}  // namespace

BuiltIn::VEXRedezodsKRYKRYAlgorithmFactory() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYKRYAlgorithmFactory::ctor");
}

// There is no state to carry over, so a copy is simply a newly constructed factory.
BuiltIn::VEXRedezodsKRYKRYAlgorithmFactory(const BuiltIn& /*other*/) : BuiltIn() {}

BuiltIn::~VEXRedezodsKRYKRYAlgorithmFactory() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYKRYAlgorithmFactory::dtor");
}

VEXKRYAlgorithmFactory* BuiltIn::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CRYPTO, "VEXRedezodsKRYKRYAlgorithmFactory::duplicate");
    return new BuiltIn(*this);
}

// The argument is pasted into the method names and into the Algorithm enumerators: SHA256 yields
// make_SHA256_DigestAlgorithm with Algorithm::SHA256, and two RSA methods with
// Algorithm::SHA256WithRSA. A further hash therefore needs both enumerators, and cases for them in
// vex::Sha2::create.
#define DEFINE_METHODS(hash)                                                                                 \
    VEXKRYDigestAlgorithm* BuiltIn::make_##hash##_DigestAlgorithm() const {                                  \
        return makeDigest("VEXRedezodsKRYKRYAlgorithmFactory::make_" #hash "_DigestAlgorithm",               \
                          Algorithm::hash);                                                                  \
    }                                                                                                        \
    VEXKRYSignatureAlgorithm* BuiltIn::make_##hash##WithRSA_SignatureAlgorithm(const VEXKRYKey& key) const { \
        return makeSignature(__func__, key, Algorithm::hash##WithRSA);                                       \
    }                                                                                                        \
    VEXKRYVerificationAlgorithm* BuiltIn::make_##hash##WithRSA_VerificationAlgorithm(const VEXKRYKey& key)   \
        const {                                                                                              \
        return makeVerification(__func__, key, Algorithm::hash##WithRSA);                                    \
    }

DEFINE_METHODS(SHA224)
DEFINE_METHODS(SHA256)
DEFINE_METHODS(SHA384)
DEFINE_METHODS(SHA512)
