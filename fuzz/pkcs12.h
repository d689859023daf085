#pragma once

#include "roundtrip.h"

namespace fuzz {

/// That of the seeds.
constexpr char password[] = "fuzz";

/// Whether any INTEGER in the input would be a lawful iteration count that takes long. Such input would stall
/// the fuzzer, and reach no code that a small count does not.
inline bool mayTakeLong(VEXASNCBuffer input) {
    constexpr long quickIterations = 127;
    VEXASNInteger integer;
    for (; !input.empty(); input.skip(1)) {
        VEXASNCBuffer in = input;
        long count = 0;
        if (input[0] == VEXASN_TAG_INTEGER && integer.read(in) == 0 && integer.get_value(count) == 0 &&
            count > quickIterations && count <= VEXKRYUtility::maxIterations)
            return true;
    }
    return false;
}

/// Imports a file. Whatever has reached the lists, even of a file that fails, must come out of them again.
inline void importFile(const VEXASNCBuffer& file) {
    VEXASNPFX pfx;
    try {
        pfx.decode(password, file);
    } catch (const VEXException&) {
    }
    VEXASNP12CertificateBlobContainer certificates(VEX_OWNED);
    VEXASNP12PrivateKeyInfoBlobContainer keys(VEX_OWNED);
    VEXASNP12EncryptedPrivateKeyInfoBlobContainer shroudedKeys(VEX_OWNED);
    pfx.getCerts(certificates);
    pfx.getPrivateKeys(keys);
    pfx.getEncryptedPrivateKeys(shroudedKeys);
}

}  // namespace fuzz
