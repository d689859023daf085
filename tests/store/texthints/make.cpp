// Makes keys.db beside it; README.md says with which build, and what it holds.

#include <vex/zrt.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

using Octets = std::string;

Octets unhex(const Octets& digits) {
    Octets octets;
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2)
        octets += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
    return octets;
}

// Short lengths do for everything here.
Octets element(char tag, const Octets& content) {
    return tag + Octets(1, static_cast<char>(content.size())) + content;
}

Octets nameWithCN(const Octets& value) {
    return element(0x30, element(0x31, element(0x30, unhex("0603550403") + unhex(value))));
}

// A CRL without entries; its signature is worthless, which a store does not look at.
Octets crlOf(const Octets& issuerValue, int number) {
    const Octets algorithm = element(0x30, element(0x06, unhex("2a864886f70d01010b")) + unhex("0500"));
    const Octets signedPart = element(0x30, element(0x02, unhex("01")) + algorithm + nameWithCN(issuerValue) +
                                                element(0x17, "250101000000Z"));
    return element(0x30, signedPart + algorithm + element(0x03, Octets(1, '\0') + char(number)));
}

const struct {
    const char* issuerValue;
    const char* label;
} records[] = {{"1e04d83dde00", "pair"},
               {"0c05f888808080", "five"},
               {"0c03eda080", "surrogate"},
               {"130241e9", "Printable \xe9"},
               {"1302414a", "plain"}};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make <file>\n";
        return 2;
    }
    VEXDBConnectInfo::FILE info("keydb", VEXASNCBuffer(std::string_view("text hints 3")),
                                VEXDBConnectInfo::CREATE, VEXDBConnectInfo::READ_WRITE, nullptr, argv[1]);
    const std::unique_ptr<VEXDBManager> manager(VEXDBManager::connectDB(info));
    int number = 0;
    for (const auto& [issuerValue, label] : records) {
        VEXASNCRLRecord record;
        const Octets crl = crlOf(issuerValue, ++number);
        VEXASNCBuffer input(crl);
        if (record.crl.read(input) != 0)
            return 1;
        record.version.set_value(0L);
        record.label.select(VEXASNLabelString::PRINTABLE);
        record.label.printable.set_value_printable(label);
        manager->insertCRLRecord(record);
    }
    return 0;
}
