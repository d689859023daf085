// The three families of PKCS #7 classes.

#include "roundtrip.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    VEXASNContentInfo contentInfo;
    VEXASNPKCS7 message(VEXASN_SECURE);
    VEXASNSignedData signedData;

    // The first two have the same schema under different names.
    fuzz::require(fuzz::checkRoundTrip(contentInfo, input) == fuzz::checkRoundTrip(message, input));
    fuzz::require(contentInfo.content.inner.selected() == message.content.inner.selected());
    fuzz::checkRoundTrip(signedData, input);
    return 0;
}
