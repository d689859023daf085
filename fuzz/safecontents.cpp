// What lies behind the MAC of a PKCS #12 file. Whoever hands over a file also hands over its password, so
// this is as hostile as the rest. The input is given a good MAC, once as the parts and once as the bags.

#include "pkcs12.h"

namespace {

/// Looks everywhere, since the parts may be of kinds that no class here reads.
bool holdsSlowParameters(VEXASNCBuffer input) {
    VEXASNPKCS12PBEParams parameters;
    for (; !input.empty(); input.skip(1)) {
        VEXASNCBuffer in = input;
        if (parameters.read(in) == 0 && fuzz::takesLong(parameters.iterations))
            return true;
    }
    return false;
}

void setData(VEXASNContentInfo& info, const VEXASNCBuffer& octets) {
    info.contentType.set_value(VEXASNOID::VALUE_PKCS7DataID);
    info.content.inner.data.set_value(octets);
    info.content.inner.select(VEXASNContent::DATA);
}

void importParts(const VEXASNCBuffer& parts) {
    constexpr unsigned char macKeyPurpose = 3;
    constexpr int macKeyLength = 20;
    VEXASNPFX file;
    file.version.set_value(3);
    setData(file.authSafe, parts);
    file.macData.macSalt.set_value(VEXASNCBuffer("salt"));
    file.macData.mac.digestAlgorithm.algorithm.set_value(VEXASNOID::VALUE_SHA1DigestAlgorithm);
    const VEXBuffer password = VEXKRYUtility::getVirtualPassword(fuzz::password);
    static const VEXBuffer key = file.computeP12Key(password, macKeyPurpose, macKeyLength);
    file.macData.mac.digest.set_value(VEXKRYUtility::digestData_SHA1(key.get(), parts).get());
    fuzz::importFile(VEXASNUtility::getDEREncoding(file).get());
}

void importBags(const VEXASNCBuffer& bags) {
    VEXASNContents parts;
    setData(*parts.add_child(), bags);
    importParts(VEXASNUtility::getDEREncoding(parts).get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    if (!holdsSlowParameters(input))
        importParts(input);
    VEXASNSafeContents bags;
    if (fuzz::checkRoundTrip(bags, input))
        importBags(input);
    return 0;
}
