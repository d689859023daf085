#pragma once

#include "roundtrip.h"

namespace fuzz {

/// That of the seeds.
constexpr char password[] = "fuzz";

/// A lawful iteration count that is high would stall the fuzzer, and reach no code that a low one does not.
inline bool takesLong(const VEXASNInteger& iterations) {
    constexpr long quickIterations = 127;
    long count = 0;
    return iterations.get_value(count) == 0 && count > quickIterations &&
           count <= VEXKRYUtility::maxIterations;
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
