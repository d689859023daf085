// Any bytes as a CRL. The search of the working form must agree with the entries of the full form, and so
// must the DER of its values, which it gives without decoding the entries already in DER.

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

/// After a setter the full form checks what it kept: a serial number set to the octets it holds leaves the
/// octets holding the values, whatever their form, and one set to others has the DER written.
void checkSetters(VEXASNCertificateListEx& full) {
    auto& entries = full.tbsCertList.revokedCertificates;
    if (entries.get_child_count() == 0)
        return;
    const VEXBuffer asRead = VEXASNUtility::getDEREncoding(full);
    VEXASNInteger& serial = entries[entries.get_child_count() - 1]->userCertificate;
    VEXASNCBuffer octets;
    fuzz::require(serial.get_view(octets) == 0);
    VEXBuffer same(octets);
    fuzz::require(serial.set_value(same.getValue(), same.getLength()) == 0);
    fuzz::require(VEXASNUtility::getDEREncoding(full) == asRead);

    same.append(static_cast<unsigned char>(0x5a));
    fuzz::require(serial.set_value(same.getValue(), same.getLength()) == 0);
    VEXASNCertificateListEx written;
    VEXASNUtility::setDEREncoding(VEXASNUtility::getDEREncoding(full).get(), written);
    auto& writtenEntries = written.tbsCertList.revokedCertificates;
    fuzz::require(writtenEntries.get_child_count() == entries.get_child_count());
    fuzz::require(writtenEntries[entries.get_child_count() - 1]->userCertificate.get_view(octets) == 0 &&
                  octets == same.get());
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
    if (isSound) {
        findEach(working.tbsCertList, full.tbsCertList.revokedCertificates);
        fuzz::require(VEXASNUtility::getValuesDEREncoding(working) ==
                      VEXASNUtility::getValuesDEREncoding(full));
        checkSetters(full);
    }
    return 0;
}
