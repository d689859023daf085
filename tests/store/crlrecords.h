#pragma once

// What the programs that make key databases beside it share: octets of names and of CRLs without entries, and
// their records. Each program includes this by its path and is built alone, against the tree its README
// names; a CRL's signature is worthless, which a store does not look at.

#include <vex/zrt.h>

#include <stdexcept>
#include <string>

namespace crlrecords {

using Octets = std::string;

inline Octets unhex(const Octets& digits) {
    Octets octets;
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2)
        octets += static_cast<char>(std::stoi(digits.substr(at, 2), nullptr, 16));
    return octets;
}

/// An element whose length takes the fewest octets.
inline Octets element(char tag, const Octets& content) {
    Octets length;
    for (auto size = content.size(); size > 0; size >>= 8)
        length.insert(length.begin(), static_cast<char>(size & 0xff));
    if (content.size() < 0x80)
        return tag + Octets(1, static_cast<char>(content.size())) + content;
    return tag + Octets(1, static_cast<char>(0x80 | length.size())) + length + content;
}

/// A name of one common name of this value, whatever its tag.
inline Octets nameWithOne(const Octets& value) {
    return element(0x30, element(0x31, element(0x30, unhex("0603550403") + value)));
}

inline Octets crlOf(const Octets& issuer, int number, const Octets& thisUpdate = "250101000000Z") {
    const Octets algorithm = element(0x30, element(0x06, unhex("2a864886f70d01010b")) + unhex("0500"));
    const Octets signedPart =
        element(0x30, element(0x02, unhex("01")) + algorithm + issuer + element(0x17, thisUpdate));
    return element(0x30, signedPart + algorithm + element(0x03, Octets(1, '\0') + static_cast<char>(number)));
}

/// Stores the CRL under a PrintableString label.
inline void insertCrl(VEXDBManager& manager, const Octets& crl, const std::string& label) {
    VEXASNCRLRecord record;
    VEXASNCBuffer input(crl);
    if (record.crl.read(input) != 0)
        throw std::runtime_error("a CRL that does not read");
    record.version.set_value(0L);
    record.label.select(VEXASNLabelString::PRINTABLE);
    record.label.printable.set_value_printable(label.c_str());
    manager.insertCRLRecord(record);
}

}  // namespace crlrecords
