// Certificates and CRLs, against libcrypto.

#include <vex/zrt.h>

#include <malloc.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

#include "../tests/support/roots.h"
#include "crl.h"
#include "figures.h"
#include "heap.h"

namespace {

using bench::AT_LEAST;
using bench::AT_MOST;
using bench::emptyCrl;
using bench::largeCrl;
using bench::lastSerial;
using bench::Owned;
using bench::ratio;
using bench::require;
using bench::theirDecoded;

// Each certificate is also freed within the loop, so the time covers decoding and freeing, as it
// does in decodeRoots.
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

// Decodes the CRL anew for each search, as searchCrl does, so the time is that of getting from DER
// to an answer. The serial number looked for is the last one listed, so a search that walks the
// entries in order has to pass them all.
void searchCrlLibcrypto(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    const Owned<ASN1_INTEGER> serial(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    ASN1_INTEGER_set(serial.get(), lastSerial);
    X509_REVOKED* entry = nullptr;
    // The entry found belongs to the decoded CRL, which is gone at the end of the statement, so
    // the pointer must not be followed afterwards. A result of 2 would mean an entry that was
    // removed from the CRL, so only 1 will do.
    for (auto _ : state)
        require(X509_CRL_get0_by_serial(theirDecoded(der).get(), &entry, serial.get()) == 1);
}

void decodeCrlLibcrypto(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    for (auto _ : state)
        require(theirDecoded(der) != nullptr);
}

// Starts from the CRL without entries, adds them and encodes the whole. Only the length is
// compared with that of the large CRL, whereas buildCrl compares every octet.
void buildCrlLibcrypto(benchmark::State& state) {
    const long length = static_cast<long>(largeCrl().getLength());
    for (auto _ : state) {
        const auto crl = theirDecoded(emptyCrl());
        bench::addTheirEntries(*crl);
        // Given no buffer, it encodes once less than if it were asked for the length first.
        unsigned char* der = nullptr;
        require(i2d_X509_CRL(crl.get(), &der) == length);
        OPENSSL_free(der);
    }
}

// The same with this library

void addEntries(VEXASNRevokedCertificates& entries) {
    std::tm date{};
    gmtime_r(&bench::revokedAt, &date);
    // One reason object is reused for all entries; only its encoding goes into the extension.
    VEXASNXCRLReason reason;
    for (long serial = bench::firstSerial; serial <= lastSerial; ++serial) {
        VEXASNRevokedCertificate& entry = *entries.add_child();
        entry.userCertificate.set_value(serial);
        entry.revocationDate.set_value(&date);
        reason.set_value(bench::reasonFor(serial));
        VEXASNx509Extension& extension = *entry.crlEntryExtensions.add_child();
        extension.extnID.set_value(bench::reasonCode);
        // The value of an extension is an octet string that holds DER, so the reason is encoded by
        // itself first.
        extension.extnValue.set_value(VEXASNUtility::getDEREncoding(reason).get());
    }
}

// Blocks that malloc maps on their own, as it does for large ones, are counted in hblkhd and not
// in uordblks, so both are needed. As doubles, the figures can be subtracted even if the heap has
// shrunk.
double heapInUse() {
    const auto heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// The heap grown by decoding, divided by the size of the DER: 6 MB more for a CRL of 4 MB gives
// 1.5. The CRL must still be alive at the second reading, and is, since it is destroyed only after
// the result is computed.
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

// The counterpart of searchCrlLibcrypto. `entry` receives what was found and is reused by all
// iterations.
void searchCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    VEXASNInteger serial;
    serial.set_value(lastSerial);
    VEXASNRevokedCertificate entry;
    for (auto _ : state)
        require(vex::decoded<VEXASNCertificateList>(der)->tbsCertList.findRevokedCertificate(serial, entry));
    // Measured after the loop, so it adds nothing to the time. The figure for the heap held by the
    // CRL reads this counter by its name.
    state.counters["heap"] = heapHeldPerOctet(der);
}

// Uses VEXASNCertificateListEx, the full form of the figures, while searchCrl uses the working
// form, VEXASNCertificateList.
void decodeCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    for (auto _ : state)
        vex::decoded<VEXASNCertificateListEx>(der);
}

// The counterpart of buildCrlLibcrypto: decodes the CRL without entries, adds them and encodes it.
// The comparison with the expected DER is part of the time.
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
        // Reading a header moves the buffer past it, so from here on `whole` is the content of the
        // outer SEQUENCE.
        require(header.read(whole) == 0);
        VEXASNCBuffer signedPart = whole;
        // The header is reused: its length is now that of the signed part, and `signedPart` starts
        // at that part's content.
        require(header.read(signedPart) == 0);
        VEXASNCBuffer rest = whole;
        // Skips the signed part with its header, leaving the signature algorithm and the
        // signature. The difference in size is the length of the header: with one of 4 octets and
        // 500 of content, 504 are skipped.
        rest.skip(whole.size() - signedPart.size() + header.length);
        VEXASNBuffer out;
        // A SEQUENCE tag with the length octet 0x80, which means that the content runs until two
        // zero octets.
        const unsigned char indefinite[] = {0x30, 0x80}, endOfContents[] = {0, 0};
        // One opening for the whole and one for the signed part. Each needs its own end, the inner
        // one before `rest` and the outer one after it.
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

/// Into a buffer that the caller did not size, as callers write, or into one sized beforehand.
enum Output { UNSIZED, PRESIZED };

// Writes an object that was read before the loop and checks that the output is as long as what was
// read. The buffer is new in every iteration, so its allocation is timed, also when it is reserved
// in one step.
template <class Object>
void writeAsRead(benchmark::State& state, const Object& object, unsigned long length,
                 Output output = UNSIZED) {
    for (auto _ : state) {
        VEXASNBuffer out;
        if (output == PRESIZED)
            out.reserve(length);
        require(object.write(out) == 0 && out.size() == length);
    }
}

// i2d allocates the output itself when the pointer is null, so each iteration pays for a new
// buffer here too and has to free it.
template <class Object>
void writeLibcrypto(benchmark::State& state, Object* object, int (*i2d)(const Object*, unsigned char**)) {
    for (auto _ : state) {
        unsigned char* der = nullptr;
        require(i2d(object, &der) > 0);
        OPENSSL_free(der);
    }
}

// All roots are read before the loop, so only the writing is timed, as in writeRootsLibcrypto.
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

// The pointer `octets` is only for d2i_X509 to move; the certificates own what they were decoded
// into and are freed with the vector.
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
    // The decoded CRL is a temporary that lives until writeAsRead returns, so every iteration
    // writes the same object.
    writeAsRead(state, *vex::decoded<VEXASNCertificateList>(der), der.getLength());
}

