// Certificates and CRLs, against libcrypto.

#include <vex/zrt.h>

#include <malloc.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../tests/support/roots.h"
#include "figures.h"
#include "heap.h"

namespace {

using bench::AT_LEAST;
using bench::AT_MOST;
using bench::ratio;

constexpr long entryCount = 100000;
constexpr long firstSerial = 0x10000000;
constexpr long lastSerial = firstSerial + entryCount - 1;
constexpr std::time_t revokedAt = 1700000000;
constexpr unsigned long reasonCode[] = {2, 5, 29, 21};

template <class Type>
using Owned = std::unique_ptr<Type, void (*)(Type*)>;

void require(bool holds) {
    if (!holds)
        throw std::runtime_error("a benchmark did not do its work");
}

long reasonFor(long serial) {
    return CRL_REASON_KEY_COMPROMISE + serial % CRL_REASON_CESSATION_OF_OPERATION;
}

// What libcrypto does

Owned<X509_CRL> theirDecoded(const VEXBuffer& der) {
    const unsigned char* octets = der.getValue();
    return {d2i_X509_CRL(nullptr, &octets, static_cast<long>(der.getLength())), X509_CRL_free};
}

VEXBuffer theirEncoding(X509_CRL& crl) {
    VEXASNBuffer der;
    unsigned char* octets = der.grow(i2d_X509_CRL(&crl, nullptr));
    i2d_X509_CRL(&crl, &octets);
    return der;
}

void addTheirEntries(X509_CRL& crl) {
    const Owned<ASN1_INTEGER> number(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    const Owned<ASN1_ENUMERATED> reason(ASN1_ENUMERATED_new(), ASN1_ENUMERATED_free);
    const Owned<ASN1_TIME> date(ASN1_TIME_set(nullptr, revokedAt), ASN1_TIME_free);
    for (long serial = firstSerial; serial <= lastSerial; ++serial) {
        X509_REVOKED* entry = X509_REVOKED_new();
        ASN1_INTEGER_set(number.get(), serial);
        X509_REVOKED_set_serialNumber(entry, number.get());
        X509_REVOKED_set_revocationDate(entry, date.get());
        ASN1_ENUMERATED_set(reason.get(), reasonFor(serial));
        X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason.get(), 0, 0);
        X509_CRL_add0_revoked(&crl, entry);
    }
}

/// Both libraries add their entries to this one, so that no signing is measured.
const VEXBuffer& emptyCrl() {
    static const VEXBuffer der = [] {
        const Owned<X509_CRL> crl(X509_CRL_new(), X509_CRL_free);
        const Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
        const Owned<ASN1_TIME> date(ASN1_TIME_set(nullptr, revokedAt), ASN1_TIME_free);
        X509_CRL_set_version(crl.get(), X509_CRL_VERSION_2);
        X509_CRL_set1_lastUpdate(crl.get(), date.get());
        require(X509_CRL_sign(crl.get(), key.get(), nullptr) > 0);
        return theirEncoding(*crl);
    }();
    return der;
}

const VEXBuffer& largeCrl() {
    static const VEXBuffer der = [] {
        const auto crl = theirDecoded(emptyCrl());
        addTheirEntries(*crl);
        return theirEncoding(*crl);
    }();
    return der;
}

void decodeRootsLibcrypto(benchmark::State& state) {
    const auto roots = test::roots();
    for (auto _ : state) {
        for (const auto& root : roots) {
            const unsigned char* octets = root.der.getValue();
            const Owned<X509> certificate(d2i_X509(nullptr, &octets, static_cast<long>(root.der.getLength())),
                                          X509_free);
            require(certificate != nullptr);
        }
    }
}

void searchCrlLibcrypto(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    const Owned<ASN1_INTEGER> serial(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    ASN1_INTEGER_set(serial.get(), lastSerial);
    X509_REVOKED* entry = nullptr;
    for (auto _ : state)
        require(X509_CRL_get0_by_serial(theirDecoded(der).get(), &entry, serial.get()) == 1);
}

void decodeCrlLibcrypto(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    for (auto _ : state)
        require(theirDecoded(der) != nullptr);
}

void buildCrlLibcrypto(benchmark::State& state) {
    const long length = static_cast<long>(largeCrl().getLength());
    for (auto _ : state) {
        const auto crl = theirDecoded(emptyCrl());
        addTheirEntries(*crl);
        // Given no buffer, it encodes once less than if it were asked for the length first.
        unsigned char* der = nullptr;
        require(i2d_X509_CRL(crl.get(), &der) == length);
        OPENSSL_free(der);
    }
}

// The same with this library

void addEntries(VEXASNRevokedCertificates& entries) {
    std::tm date{};
    gmtime_r(&revokedAt, &date);
    VEXASNXCRLReason reason;
    for (long serial = firstSerial; serial <= lastSerial; ++serial) {
        VEXASNRevokedCertificate& entry = *entries.add_child();
        entry.userCertificate.set_value(serial);
        entry.revocationDate.set_value(&date);
        reason.set_value(reasonFor(serial));
        VEXASNx509Extension& extension = *entry.crlEntryExtensions.add_child();
        extension.extnID.set_value(reasonCode);
        extension.extnValue.set_value(VEXASNUtility::getDEREncoding(reason).get());
    }
}

double heapInUse() {
    const auto heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

double heapHeldPerOctet(const VEXBuffer& der) {
    const double before = heapInUse();
    const auto crl = vex::decoded<VEXASNCertificateList>(der);
    return (heapInUse() - before) / static_cast<double>(der.getLength());
}

void decodeRoots(benchmark::State& state) {
    const auto roots = test::roots();
    for (auto _ : state)
        for (const auto& root : roots)
            vex::decoded<VEXASNx509Certificate>(root.der);
}

void searchCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    VEXASNInteger serial;
    serial.set_value(lastSerial);
    VEXASNRevokedCertificate entry;
    for (auto _ : state)
        require(vex::decoded<VEXASNCertificateList>(der)->tbsCertList.findRevokedCertificate(serial, entry));
    state.counters["heap"] = heapHeldPerOctet(der);
}

void decodeCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    for (auto _ : state)
        vex::decoded<VEXASNCertificateListEx>(der);
}

void buildCrl(benchmark::State& state) {
    const VEXBuffer& expected = largeCrl();
    for (auto _ : state) {
        const auto crl = vex::decoded<VEXASNCertificateListEx>(emptyCrl());
        addEntries(crl->tbsCertList.revokedCertificates);
        require(VEXASNUtility::getDEREncoding(*crl) == expected);
    }
}

// Writing what was read, beside libcrypto's i2d of the same objects

/// The same CRL with an indefinite length for the whole and for its signed part (X.690, 8.1.3.6), which
/// no DER writer gives.
const VEXBuffer& largeCrlInBer() {
    static const VEXBuffer ber = [] {
        VEXASNCBuffer whole = largeCrl().get();
        VEXASNHeader header;
        require(header.read(whole) == 0);
        VEXASNCBuffer signedPart = whole;
        require(header.read(signedPart) == 0);
        VEXASNCBuffer rest = whole;
        rest.skip(whole.size() - signedPart.size() + header.length);
        VEXASNBuffer out;
        const unsigned char indefinite[] = {0x30, 0x80}, endOfContents[] = {0, 0};
        out.append(indefinite, 2);
        out.append(indefinite, 2);
        out.append(signedPart.first(header.length));
        out.append(endOfContents, 2);
        out.append(rest);
        out.append(endOfContents, 2);
        return VEXBuffer(std::move(out));
    }();
    return ber;
}

template <class Object>
void writeAsRead(benchmark::State& state, const Object& object, unsigned long length) {
    for (auto _ : state) {
        VEXASNBuffer out;
        require(object.write(out) == 0 && out.size() == length);
    }
}

template <class Object>
void writeLibcrypto(benchmark::State& state, Object* object, int (*i2d)(const Object*, unsigned char**)) {
    for (auto _ : state) {
        unsigned char* der = nullptr;
        require(i2d(object, &der) > 0);
        OPENSSL_free(der);
    }
}

void writeRoots(benchmark::State& state) {
    std::vector<std::unique_ptr<VEXASNx509Certificate>> read;
    for (const auto& root : test::roots())
        read.push_back(vex::decoded<VEXASNx509Certificate>(root.der));
    for (auto _ : state) {
        for (const auto& certificate : read) {
            VEXASNBuffer out;
            require(certificate->write(out) == 0);
        }
    }
}

void writeRootsLibcrypto(benchmark::State& state) {
    std::vector<Owned<X509>> read;
    for (const auto& root : test::roots()) {
        const unsigned char* octets = root.der.getValue();
        read.emplace_back(d2i_X509(nullptr, &octets, static_cast<long>(root.der.getLength())), X509_free);
    }
    for (auto _ : state) {
        for (const auto& certificate : read) {
            unsigned char* der = nullptr;
            require(i2d_X509(certificate.get(), &der) > 0);
            OPENSSL_free(der);
        }
    }
}

void writeCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *vex::decoded<VEXASNCertificateList>(der), der.getLength());
}

void writeFullCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *vex::decoded<VEXASNCertificateListEx>(der), der.getLength());
}

/// Also the heap that the write holds at its peak, beside its output, for each octet it writes.
void writeFullCrlFromBer(benchmark::State& state) {
    const VEXBuffer& ber = largeCrlInBer();
    const auto crl = vex::decoded<VEXASNCertificateListEx>(ber);
    writeAsRead(state, *crl, ber.getLength());
    VEXASNBuffer out;
    out.reserve(ber.getLength());
    const std::size_t peak = bench::peakHeapOf([&] { require(crl->write(out) == 0); });
    state.counters["heap"] = static_cast<double>(peak) / static_cast<double>(ber.getLength());
}

/// After a setter that leaves the value as it was, which has the write check what it kept.
template <class Object>
std::unique_ptr<Object> readAndSetAgain(const VEXBuffer& der) {
    auto object = vex::decoded<Object>(der);
    VEXASNMerinTime& thisUpdate = object->tbsCertList.thisUpdate;
    VEXASNUTCDateTime time{};
    require(thisUpdate.get_value(time) == 0 && thisUpdate.set_value(time) == 0);
    return object;
}

void writeRootsAfterSetter(benchmark::State& state) {
    std::vector<std::unique_ptr<VEXASNx509Certificate>> read;
    for (const auto& root : test::roots()) {
        read.push_back(vex::decoded<VEXASNx509Certificate>(root.der));
        VEXASNInteger& serial = read.back()->tbsCertificate.serialNumber;
        VEXASNCBuffer octets;
        require(serial.get_view(octets) == 0);
        const VEXBuffer same(octets);
        require(serial.set_value(same.getValue(), same.getLength()) == 0);
    }
    for (auto _ : state) {
        for (const auto& certificate : read) {
            VEXASNBuffer out;
            require(certificate->write(out) == 0);
        }
    }
}

