// The integrity MAC of a PKCS #12 file (RFC 7292, 5.1).

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/pkcs/vexasnpfx.h>
#include <vex/runtime/vextrace.h>

#include <algorithm>
#include <memory>

#include "crypto/passwordcipher.h"
#include "pkcs/pfxschemes.h"

namespace {

// Goes to the derivation as `id`, so that the same password and salt give a MAC key unlike the
// keys derived for other purposes.
constexpr unsigned char macKeyPurpose = 3;
constexpr int macKeyLength = 20;

// Makes a new hash object, which the caller owns. An identifier other than those of SHA-1 and MD5
// throws.
VEXKRYDigestAlgorithm* makeHash(const VEXASNObjectID& algorithm) {
    if (algorithm.is_equal(VEXASNOID::VALUE_SHA1DigestAlgorithm))
        return VEXKRYCompositeAlgorithmFactory::getDefaultImpl()->make_SHA1_DigestAlgorithm();
    if (algorithm.is_equal(VEXASNOID::VALUE_MD5DigestAlgorithm))
        return VEXKRYCompositeAlgorithmFactory::getDefaultImpl()->make_MD5_DigestAlgorithm();
    throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
}

}  // namespace

VEXBuffer VEXASNPFX::computeP12Key(const VEXBuffer& bmpPassword, unsigned char id, int n) const {
    const VEXASNCBuffer salt = vex::viewOf(macData.macSalt);
    const std::unique_ptr<VEXKRYDigestAlgorithm> hash(makeHash(macData.mac.digestAlgorithm.algorithm));
    if (!hash)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
    // A negative `n` asks for no bytes; converted to an unsigned length it would ask for a huge
    // number.
    return VEXKRYUtility::derivePFXBytes(*hash, id, bmpPassword.get(), salt,
                                         vex::iterationsOf(macData.iterations), std::max(n, 0));
}

// Covers the octets inside `authSafe`, without their tag and length. The key comes from the salt,
// iterations and digest algorithm in `macData`, so those must be in place first.
VEXBuffer VEXASNPFX::computeMAC(const VEXBuffer& bmpPassword) const {
    const VEXBuffer key = computeP12Key(bmpPassword, macKeyPurpose, macKeyLength);
    return VEXKRYUtility::digestData_SHA1(key.get(), vex::viewOf(authSafe.content.inner.data));
}

int VEXASNPFX::validateMAC(const VEXBuffer& bmpPassword) const {
    if (!macData.is_present()) {
        VEX_TRACE(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, "VEXASNPFX::validateMAC we have no MAC");
        return ASN_INVALID_VALUE;
    }
    // `computeMAC` digests with SHA-1, so a file that names another algorithm is turned away
    // before any key is derived.
    if (!authSafe.contentType.is_equal(VEXASNOID::VALUE_PKCS7DataID) ||
        !macData.mac.digestAlgorithm.algorithm.is_equal(VEXASNOID::VALUE_SHA1DigestAlgorithm))
        return ASN_WRONG_TYPE;
    const VEXBuffer computed = computeMAC(bmpPassword);
    // A wrong password and altered content look the same here: both only make the digests differ.
    return VEXASNCBuffer::isSameSecret(computed.get(), vex::viewOf(macData.mac.digest)) ? 0
                                                                                        : ASN_INVALID_VALUE;
}

// Call this once the content of `authSafe` is final, since a later change would no longer match
// the digest.
void VEXASNPFX::addMAC(const VEXBuffer& bmpPassword) {
    VEX_ASN_CHECK(macData.macSalt.set_value(vex::newSalt().get()));
    VEX_ASN_CHECK(macData.iterations.set_value(vex::pfxIterations));
    VEX_ASN_CHECK(macData.mac.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA1DigestAlgorithm));
    // Must come last: `computeMAC` reads back the salt, iterations and algorithm set above.
    VEX_ASN_CHECK(macData.mac.digest.set_value(computeMAC(bmpPassword).get()));
}