// The same octets as in writeCrl, but read in the full form.
void writeFullCrl(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *vex::decoded<VEXASNCertificateListEx>(der), der.getLength());
}

void writeCrlPresized(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *vex::decoded<VEXASNCertificateList>(der), der.getLength(), PRESIZED);
}

void writeFullCrlPresized(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *vex::decoded<VEXASNCertificateListEx>(der), der.getLength(), PRESIZED);
}

/// Also the heap that the write holds at its peak, beside its output, for each octet it writes.
void writeFullCrlFromBer(benchmark::State& state) {
    const VEXBuffer& ber = largeCrlInBer();
    const auto crl = vex::decoded<VEXASNCertificateListEx>(ber);
    // The expected length is that of the BER, so the write has to give the indefinite lengths back
    // as they were read.
    writeAsRead(state, *crl, ber.getLength());
    VEXASNBuffer out;
    // Room for the output is taken before the measurement starts, so the peak holds only what the
    // write needs besides.
    out.reserve(ber.getLength());
    const std::size_t peak = bench::peakHeapOf([&] { require(crl->write(out) == 0); });
    state.counters["heap"] = static_cast<double>(peak) / static_cast<double>(ber.getLength());
}

/// After a setter that leaves the value as it was, which has the write check what it kept.
template <class Object>
std::unique_ptr<Object> readAndSetAgain(const VEXBuffer& der) {
    // The setter runs once, before the loop of the caller. Only the first write there directly
    // follows it, unlike in writeFullCrlFirstAfterSetter, which calls its setter before every
    // write.
    auto object = vex::decoded<Object>(der);
    VEXASNMerinTime& thisUpdate = object->tbsCertList.thisUpdate;
    VEXASNUTCDateTime time{};
    require(thisUpdate.get_value(time) == 0 && thisUpdate.set_value(time) == 0);
    return object;
}