void writeCrlAfterSetter(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *readAndSetAgain<VEXASNCertificateList>(der), der.getLength());
}

void writeFullCrlAfterSetter(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *readAndSetAgain<VEXASNCertificateListEx>(der), der.getLength());
}

void writeCrlLibcrypto(benchmark::State& state) {
    const auto crl = theirDecoded(largeCrl());
    writeLibcrypto(state, crl.get(), i2d_X509_CRL);
}

/// Sets the version to the one it holds, which tells the CRL of a change that changed nothing.
template <class Object>
void setAgain(Object& crl) {
    long version = 0;
    require(crl.tbsCertList.version.get_value(version) == 0 &&
            crl.tbsCertList.version.set_value(version) == 0);
}

/// Each write is the first after a setter, and so checks what the CRL kept. Also the heap that one such
/// write holds at its peak, beside its output, for each octet it writes.
void writeFullCrlFirstAfterSetter(benchmark::State& state, const VEXBuffer& read) {
    const auto crl = vex::decoded<VEXASNCertificateListEx>(read);
    for (auto _ : state) {
        setAgain(*crl);
        VEXASNBuffer out;
        require(crl->write(out) == 0 && out.size() == read.getLength());
    }
    setAgain(*crl);
    VEXASNBuffer out;
    out.reserve(read.getLength());
    const std::size_t peak = bench::peakHeapOf([&] { require(crl->write(out) == 0); });
    state.counters["heap"] = static_cast<double>(peak) / static_cast<double>(read.getLength());
}

