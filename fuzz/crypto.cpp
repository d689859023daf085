// Any bytes as a key, an encrypted key, a signed certificate and Base64 text. Nothing but a VEXException may
// come of it.

#include <cstdint>

#include "roundtrip.h"

namespace {

using Crypto = VEXKRYUtility;

// Catches `VEXException` alone, so any other exception leaves the entry point and ends the run. As
// each use has its own call, input refused as a public key still goes on to the others.
template <class Action>
void attempt(Action action) {
    try {
        action();
    } catch (const VEXException&) {
    }
}

// The front of the input doubles as the signature, with as many octets as the key size calls for:
// 1024 bits ask for 128. Whether it verifies is ignored, and a key of any algorithm but DSA takes
// the RSA path.
void usePublicKey(const VEXASNCBuffer& input) {
    static const VEXRedezodsKRYKRYAlgorithmFactory builtIn;
    const VEXKRYKey key = Crypto::convertPublicKey(*vex::decoded<VEXASNSubjectPublicKeyInfo>(input));
    const VEXASNCBuffer signature = input.first(Crypto::getKeySizeInBits(key) / 8);
    if (key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA)
        Crypto::verifyData_SHA1WithDSA(key, input, signature);
    else
        Crypto::verifyData_SHA256WithRSA(key, input, signature, &builtIn);
}

void usePrivateKey(const VEXASNCBuffer& input) {
    const VEXKRYKey key = Crypto::convertPrivateKey(*vex::decoded<VEXASNPrivateKeyInfo>(input));
    // Signing with a longer key is merely slow.
    if (Crypto::getKeySizeInBits(key) > 1024 || input.size() > 1024)
        return;
    const bool isDsa = key.getAlgorithm() == VEXKRYKey::ALGORITHM_DSA;
    (isDsa ? Crypto::signData_SHA1WithDSA : Crypto::signData_SHA1WithRSA)(key, input, nullptr);
}

// True from 101 iterations up to `maxIterations`, both included. A count above the maximum is not
// held back, so `getPrivateKeyInfo` still gets to see it.
bool isAllowedButSlow(const VEXASNEncryptedPrivateKeyInfo& encrypted) {
    VEXASNPKCS12PBEParams parameters;
    vex::copyInto(parameters, encrypted.encryptionAlgorithm.parameters);
    long iterations = 0;
    parameters.iterations.get_value(iterations);
    return iterations > 100 && iterations <= Crypto::maxIterations;
}

void useEncryptedKey(const VEXASNCBuffer& input) {
    const auto encrypted = vex::decoded<VEXASNEncryptedPrivateKeyInfo>(input);
    VEXASNPrivateKeyInfo key(VEXASN_SECURE);
    if (!isAllowedButSlow(*encrypted))
        Crypto::getPrivateKeyInfo(*encrypted, VEXASNCBuffer("fuzz"), key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    attempt([&] { usePublicKey(input); });
    attempt([&] { usePrivateKey(input); });
    attempt([&] { useEncryptedKey(input); });
    attempt([&] { Crypto::isSelfSigned(*vex::decoded<VEXASNx509Certificate>(input)); });
    attempt([&] { Crypto::decodeData_BASE64(input); });
    // Not wrapped in `attempt`: unlike the decoding above, encoding and decoding back must succeed
    // for every input, so an exception here ends the run.
    fuzz::require(Crypto::decodeData_BASE64(Crypto::encodeData_BASE64(input).get()).get() == input);
    return 0;
}