// Sets each serial number to the value it already has, once, and then times the writes as
// writeRoots does.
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

// As writeCrlAfterSetter, in the full form.
void writeFullCrlAfterSetter(benchmark::State& state) {
    const VEXBuffer& der = largeCrl();
    writeAsRead(state, *readAndSetAgain<VEXASNCertificateListEx>(der), der.getLength());
}

// The yardstick for most of the figures on writing: libcrypto writing an unchanged CRL.
void writeCrlLibcrypto(benchmark::State& state) {
    const auto crl = theirDecoded(largeCrl());
    writeLibcrypto(state, crl.get(), i2d_X509_CRL);
}

/// Sets the version to the one it holds, which tells the CRL of a change that changed nothing.
void setAgain(VEXASNCertificateListEx& crl) {
    long version = 0;
    // The setter runs only if the getter succeeded, so the 0 that `version` starts with is never
    // set by mistake.
    require(crl.tbsCertList.version.get_value(version) == 0 &&
            crl.tbsCertList.version.set_value(version) == 0);
}

/// Sets the signature to the one it holds, which has the next write check the whole.
template <class Crl>
void setSignatureAgain(Crl& crl) {
    unsigned char* bits = nullptr;
    unsigned long bitCount = 0;
    // The length is in bits, not octets.
    require(crl.signatureValue.get_value(bits, bitCount) == 0);
    // Rounded up to whole octets: 2048 bits take 256, and so do 2047. The setter gets a copy,
    // since `bits` points to what the signature itself handed out.
    const std::vector<unsigned char> same(bits, bits + (bitCount + 7) / 8);
    require(crl.signatureValue.set_value(same.data(), bitCount) == 0);
}