void writeFullCrlFirstAfterSetterFromDer(benchmark::State& state) {
    writeFullCrlFirstAfterSetter(state, largeCrl());
}

void writeFullCrlFirstAfterSetterFromBer(benchmark::State& state) {
    writeFullCrlFirstAfterSetter(state, largeCrlInBer());
}

/// Its setters leave libcrypto's cached encoding alone, but once this has encoded the signed part anew, each
/// i2d encodes it anew, as after a change.
void writeCrlFirstAfterSetterLibcrypto(benchmark::State& state) {
    const auto crl = theirDecoded(largeCrl());
    require(i2d_re_X509_CRL_tbs(crl.get(), nullptr) > 0);
    writeLibcrypto(state, crl.get(), i2d_X509_CRL);
}

BENCHMARK(writeRoots);
BENCHMARK(writeRootsLibcrypto);
BENCHMARK(writeCrl);
BENCHMARK(writeFullCrl);
BENCHMARK(writeFullCrlFromBer);
BENCHMARK(writeCrlLibcrypto);
BENCHMARK(writeRootsAfterSetter);
BENCHMARK(writeCrlAfterSetter);
BENCHMARK(writeFullCrlAfterSetter);
BENCHMARK(writeFullCrlFirstAfterSetterFromDer);
BENCHMARK(writeFullCrlFirstAfterSetterFromBer);
BENCHMARK(writeCrlFirstAfterSetterLibcrypto);
BENCHMARK(decodeRoots);
BENCHMARK(decodeRootsLibcrypto);
BENCHMARK(searchCrl);
BENCHMARK(searchCrlLibcrypto);
BENCHMARK(decodeCrl);
BENCHMARK(decodeCrlLibcrypto);
BENCHMARK(buildCrl);
BENCHMARK(buildCrlLibcrypto);

const bench::Figure figures[] = {
    {"decode the roots: libcrypto / ours", ratio("decodeRootsLibcrypto", "decodeRoots"), AT_LEAST, 10},
    {"decode and search a large CRL: libcrypto / ours", ratio("searchCrlLibcrypto", "searchCrl"), AT_LEAST,
     25},
    {"heap held by that CRL / its size", bench::counter("searchCrl", "heap"), AT_MOST, 2},
    {"decode it in the full form: ours / libcrypto", ratio("decodeCrl", "decodeCrlLibcrypto"), AT_MOST, 3},
    {"build and encode it: ours / libcrypto", ratio("buildCrl", "buildCrlLibcrypto"), AT_MOST, 3},
    {"write the roots as read: ours / libcrypto", ratio("writeRoots", "writeRootsLibcrypto"), AT_MOST, 1},
    {"write that CRL as read: ours / libcrypto", ratio("writeCrl", "writeCrlLibcrypto"), AT_MOST, 2},
    {"write it as read in the full form: ours / libcrypto", ratio("writeFullCrl", "writeCrlLibcrypto"),
     AT_MOST, 3},
    {"write it read from BER in the full form / from DER", ratio("writeFullCrlFromBer", "writeFullCrl"),
     AT_MOST, 3},
    {"heap that write holds beside its output / its size", bench::counter("writeFullCrlFromBer", "heap"),
     AT_MOST, 3},
    {"the first write after a setter in the full form: ours / libcrypto",
     ratio("writeFullCrlFirstAfterSetterFromDer", "writeCrlFirstAfterSetterLibcrypto"), AT_MOST, 3},
    {"heap that write holds beside its output / its size",
     bench::counter("writeFullCrlFirstAfterSetterFromDer", "heap"), AT_MOST, 3},
    {"the same read from BER / from DER",
     ratio("writeFullCrlFirstAfterSetterFromBer", "writeFullCrlFirstAfterSetterFromDer"), AT_MOST, 3},
    {"heap that write holds beside its output / its size",
     bench::counter("writeFullCrlFirstAfterSetterFromBer", "heap"), AT_MOST, 3},
};

}  // namespace
