// A PKCS #12 file as far as its MAC: what anyone can reach without the password.

#include "pkcs12.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    VEXASNPFX structure;
    if (fuzz::checkRoundTrip(structure, input) && !fuzz::takesLong(structure.macData.iterations))
        fuzz::importFile(input);
    return 0;
}
