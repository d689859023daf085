// Any bytes as a certificate, and as the value of each extension that has a class.

#include <cstdint>

#include "roundtrip.h"

namespace {

// The first name is the pivot: swapping the arguments of `compare` must swap the sign, also when
// that name meets itself. `names[0]` is touched only inside the loop, so an empty sequence never
// reaches it.
void compareNames(const VEXASNCBuffer& value) {
    VEXASNGeneralNames names;
    if (!fuzz::checkRewritable(names, value))
        return;
    for (const auto& name : names) {
        const int order = VEXASNGeneralName::compare(name, *names[0]);
        fuzz::require((order < 0) == (VEXASNGeneralName::compare(*names[0], name) > 0));
    }
}

// Tries every type, whatever identifier the extension carries. A value that does not fit one of
// them is merely refused there, and the next type is tried.
void decodeValue(const VEXASNCBuffer& value) {
    compareNames(value);
    fuzz::checkRewritableAs<VEXASNXAuthorityKeyID, VEXASNXKeyUsage, VEXASNXPrivateKeyUsagePeriod,
                            VEXASNXBasicConstraints, VEXASNXNameConstraints, VEXASNXPolicyConstraints,
                            VEXASNXIssuingDistributionPoint, VEXASNSequenceOf<VEXASNAccessDescription>,
                            VEXASNSequenceOf<VEXASNDistributionPoint>,
                            VEXASNSequenceOf<VEXASNPolicyInformation>, VEXASNSequenceOf<VEXASNPolicyMapping>>(
        value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    decodeValue(input);
    VEXASNx509Certificate certificate;
    if (!fuzz::checkRewritable(certificate, input))
        return 0;

    const auto& tbs = certificate.tbsCertificate;
    VEXASNCBuffer content = input;
    // Reading the outer header moves `content` on to the first octet of the TBS part.
    // `checkRewritable` read `input` last, so `readEncoding` must match these octets and not the
    // rewritten ones.
    VEXASNHeader().read(content);
    fuzz::require(content.first(tbs.readEncoding.size()) == tbs.readEncoding);
    fuzz::require(VEXASNObject::compare(*vex::decoded<VEXASNTBSCertificate>(tbs.readEncoding), tbs) == 0);
    for (const auto& extension : tbs.extensions.inner) {
        VEXASNCBuffer value;
        fuzz::require(extension.extnValue.get_view(value) == 0);
        decodeValue(value);
    }
    return 0;
}
