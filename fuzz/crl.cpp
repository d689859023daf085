// Any bytes as a CRL. The search of the working form must agree with the entries of the full form.

#include <algorithm>
#include <cstdint>

#include "roundtrip.h"

namespace {

void findEach(const VEXASNTBSCertList& list, const VEXASNRevokedCertificates& entries) {
    for (const auto& entry : entries) {
        const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& other) {
            VEXASNCBuffer a, b;
            return entry.userCertificate.get_view(a) == 0 && other.userCertificate.get_view(b) == 0 && a == b;
        });
        VEXASNRevokedCertificate found;
        fuzz::require(list.findRevokedCertificate(entry.userCertificate, found));
        fuzz::require(VEXASNObject::compare(found, *first) == 0);
    }
}

/// False when the list turns out to be damaged.
bool survivesSearch(const VEXASNTBSCertList& list) {
    VEXASNInteger serial;
    serial.set_value(1);
    VEXASNRevokedCertificate found;
    try {
        fuzz::require(list.findRevokedCertificate(serial, found) == found.is_present());
        return true;
    } catch (const VEXASNException&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VEXASNCBuffer input(data, size);
    VEXASNCertificateListEx full;
    const bool isSound = fuzz::checkRewritable(full, input);
    VEXASNCertificateList working;
    if (!fuzz::checkRewritable(working, input))
        return 0;

    fuzz::require(survivesSearch(working.tbsCertList) || !isSound);
    if (isSound)
        findEach(working.tbsCertList, full.tbsCertList.revokedCertificates);
    return 0;
}
