// The integrity MAC of a PKCS #12 file, and the derivation of its key (RFC 7292, appendix B).

#include <vex/asn1/vexasnstatus.h>
#include <vex/crypto/vexkrycompositealgorithmfactory.h>
#include <vex/crypto/vexkryexception.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/pkcs/vexasnpfx.h>
#include <vex/runtime/vextrace.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "crypto/passwordcipher.h"
#include "pkcs/pfxschemes.h"

namespace {

constexpr unsigned long blockLength = 64;  // of SHA-1 and of MD5
constexpr unsigned char macKeyPurpose = 3;
constexpr int macKeyLength = 20;

VEXKRYDigestAlgorithm* makeHash(const VEXASNObjectID& algorithm) {
    if (algorithm.is_equal(VEXASNOID::VALUE_SHA1DigestAlgorithm))
        return VEXKRYCompositeAlgorithmFactory::getDefaultImpl()->make_SHA1_DigestAlgorithm();
    if (algorithm.is_equal(VEXASNOID::VALUE_MD5DigestAlgorithm))
        return VEXKRYCompositeAlgorithmFactory::getDefaultImpl()->make_MD5_DigestAlgorithm();
    throw VEXASNException(VEX_HERE, ASN_INVALID_VALUE);
}

/// Appends `pattern` over and over, up to the end of the block in which its first copy ends.
void appendAsBlocks(VEXASNBuffer& out, const VEXASNCBuffer& pattern) {
    const unsigned long blocks = (pattern.size() + blockLength - 1) / blockLength;
    for (unsigned long index = 0; index < blocks * blockLength; ++index)
        out.append(pattern[index % pattern.size()]);
}

/// Appends the big-endian sum of `block`, of `digest` repeated to the same length, and of 1.
void appendSum(VEXASNBuffer& out, const VEXASNCBuffer& block, const VEXASNCBuffer& digest) {
    unsigned char* sum = out.grow(blockLength);
    unsigned int carry = 1;
    for (unsigned long index = blockLength; index-- > 0; carry >>= CHAR_BIT) {
        carry += block[index] + digest[index % digest.size()];
        sum[index] = static_cast<unsigned char>(carry);
    }
}

/// What is hashed for the first piece of the key (B.2, steps 1 to 4).
VEXASNBuffer firstInput(unsigned char purpose, const VEXASNCBuffer& salt, const VEXASNCBuffer& password) {
    VEXASNBuffer input(VEXASN_SECURE);
    appendAsBlocks(input, {&purpose, 1});
    appendAsBlocks(input, salt);
    appendAsBlocks(input, password);
    return input;
}

/// What is hashed for the piece after `piece` (B.2, steps 6B and 6C). The block of the purpose stays.
VEXASNBuffer nextInput(VEXASNCBuffer input, const VEXASNCBuffer& piece) {
    VEXASNBuffer next(VEXASN_SECURE);
    next.append(input.take(blockLength));
    while (!input.empty())
        appendSum(next, input.take(blockLength), piece);
    return next;
}

/// Hashes once even for a count of 0.
VEXBuffer hashRepeatedly(VEXKRYDigestAlgorithm& hash, const VEXASNCBuffer& input, unsigned int iterations) {
    VEXBuffer digest = hash.digestData(input);
    digest.setSensitiveData();
    for (unsigned int done = 1; done < iterations; ++done) {
        digest = hash.digestData(digest.get());
        digest.setSensitiveData();
    }
    return digest;
}

VEXBuffer deriveKey(VEXKRYDigestAlgorithm& hash, VEXASNBuffer input, unsigned int iterations,
                    unsigned long length) {
    VEXASNBuffer key(VEXASN_SECURE);
    while (key.size() < length) {
        const VEXBuffer piece = hashRepeatedly(hash, input, iterations);
        key.append(piece.get().first(length - key.size()));
        input = nextInput(input, piece.get());
    }
    return {std::move(key)};
}

/// Looks at every byte, so that the time it takes does not tell a forger how many were right.
bool isSameMAC(const VEXASNCBuffer& a, const VEXASNCBuffer& b) {
    unsigned int difference = a.size() == b.size() ? 0 : 1;
    for (unsigned long index = 0; index < a.size(); ++index)
        difference |= a[index] ^ b[index];
    return difference == 0;
}

}  // namespace

VEXBuffer VEXASNPFX::computeP12Key(const VEXBuffer& bmpPassword, unsigned char id, int n) const {
    const VEXASNCBuffer salt = vex::viewOf(macData.macSalt);
    const std::unique_ptr<VEXKRYDigestAlgorithm> hash(makeHash(macData.mac.digestAlgorithm.algorithm));
    if (!hash)
        throw VEXKRYException(VEX_HERE, VEXKRY_ERR_ALGORITHM_NOT_SUPPORTED);
    return deriveKey(*hash, firstInput(id, salt, bmpPassword.get()), vex::iterationsOf(macData.iterations),
                     std::max(n, 0));
}

VEXBuffer VEXASNPFX::computeMAC(const VEXBuffer& bmpPassword) const {
    const VEXBuffer key = computeP12Key(bmpPassword, macKeyPurpose, macKeyLength);
    return VEXKRYUtility::digestData_SHA1(key.get(), vex::viewOf(authSafe.content.inner.data));
}

int VEXASNPFX::validateMAC(const VEXBuffer& bmpPassword) const {
    if (!macData.is_present()) {
        VEX_TRACE(VEX_COMPONENT_ACCESS, VEX_LEVEL_MESSAGE, "VEXASNPFX::validateMAC we have no MAC");
        return ASN_INVALID_VALUE;
    }
    if (!authSafe.contentType.is_equal(VEXASNOID::VALUE_PKCS7DataID) ||
        !macData.mac.digestAlgorithm.algorithm.is_equal(VEXASNOID::VALUE_SHA1DigestAlgorithm))
        return ASN_WRONG_TYPE;
    const VEXBuffer computed = computeMAC(bmpPassword);
    return isSameMAC(computed.get(), vex::viewOf(macData.mac.digest)) ? 0 : ASN_INVALID_VALUE;
}

void VEXASNPFX::addMAC(const VEXBuffer& bmpPassword) {
    VEX_ASN_CHECK(macData.macSalt.set_value(vex::newSalt().get()));
    VEX_ASN_CHECK(macData.iterations.set_value(vex::pfxIterations));
    VEX_ASN_CHECK(macData.mac.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA1DigestAlgorithm));
    VEX_ASN_CHECK(macData.mac.digest.set_value(computeMAC(bmpPassword).get()));
}
