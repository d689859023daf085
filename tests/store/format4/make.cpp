// Makes keys.db beside it; README.md says with which build, and what it holds.

#include "../crlrecords.h"

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace crlrecords;

// Common names, one to a relative distinguished name.
Octets nameOf(const Octets& values) {
    Octets rdns;
    for (std::size_t at = 0; at < values.size();) {
        const std::size_t size = 2 + static_cast<unsigned char>(values[at + 1]);
        rdns += element(0x31, element(0x30, unhex("0603550403") + values.substr(at, size)));
        at += size;
    }
    return element(0x30, rdns);
}

// A certificate of this issuer and subject; its key and signature are worthless, which a store does not look
// at.
Octets certificateOf(const Octets& name, int serial) {
    const Octets algorithm = element(0x30, element(0x06, unhex("2a864886f70d01010b")) + unhex("0500"));
    const Octets validity = element(0x30, element(0x17, "250101000000Z") + element(0x17, "350101000000Z"));
    const Octets key =
        element(0x30, element(0x30, element(0x06, unhex("2a864886f70d010101")) + unhex("0500")) +
                          element(0x03, unhex("0000")));
    const Octets signedPart = element(0x30, unhex("a003020102") + element(0x02, Octets(1, char(serial))) +
                                                algorithm + name + validity + name + key);
    return element(0x30, signedPart + algorithm + element(0x03, Octets(1, '\0') + char(serial)));
}

// Eleven BMPStrings, each of one character above U+FFFF as a surrogate pair, U+1F600 to U+1F60A.
Octets elevenPairs() {
    Octets values;
    for (int at = 0; at < 11; ++at)
        values += element(0x1e, unhex("d83dde") + static_cast<char>(at));
    return values;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc != 2) {
        std::cerr << "usage: make <file>\n";
        return 2;
    }
    VEXDBConnectInfo::FILE info("keydb", VEXASNCBuffer(std::string_view("earlier Password 4")),
                                VEXDBConnectInfo::CREATE, VEXDBConnectInfo::READ_WRITE, nullptr, argv[1]);
    const std::unique_ptr<VEXDBManager> manager(VEXDBManager::connectDB(info));
    const auto insert = [&](const Octets& issuer, int number, const std::string& label,
                            const Octets& thisUpdate = "250101000000Z") {
        insertCrl(*manager, crlOf(issuer, number, thisUpdate), label);
    };
    insert(nameOf(element(0x1e, unhex("d83dde00"))), 1, "pair");
    insert(nameOf(elevenPairs()), 2, "eleven pairs");
    for (int number = 3; number <= 22; ++number)
        insert(nameOf(element(0x13, "plain " + std::to_string(number))), number,
               "plain " + std::to_string(number));
    // The same name with its BMPString's tag number in the long form, which the decoder reads too (X.690,
    // 8.1.2.4), without and with a leading 0x80.
    insert(nameWithOne(unhex("1f1e04d83dde00")), 23, "pair in a long tag", "250102000000Z");
    insert(nameWithOne(unhex("1f801e04d83dde00")), 24, "pair in a longer tag", "250103000000Z");
    VEXASNx509Certificate certificate;
    const Octets der = certificateOf(nameOf(element(0x1e, unhex("d83dde00"))), 25);
    VEXASNCBuffer input(der);
    if (certificate.read(input) != 0)
        throw std::runtime_error("a certificate that does not read");
    VEXDBDataStore(*manager, VEXBuffer(VEXASNCBuffer(std::string_view("earlier Password 4"))))
        .insertItem(VEXCertItem(certificate, VEXString("pair certificate")));
    // A UniversalString of U+1F600 and one octet more, which holds no whole characters.
    insert(nameWithOne(unhex("1c050001f60041")), 26, "odd universal", "250104000000Z");
    return 0;
} catch (const VEXException& failure) {
    std::cerr << "failed: " << failure.getError() << "\n";
    return 1;
}