/// The same elements with every length in the long form of four octets, which X.690 (8.1.3.5) allows and DER
/// does not give.
VEXASNBuffer inLongForm(VEXASNCBuffer elements) {
    // Works through the elements one after the other and through constructed ones by recursion.
    // INTEGER 02 01 05 becomes 02 84 00 00 00 01 05, and around it a SEQUENCE with the length 3
    // gets the length 7. DER inside an octet string stays as it is, since that is a primitive
    // element.
    VEXASNBuffer out;
    while (!elements.empty()) {
        // The header is read from a second buffer, so that `elements` still begins with the tag,
        // which is needed twice below.
        VEXASNCBuffer content = elements;
        VEXASNHeader header;
        // An indefinite length would leave no count to copy by, and low tag bits that are all ones
        // would mean a tag of several octets, of which only the first is copied below.
        require(header.read(content) == 0 && !header.indefinite && (elements[0] & 0x1f) != 0x1f);
        VEXASNBuffer inner;
        if (header.constructed)
            inner = inLongForm(content.first(header.length));
        else
            inner.append(content.first(header.length));
        // Known only now, since the inner elements have grown by their own longer headers.
        const unsigned long length = inner.size();
        // 0x84 says that four octets of length follow, the highest first.
        const unsigned char lengthOctets[] = {
            0x84, static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
            static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
        out.append(elements[0]);
        out.append(lengthOctets, sizeof lengthOctets);
        out.append(inner);
        // `content` begins right after the header, so skipping the content leads to the next
        // element on the same level.
        elements = content;
        elements.skip(header.length);
    }
    return out;
}

// Converted once and kept. Its octets are not those of largeCrl(), so writes of a CRL read from it
// are checked against its own length.
const VEXBuffer& largeCrlInLongForm() {
    static const VEXBuffer read = [] { return VEXBuffer(inLongForm(largeCrl().get())); }();
    return read;
}

/// Each write is the first after `setter`, and so checks what the CRL kept. Also the heap that one such
/// write holds at its peak, beside its output, for each octet it writes.
template <class Crl = VEXASNCertificateListEx>
void writeFullCrlFirstAfterSetter(benchmark::State& state, const VEXBuffer& read, void (*setter)(Crl&),
                                  int (*hook)(VEXASNAny*) = nullptr, Crl** hooked = nullptr) {
    const auto crl = vex::decoded<Crl>(read);
    // The hook is a plain function and gets only the parameters, so it finds the CRL through the
    // global that `hooked` points to. Whoever passes a hook must pass that pointer too.
    if (hook) {
        *hooked = crl.get();
        crl->signatureAlgorithm.parameters.set_preencode(hook);
    }
    for (auto _ : state) {
        // Called again before every write, since the write before it may have settled what the
        // last setter disturbed. The time of the setter is included.
        setter(*crl);
        VEXASNBuffer out;
        require(crl->write(out) == 0 && out.size() == read.getLength());
    }
    // Once more, so that the write whose heap is measured is also the first after a setter. The
    // output is reserved beforehand and stays out of the peak.
    setter(*crl);
    VEXASNBuffer out;
    out.reserve(read.getLength());
    const std::size_t peak = bench::peakHeapOf([&] { require(crl->write(out) == 0); });
    state.counters["heap"] = static_cast<double>(peak) / static_cast<double>(read.getLength());
    // The CRL is destroyed when this returns, and the global must not go on pointing to it.
    if (hook)
        *hooked = nullptr;
}

/// What the hooks below take pointers into, during the check of the write.
VEXASNCertificateList* hookedCrl = nullptr;
// One for each form, since the two are different types.
VEXASNCertificateListEx* hookedFullCrl = nullptr;

/// Takes the pointer that the getter of the entries hands out, which writes into them.
int takeTheEntries(VEXASNAny* /*parameters*/) {
    // Neither variable is used afterwards; asking for the pointer is the whole work of the hook.
    unsigned char* octets = nullptr;
    unsigned long count = 0;
    // In the working form all the entries are one VEXASNAny, while the full form has a list of
    // them, which the next hook walks.
    const VEXASNAny& entries = hookedCrl->tbsCertList.revokedCertificates;
    require(entries.get_value(octets, count) == 0);
    return 0;
}

/// Takes the pointer to every serial of the entries.
int takeEverySerial(VEXASNAny* /*parameters*/) {
    // One call of the getter for each entry, so a cost that each call brought with it would be
    // multiplied by the number of entries.
    for (const auto& entry : hookedFullCrl->tbsCertList.revokedCertificates) {
        unsigned char* octets = nullptr;
        unsigned long count = 0;
        require(entry.userCertificate.get_value(octets, count) == 0);
    }
    return 0;
}

void writeCrlFirstAfterSignatureSetter(benchmark::State& state) {
    // No hook here: this is what the run with takeTheEntries is divided by.
    writeFullCrlFirstAfterSetter<VEXASNCertificateList>(state, largeCrl(), setSignatureAgain);
}

void writeCrlFirstAfterSignatureSetterTakingTheEntries(benchmark::State& state) {
    writeFullCrlFirstAfterSetter<VEXASNCertificateList>(state, largeCrl(), setSignatureAgain, takeTheEntries,
                                                        &hookedCrl);
}

void writeFullCrlFirstAfterSignatureSetterTakingEverySerial(benchmark::State& state) {
    // Divided in the figures by writeFullCrlFirstAfterSignatureSetterFromDer, which does the same
    // without the hook.
    writeFullCrlFirstAfterSetter(state, largeCrl(), setSignatureAgain<VEXASNCertificateListEx>,
                                 takeEverySerial, &hookedFullCrl);
}

void writeFullCrlFirstAfterSetterFromDer(benchmark::State& state) {
    writeFullCrlFirstAfterSetter(state, largeCrl(), setAgain);
}

void writeFullCrlFirstAfterSetterFromBer(benchmark::State& state) {
    // The CRL is read from BER, and the output must again be as long as that BER.
    writeFullCrlFirstAfterSetter(state, largeCrlInBer(), setAgain);
}

void writeFullCrlFirstAfterSignatureSetterFromDer(benchmark::State& state) {
    writeFullCrlFirstAfterSetter(state, largeCrl(), setSignatureAgain<VEXASNCertificateListEx>);
}

void writeFullCrlFirstAfterSignatureSetterInLongForm(benchmark::State& state) {
    writeFullCrlFirstAfterSetter(state, largeCrlInLongForm(), setSignatureAgain<VEXASNCertificateListEx>);
}

/// Its setters leave libcrypto's cached encoding alone, but once this has encoded the signed part anew, each
/// i2d encodes it anew, as after a change.
void writeCrlFirstAfterSetterLibcrypto(benchmark::State& state) {
    const auto crl = theirDecoded(largeCrl());
    // With null in place of a buffer only the length comes back, so there is nothing to free.
    require(i2d_re_X509_CRL_tbs(crl.get(), nullptr) > 0);
    writeLibcrypto(state, crl.get(), i2d_X509_CRL);
}

/// The DER of the values of a CRL read in the working form, by which a key database keys it.
void valuesDerOfCrl(benchmark::State& state) {
    // The expected result is the DER the CRL was read from, since it was in DER already. The
    // comparison is timed along with the encoding.
    const VEXBuffer& der = largeCrl();
    const auto crl = vex::decoded<VEXASNCertificateList>(der);
    for (auto _ : state)
        require(VEXASNUtility::getValuesDEREncoding(*crl) == der);
}

void valuesDerOfSignedPart(benchmark::State& state) {
    const auto crl = vex::decoded<VEXASNCertificateList>(largeCrl());
    // What getDEREncoding gives for the signed part, made once, is the measure for every iteration
    // below.
    const VEXBuffer signedPart = VEXASNUtility::getDEREncoding(crl->tbsCertList);
    for (auto _ : state)
        require(VEXASNUtility::getValuesDEREncoding(crl->tbsCertList) == signedPart);
}

/// The same for a CRL whose entries mix layouts, beside i2d of that CRL.
void valuesDerOfMixedCrl(benchmark::State& state) {
    const VEXBuffer& der = bench::mixedCrl();
    const auto crl = vex::decoded<VEXASNCertificateList>(der);
    for (auto _ : state)
        require(VEXASNUtility::getValuesDEREncoding(*crl) == der);
}

void writeMixedCrlLibcrypto(benchmark::State& state) {
    // A yardstick of its own for the mixed CRL, so that both sides of that ratio handle the same
    // entries.
    const auto crl = theirDecoded(bench::mixedCrl());
    writeLibcrypto(state, crl.get(), i2d_X509_CRL);
}

// Each function is registered under its own name, and the figures look the runs up by these names
// as strings, so the compiler will not notice a name that no longer matches.
BENCHMARK(valuesDerOfCrl);
BENCHMARK(valuesDerOfMixedCrl);
BENCHMARK(writeMixedCrlLibcrypto);
BENCHMARK(valuesDerOfSignedPart);
BENCHMARK(writeRoots);
BENCHMARK(writeRootsLibcrypto);
BENCHMARK(writeCrl);
BENCHMARK(writeFullCrl);
BENCHMARK(writeCrlPresized);
BENCHMARK(writeFullCrlPresized);
BENCHMARK(writeFullCrlFromBer);
BENCHMARK(writeCrlLibcrypto);
// These three runs after a single setter are reported, but no figure below sets a bound for them.
BENCHMARK(writeRootsAfterSetter);
BENCHMARK(writeCrlAfterSetter);
BENCHMARK(writeFullCrlAfterSetter);
BENCHMARK(writeFullCrlFirstAfterSetterFromDer);
BENCHMARK(writeFullCrlFirstAfterSetterFromBer);
BENCHMARK(writeFullCrlFirstAfterSignatureSetterFromDer);
BENCHMARK(writeFullCrlFirstAfterSignatureSetterInLongForm);
BENCHMARK(writeCrlFirstAfterSignatureSetter);
BENCHMARK(writeCrlFirstAfterSignatureSetterTakingTheEntries);
BENCHMARK(writeFullCrlFirstAfterSignatureSetterTakingEverySerial);
BENCHMARK(writeCrlFirstAfterSetterLibcrypto);
BENCHMARK(decodeRoots);
BENCHMARK(decodeRootsLibcrypto);
BENCHMARK(searchCrl);
BENCHMARK(searchCrlLibcrypto);
BENCHMARK(decodeCrl);
BENCHMARK(decodeCrlLibcrypto);
BENCHMARK(buildCrl);
BENCHMARK(buildCrlLibcrypto);

// The first two ratios divide libcrypto's time by the library's, so more is better and the bound
// is a minimum. All the others are maxima: times of the library over a yardstick, or the heap
// counters of the runs. A label such as "that write" or "the same" refers to the entries before
// it, so the order matters to the reader.
const bench::Figure figures[] = {
    {"decode the roots: libcrypto / ours", ratio("decodeRootsLibcrypto", "decodeRoots"), AT_LEAST, 10},
    {"decode and search a large CRL: libcrypto / ours", ratio("searchCrlLibcrypto", "searchCrl"), AT_LEAST,
     25},
    {"heap held by that CRL / its size", bench::counter("searchCrl", "heap"), AT_MOST, 2},
    {"decode it in the full form: ours / libcrypto", ratio("decodeCrl", "decodeCrlLibcrypto"), AT_MOST, 3},
    {"build and encode it: ours / libcrypto", ratio("buildCrl", "buildCrlLibcrypto"), AT_MOST, 3},
    {"write the roots as read: ours / libcrypto", ratio("writeRoots", "writeRootsLibcrypto"), AT_MOST, 1},
    {"write that CRL as read into a new buffer: ours / libcrypto", ratio("writeCrl", "writeCrlLibcrypto"),
     AT_MOST, 1.5},
    {"the same into a buffer sized beforehand: ours / libcrypto",
     ratio("writeCrlPresized", "writeCrlLibcrypto"), AT_MOST, 1.5},
    // Twice what the library took before it kept the octets as read, measured beside the same i2d.
    {"the DER of its values, read in the working form: ours / libcrypto's i2d",
     ratio("valuesDerOfCrl", "writeCrlLibcrypto"), AT_MOST, 7},
    {"the DER of its signed part's values: ours / libcrypto's i2d of the CRL",
     ratio("valuesDerOfSignedPart", "writeCrlLibcrypto"), AT_MOST, 6},
    {"the same for a CRL whose entries mix layouts: ours / libcrypto's i2d of it",
     ratio("valuesDerOfMixedCrl", "writeMixedCrlLibcrypto"), AT_MOST, 7},
    {"write it as read in the full form into a new buffer: ours / libcrypto",
     ratio("writeFullCrl", "writeCrlLibcrypto"), AT_MOST, 1.5},
    {"the same into a buffer sized beforehand: ours / libcrypto",
     ratio("writeFullCrlPresized", "writeCrlLibcrypto"), AT_MOST, 1.5},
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
    {"the first after a signature setter, read with long lengths / from DER",
     ratio("writeFullCrlFirstAfterSignatureSetterInLongForm", "writeFullCrlFirstAfterSignatureSetterFromDer"),
     AT_MOST, 3},
    {"heap that write holds beside its output / its size",
     bench::counter("writeFullCrlFirstAfterSignatureSetterInLongForm", "heap"), AT_MOST, 3},
    {"that first write of the working form, a hook taking the entries' pointer / no hook",
     ratio("writeCrlFirstAfterSignatureSetterTakingTheEntries", "writeCrlFirstAfterSignatureSetter"), AT_MOST,
     2},
    {"heap that write holds beside its output / its size",
     bench::counter("writeCrlFirstAfterSignatureSetterTakingTheEntries", "heap"), AT_MOST, 3},
    {"the same in the full form, a hook taking every serial's pointer / no hook",
     ratio("writeFullCrlFirstAfterSignatureSetterTakingEverySerial",
           "writeFullCrlFirstAfterSignatureSetterFromDer"),
     AT_MOST, 2},
    {"heap that write holds beside its output / its size",
     bench::counter("writeFullCrlFirstAfterSignatureSetterTakingEverySerial", "heap"), AT_MOST, 3},
};

}  // namespace
