#pragma once

// A CRL of 100,000 entries, made with libcrypto, which several groups of benchmarks share.

#include <vex/zrt.h>

#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace bench {

constexpr long entryCount = 100000;
constexpr long firstSerial = 0x10000000;
constexpr long lastSerial = firstSerial + entryCount - 1;
constexpr std::time_t revokedAt = 1700000000;
constexpr unsigned long reasonCode[] = {2, 5, 29, 21};

template <class Type>
using Owned = std::unique_ptr<Type, void (*)(Type*)>;

/// Throws when a benchmark did not do its work.
void require(bool holds);

/// The reason code of the entry with this serial number.
long reasonFor(long serial);

Owned<X509_CRL> theirDecoded(const VEXBuffer& der);
/// What i2d_X509_CRL gives.
VEXBuffer theirEncoding(X509_CRL& crl);
/// Adds the entries from firstSerial to lastSerial.
void addTheirEntries(X509_CRL& crl);

/// A signed CRL without entries, to which both libraries add theirs, so that no signing is measured.
const VEXBuffer& emptyCrl();
/// That CRL with the entries.
const VEXBuffer& largeCrl();
/// The same entries under another thisUpdate and another signature, so that it is another CRL.
const VEXBuffer& otherLargeCrl();
/// A CRL of as many entries whose layouts mix, as real ones do: serial numbers of 1 to 20 octets, a reason
/// code on some entries, an invalidity date on others, both on some, and dates of both time types.
const VEXBuffer& mixedCrl();

}  // namespace bench
