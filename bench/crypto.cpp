// Digests and signature checks, against libcrypto.

#include <vex/zrt.h>

#include <malloc.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/roots.h"
#include "figures.h"

namespace {

using bench::AT_LEAST;
using bench::AT_MOST;
using bench::ratio;

// Times digests of one repeated message and signature checks of root certificates, each beside
// libcrypto doing the same work. The benchmarks prepare their input before the timed loop, so that
// setting it up is not measured. The figures refer to the benchmarks by function, capture and
// argument, and are worked out from the kept times once the run is over.
constexpr long small = 64;
constexpr long chunk = 1 << 10;
constexpr long large = 16 << 20;

// size may be at most large, the length of the one string. The first call builds it, which is why
// callers ask for their message before the timed loop.
VEXASNCBuffer message(long size) {
    static const std::string bytes(large, 'x');
    return VEXASNCBuffer(bytes).first(size);
}

void theirDigest(benchmark::State& state, const char* name) {
    // Fetched once, since a fetch inside the loop would add libcrypto's lookup by name to each
    // digest.
    const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> type(EVP_MD_fetch(nullptr, name, nullptr),
                                                               EVP_MD_free);
    const VEXASNCBuffer data = message(state.range(0));
    unsigned char digest[EVP_MAX_MD_SIZE];
    for (auto _ : state)
        EVP_Digest(data.data(), data.size(), digest, nullptr, type.get(), nullptr);
}
BENCHMARK_CAPTURE(theirDigest, SHA256, "SHA256")->Arg(small)->Arg(large);
BENCHMARK_CAPTURE(theirDigest, SHA512, "SHA512")->Arg(large);

void utilitySHA256(benchmark::State& state) {
    const VEXASNCBuffer data = message(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(VEXKRYUtility::digestData_SHA256(data));
}
BENCHMARK(utilitySHA256)->Arg(small)->Arg(large);

void heldSHA256(benchmark::State& state) {
    const VEXASNCBuffer data = message(state.range(0));
    const VEXKRYAlgorithmFactory& provider = VEXKRYUtility::getDefaultAlgorithmFactory();
    for (auto _ : state)
        benchmark::DoNotOptimize(VEXKRYUtility::digestData_SHA256(data, &provider));
}
BENCHMARK(heldSHA256)->Arg(small);

// These must equal the names that the reporter builds: 16 << 20 is 16777216. A name that matches
// no run drops its figure from the table. They stand above the figures that use them, because the
// statics of one source file are initialized in order.
const std::string theirs256 = "theirDigest/SHA256/16777216", theirs512 = "theirDigest/SHA512/16777216";

// Both sides digest the same octets, so their time divided by ours is our rate over theirs: 9 ms
// against 12 ms gives 0.75, a miss.
const bench::Figure largeDigest("SHA-256 of 16 MiB, null factory: rate / libcrypto's",
                                ratio(theirs256, "utilitySHA256/16777216"), AT_LEAST, 0.9);
const bench::Figure smallDigest("SHA-256 of 64 bytes, null factory: us over libcrypto",
                                bench::excess("utilitySHA256/64", "theirDigest/SHA256/64"), AT_MOST, 10);
const bench::Figure nullFactory("SHA-256 of 64 bytes: null factory / the provider held",
                                ratio("utilitySHA256/64", "heldSHA256/64"), AT_MOST, 2);

double heapBytes() {
    // Blocks that malloc maps on their own count only in hblkhd, so uordblks alone would miss
    // large ones.
    const auto heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

void builtInDigest(benchmark::State& state, VEXRedezodsKRYUtility::Algorithm::ID id) {
    const VEXASNCBuffer data = message(large);
    VEXRedezodsKRYDigestAlgorithm hash(id);
    // Read once the message and hash exist, so that neither counts. The second reading comes while
    // hash is still alive, and so includes what it has kept.
    const double before = heapBytes();
    for (auto _ : state) {
        hash.digestDataInit();
        // take must shorten rest, or the loop would not end. Pieces of 1 KiB make 16,384 updates
        // of the message, and large makes one.
        for (VEXASNCBuffer rest = data; !rest.empty();)
            hash.digestDataUpdate(rest.take(state.range(0)));
        benchmark::DoNotOptimize(hash.digestDataFinal());
    }
    state.counters["heapKiB"] = (heapBytes() - before) / chunk;
}
BENCHMARK_CAPTURE(builtInDigest, SHA256, VEXRedezodsKRYUtility::Algorithm::SHA256)->Arg(chunk)->Arg(large);
BENCHMARK_CAPTURE(builtInDigest, SHA512, VEXRedezodsKRYUtility::Algorithm::SHA512)->Arg(chunk)->Arg(large);

const bench::Figure builtInFigures[] = {
    {"built-in SHA-256, whole: rate / libcrypto's", ratio(theirs256, "builtInDigest/SHA256/16777216"),
     AT_LEAST, 0.15},
    {"built-in SHA-256, 1 KiB updates: rate / libcrypto's", ratio(theirs256, "builtInDigest/SHA256/1024"),
     AT_LEAST, 0.15},
    {"built-in SHA-512, whole: rate / libcrypto's", ratio(theirs512, "builtInDigest/SHA512/16777216"),
     AT_LEAST, 0.35},
    {"built-in SHA-512, 1 KiB updates: rate / libcrypto's", ratio(theirs512, "builtInDigest/SHA512/1024"),
     AT_LEAST, 0.35},
    {"built-in SHA-512: KiB of heap held for 16 MiB", bench::counter("builtInDigest/SHA512/1024", "heapKiB"),
     AT_MOST, 4},
};

bool weVerify(const VEXBuffer& der) {
    return VEXKRYUtility::isSelfSigned(*vex::decoded<VEXASNx509Certificate>(der));
}

bool theyVerify(const VEXBuffer& der) {
    // d2i_X509 moves the pointer it is given past what it has read, so it gets a copy.
    const unsigned char* octets = der.getValue();
    const std::unique_ptr<X509, decltype(&X509_free)> root(
        d2i_X509(nullptr, &octets, static_cast<long>(der.getLength())), X509_free);
    // An error gives a negative number, which a plain test for truth would take for success.
    return X509_verify(root.get(), X509_get0_pubkey(root.get())) == 1;
}

void verifyRsaRoots(benchmark::State& state, bool (*verify)(const VEXBuffer&)) {
    std::vector<VEXBuffer> rsaRoots;
    // Both variants run over the roots that our own check accepts, chosen before the timing
    // starts.
    for (const test::Root& root : test::roots())
        if (weVerify(root.der))
            rsaRoots.push_back(root.der);
    // all_of is true of an empty list, so having no roots is tested separately. One iteration goes
    // through the whole list.
    for (auto _ : state)
        if (rsaRoots.empty() || !std::all_of(rsaRoots.begin(), rsaRoots.end(), verify))
            state.SkipWithError("a root did not verify");
}
BENCHMARK_CAPTURE(verifyRsaRoots, ours, weVerify);
BENCHMARK_CAPTURE(verifyRsaRoots, theirs, theyVerify);

const bench::Figure rootCheck("decode and verify an RSA root: time / libcrypto's",
                              ratio("verifyRsaRoots/ours", "verifyRsaRoots/theirs"), AT_MOST, 1);

}  // namespace
