// A chain of three through the validator, and through libcrypto alone. Both start from the same DER.

#include <vex/zrt.h>

#include <openssl/x509v3.h>

#include <memory>

#include "figures.h"

namespace {

template <class Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;

struct Party {
    const char* name;
    Owned<EVP_PKEY> key{EVP_RSA_gen(2048), EVP_PKEY_free};
};

void addCommonName(X509_NAME* name, const char* text) {
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(text), -1, -1,
                               0);
}

VEXBuffer issue(const Party& subject, const Party& issuer, const char* constraints) {
    constexpr long day = 24 * 60 * 60;
    const Owned<X509> certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    addCommonName(X509_get_subject_name(certificate.get()), subject.name);
    addCommonName(X509_get_issuer_name(certificate.get()), issuer.name);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -day);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), day);
    X509_set_pubkey(certificate.get(), subject.key.get());
    const Owned<X509_EXTENSION> extension(
        X509V3_EXT_conf_nid(nullptr, nullptr, NID_basic_constraints, constraints), X509_EXTENSION_free);
    X509_add_ext(certificate.get(), extension.get(), -1);
    X509_sign(certificate.get(), issuer.key.get(), EVP_sha256());
    VEXASNBuffer der;
    unsigned char* end = der.grow(static_cast<unsigned long>(i2d_X509(certificate.get(), nullptr)));
    i2d_X509(certificate.get(), &end);
    return der;
}

struct Chain {
    VEXBuffer root, ca, leaf;
};

const Chain& chain() {
    static const Party root{"root"}, ca{"ca"}, leaf{"leaf"};
    static const Chain made{issue(root, root, "critical,CA:true"), issue(ca, root, "critical,CA:true"),
                            issue(leaf, ca, "CA:false")};
    return made;
}

std::unique_ptr<VEXASNCertificateContainer> containerOf(const VEXBuffer& der) {
    auto container = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    container->push_back(vex::decoded<VEXASNx509Certificate>(der).release());
    return container;
}

void validateChain(benchmark::State& state) {
    VEXMemoryDataSource roots(containerOf(chain().root).release(), nullptr);
    VEXVALMethod::Sources trustPoints;
    trustPoints.push_back(&roots);
    VEXVALMethod::X509 method(&trustPoints, nullptr, nullptr);
    const std::unique_ptr<VEXValidator> validator(VEXValidator::create(method));
    for (auto _ : state) {
        const auto leaf = vex::decoded<VEXASNx509Certificate>(chain().leaf);
        if (validator->validateCertificate(*leaf, containerOf(chain().ca).get()) != 0)
            return state.SkipWithError(method.validationLog.c_str());
        method.unknownRevocationSubjectNames.clear();
    }
}
BENCHMARK(validateChain);

Owned<X509> decode(const VEXBuffer& der) {
    const unsigned char* bytes = der.getValue();
    return {d2i_X509(nullptr, &bytes, static_cast<long>(der.getLength())), X509_free};
}

void validateChainWithLibcrypto(benchmark::State& state) {
    const Chain& ders = chain();
    for (auto _ : state) {
        const auto root = decode(ders.root), ca = decode(ders.ca), leaf = decode(ders.leaf);
        const Owned<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
        const Owned<STACK_OF(X509)> further(sk_X509_new_null(),
                                            [](STACK_OF(X509) * stack) { sk_X509_free(stack); });
        const Owned<X509_STORE_CTX> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
        X509_STORE_add_cert(store.get(), root.get());
        sk_X509_push(further.get(), ca.get());
        X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), further.get());
        if (X509_verify_cert(context.get()) != 1)
            return state.SkipWithError("libcrypto refuses the chain");
    }
}
BENCHMARK(validateChainWithLibcrypto);

const bench::Figure cost("Validating a chain of three / libcrypto decoding and verifying it",
                         bench::ratio("validateChain", "validateChainWithLibcrypto"), bench::AT_MOST, 1.5);

}  // namespace
