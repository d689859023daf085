// Any bytes as a request for a certificate, and as a key.

#include <cstdint>

#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::checkRewritableAs<VEXASNCertificationRequest, VEXASNSignedPublicKeyAndChallenge,
                            VEXASNPrivateKeyInfo, VEXASNEncryptedPrivateKeyInfo, VEXASNRSAPrivateKey>(
        {data, size});
    return 0;
}
