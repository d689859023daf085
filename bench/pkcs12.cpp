// PKCS #12 files of one key and many certificates, against libcrypto.

#include <vex/zrt.h>

#include <openssl/pkcs12.h>

#include "../backends/common/libcrypto.h"
#include "../tests/support/roots.h"
#include "figures.h"

namespace {

using bench::AT_MOST;
using bench::ratio;

// Both counts are also part of the benchmark names in the figures, as in "pfxImport/1000", so a
// change here needs the same change there.
constexpr long few = 1'000;
constexpr long many = 10'000;
constexpr char password[] = "benchmark";
// Used for the encryption of the key and the certificates as well as for the MAC.
constexpr int iterations = 1024;

// Drops one reference to each certificate and then frees the stack itself. Null is allowed.
void freeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}

using Certificates = ossl::Owned<STACK_OF(X509), freeCertificates>;
using File = ossl::Owned<PKCS12, PKCS12_free>;

/// The roots of ca-certificates, as often as it takes.
Certificates theirCertificates(long count) {
    Certificates certificates(sk_X509_new_null());
    std::vector<ossl::Owned<X509, X509_free>> roots;
    for (const auto& root : test::roots()) {
        const unsigned char* octets = root.der.getValue();
        roots.emplace_back(d2i_X509(nullptr, &octets, static_cast<long>(root.der.getLength())));
    }
    // The index wraps around the roots: with 100 of them, number 100 would be the first root
    // again. The flag gives the stack a reference of its own for each entry, so a certificate may
    // stand in it many times and outlives the vector of roots, which goes when this returns.
    for (long index = 0; index < count; ++index)
        X509_add_cert(certificates.get(), roots[index % roots.size()].get(), X509_ADD_FLAG_UP_REF);
    return certificates;
}

/// Made by libcrypto, with triple DES throughout.
VEXBuffer fileOf(long certificateCount) {
    // Generating an RSA key is slow, so one key is made at the first call and serves files of
    // every size.
    static const ossl::Key key(EVP_RSA_gen(2048));
    constexpr int scheme = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    constexpr int withoutMac = -1;
    // PKCS12_create takes no digest for the MAC, so it is told to leave the MAC out, and the next
    // call adds one with SHA-1.
    const File file(PKCS12_create(password, nullptr, key.get(), nullptr,
                                  theirCertificates(certificateCount).get(), scheme, scheme, iterations,
                                  withoutMac, 0));
    PKCS12_set_mac(file.get(), password, -1, nullptr, 0, iterations, EVP_sha1());
    VEXASNBuffer der;
    // The first i2d_PKCS12 only measures. The second writes into the room made for it and moves
    // the pointer to the end.
    unsigned char* octets = der.grow(i2d_PKCS12(file.get(), nullptr));
    i2d_PKCS12(file.get(), &octets);
    return der;
}

void pfxImportByLibcrypto(benchmark::State& state) {
    const VEXBuffer der = fileOf(state.range(0));
    for (auto _ : state) {
        const unsigned char* octets = der.getValue();
        const File file(d2i_PKCS12(nullptr, &octets, static_cast<long>(der.getLength())));
        EVP_PKEY* key = nullptr;
        STACK_OF(X509)* certificates = nullptr;
        // No variable is passed for a certificate that belongs to the key, so all of them land in
        // the stack and its size must equal the argument.
        if (!PKCS12_parse(file.get(), password, &key, nullptr, &certificates) ||
            sk_X509_num(certificates) != state.range(0))
            state.SkipWithError("certificates are missing");
        // Both calls accept null, so a failed parse needs no path of its own.
        EVP_PKEY_free(key);
        freeCertificates(certificates);
    }
}

/// Ends where PKCS12_parse does: with the caller's own certificates, and the key in the clear.
void pfxImport(benchmark::State& state) {
    const VEXBuffer der = fileOf(state.range(0));
    for (auto _ : state) {
        VEXASNPFX pfx;
        VEXASNP12CertificateBlobContainer certificates(VEX_OWNED);
        VEXASNP12EncryptedPrivateKeyInfoBlobContainer keys(VEX_OWNED);
        VEXASNPrivateKeyInfo key(VEXASN_SECURE);
        VEX_ASN_CHECK(pfx.decode(password, der.get()));
        pfx.getCerts(certificates);
        pfx.getEncryptedPrivateKeys(keys);
        // fileOf puts exactly one key into the file, so the front entry is that key.
        VEXKRYUtility::getPrivateKeyInfo(keys.front()->encryptedPrivateKeyInfo, VEXASNCBuffer(password), key);
        if (certificates.size() != state.range(0))
            state.SkipWithError("certificates are missing");
    }
}

void pfxExport(benchmark::State& state) {
    VEXASNPFX pfx;
    // Decoded once before the loop, so that only the encoding is timed.
    VEX_ASN_CHECK(pfx.decode(password, fileOf(state.range(0)).get()));
    for (auto _ : state) {
        VEXASNBuffer out;
        pfx.encode(password, out, VEXASNOID::TYPE_PKCS12pbeWithSHAAnd3KeyTripleDESCBC);
    }
}

BENCHMARK(pfxImportByLibcrypto)->Arg(few)->Unit(benchmark::kMillisecond);
BENCHMARK(pfxImport)->Arg(few)->Arg(many)->Unit(benchmark::kMillisecond);
BENCHMARK(pfxExport)->Arg(few)->Arg(many)->Unit(benchmark::kMillisecond);

// Ten times the certificates should take about ten times as long. The bound of 20 leaves room for
// noise and memory effects, while quadratic work would come near 100.
const bench::Figure figures[] = {
    {"import a key and 1,000 certificates / PKCS12_parse",
     ratio("pfxImport/1000", "pfxImportByLibcrypto/1000"), AT_MOST, 1},
    {"import PKCS #12: 10,000 certificates / 1,000", ratio("pfxImport/10000", "pfxImport/1000"), AT_MOST, 20},
    {"export PKCS #12: 10,000 certificates / 1,000", ratio("pfxExport/10000", "pfxExport/1000"), AT_MOST, 20},
};

}  // namespace
