// The subject of every root as RFC 2253 text.

#include <vex/zrt.h>

#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "../tests/support/roots.h"
#include "figures.h"

namespace {

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

// Decodes each root with libcrypto. The deleter's type is a plain function pointer, so every
// element has to be given X509_free along with its certificate.
std::vector<Certificate> rootCertificates() {
    std::vector<Certificate> all;
    for (const auto& root : test::roots()) {
        // d2i_X509 moves the pointer it is given past what it read, so it gets a local one.
        const unsigned char* octets = root.der.getValue();
        all.emplace_back(d2i_X509(nullptr, &octets, static_cast<long>(root.der.getLength())), X509_free);
    }
    return all;
}

// Takes the DER of each subject out of libcrypto's certificate and decodes it again with the
// library, so that both benchmarks print the same names.
std::vector<std::unique_ptr<VEXASNx500Name>> rootSubjects() {
    std::vector<std::unique_ptr<VEXASNx500Name>> all;
    for (const auto& certificate : rootCertificates()) {
        const unsigned char* octets = nullptr;
        std::size_t count = 0;
        // The octets still belong to the certificate, so they are decoded while the vector that
        // the loop walks keeps it alive.
        X509_NAME_get0_der(X509_get_subject_name(certificate.get()), &octets, &count);
        all.push_back(vex::decoded<VEXASNx500Name>(VEXASNCBuffer(octets, count)));
    }
    return all;
}

void printNames(benchmark::State& state) {
    const auto subjects = rootSubjects();
    for (auto _ : state) {
        for (const auto& subject : subjects) {
            // As if it had just been decoded, which is when names are printed.
            subject->invalidate_encoding();
            benchmark::DoNotOptimize(VEXASNUtility::getRFC2253String(*subject, false, VEXASN_REP_UTF8));
        }
    }
}
BENCHMARK(printNames);

void printNamesWithLibcrypto(benchmark::State& state) {
    const auto certificates = rootCertificates();
    const std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new(BIO_s_mem()), BIO_free);
    for (auto _ : state) {
        for (const auto& certificate : certificates) {
            // Without the reset the text of every name in every iteration would pile up in the one
            // BIO.
            BIO_reset(text.get());
            X509_NAME_print_ex(text.get(), X509_get_subject_name(certificate.get()), 0, XN_FLAG_RFC2253);
        }
    }
}
BENCHMARK(printNamesWithLibcrypto);

// The two strings are the names that BENCHMARK takes from the functions, so a renamed function
// must be renamed here too.
const bench::Figure printing("getRFC2253String / X509_NAME_print_ex",
                             bench::ratio("printNames", "printNamesWithLibcrypto"), bench::AT_MOST, 3);

}  // namespace
