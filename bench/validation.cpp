// A chain of three through the validator, and through libcrypto alone. Both start from the same DER.

#include <vex/zrt.h>

#include <openssl/ocsp.h>
#include <openssl/x509v3.h>

#include <memory>

#include "figures.h"

namespace {

// The deleter is a function pointer, so each object names its own free function when it is made. A
// lambda without captures serves as well, as for the stack of certificates below.
template <class Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;

// Someone who holds certificates or issues them. The name becomes the common name, and a new RSA
// key is generated for every Party made, which is slow, so the parties below are static.
struct Party {
    const char* name;
    Owned<EVP_PKEY> key{EVP_RSA_gen(2048), EVP_PKEY_free};
};

// The first -1 has libcrypto take the length of the text, the second appends the entry at the end,
// and the 0 puts it into an RDN of its own.
void addCommonName(X509_NAME* name, const char* text) {
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(text), -1, -1,
                               0);
}

// Encodes any libcrypto object whose i2d function is given as a template argument, as in
// derOf<X509, i2d_X509>. The first call has no buffer and only returns the length; the second
// writes and moves `end` past the last octet.
template <class Object, int (*encode)(const Object*, unsigned char**)>
VEXBuffer derOf(const Object* object) {
    VEXASNBuffer der;
    unsigned char* end = der.grow(static_cast<unsigned long>(encode(object, nullptr)));
    encode(object, &end);
    return der;
}

// The value is in the syntax of OpenSSL's configuration files, so "critical,CA:true" also marks
// the extension critical. X509_add_ext adds a copy, and the original is freed on return.
void addExtension(X509* certificate, int nid, const char* value) {
    const Owned<X509_EXTENSION> extension(X509V3_EXT_conf_nid(nullptr, nullptr, nid, value),
                                          X509_EXTENSION_free);
    X509_add_ext(certificate, extension.get(), -1);
}

// Makes a certificate for the subject's key, signed with the issuer's. With the same party in both
// places it is self-signed, which is how the root is made. The responder, if given, goes into an
// authority information access extension.
VEXBuffer issue(const Party& subject, const Party& issuer, const char* constraints,
                const char* responder = nullptr) {
    constexpr long day = 24 * 60 * 60;
    const Owned<X509> certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), X509_VERSION_3);
    // crlOf lists serial numbers from 1000 up, so this one is never among them and no certificate
    // made here counts as revoked.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    addCommonName(X509_get_subject_name(certificate.get()), subject.name);
    addCommonName(X509_get_issuer_name(certificate.get()), issuer.name);
    // The offsets are in seconds from now: valid since yesterday and until tomorrow, whenever the
    // benchmark runs.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -day);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), day);
    X509_set_pubkey(certificate.get(), subject.key.get());
    addExtension(certificate.get(), NID_basic_constraints, constraints);
    if (responder)
        addExtension(certificate.get(), NID_info_access, responder);
    // Signing comes last, since the signature covers every field set above.
    X509_sign(certificate.get(), issuer.key.get(), EVP_sha256());
    return derOf<X509, i2d_X509>(certificate.get());
}

// One root for the whole process, made at first use. Its certificate and its CRLs must be signed
// with the same key, or none of them would verify together.
const Party& rootParty() {
    static const Party root{"root"};
    return root;
}

const Party& caParty() {
    static const Party ca{"ca"};
    return ca;
}

// The DER of each certificate. The two leaves share subject, key and issuer, and differ only in
// that answeredLeaf names an OCSP responder.
struct Chain {
    VEXBuffer root, ca, leaf, answeredLeaf;
};

// Made once, at the first call, since it takes key generation and four signatures.
const Chain& chain() {
    static const Party leaf{"leaf"};
    static const Chain made{issue(rootParty(), rootParty(), "critical,CA:true"),
                            issue(caParty(), rootParty(), "critical,CA:true"),
                            issue(leaf, caParty(), "CA:false"),
                            issue(leaf, caParty(), "CA:false", "OCSP;URI:http://ocsp.invalid/")};
    return made;
}

std::unique_ptr<VEXASNCertificateContainer> containerOf(const VEXBuffer& der) {
    auto container = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    // release() gives the certificate up to the container, which is made with VEX_OWNED.
    container->push_back(vex::decoded<VEXASNx509Certificate>(der).release());
    return container;
}

/// Decodes `leaf` and validates it below the chain's CA with `method`, once each iteration.
void validateEach(benchmark::State& state, VEXVALMethod::X509& method, const VEXBuffer& leaf) {
    // The validator and its method serve all iterations. The callers set up the trust points and
    // CRL sources before the timing starts, while the leaf and the CA are decoded anew each time.
    const std::unique_ptr<VEXValidator> validator(VEXValidator::create(method));
    for (auto _ : state) {
        const auto decoded = vex::decoded<VEXASNx509Certificate>(leaf);
        if (validator->validateCertificate(*decoded, containerOf(chain().ca).get()) != 0)
            return state.SkipWithError(method.validationLog.c_str());
        // The method outlives the iteration, so names that one validation left here would
        // otherwise still be there in the next.
        method.unknownRevocationSubjectNames.clear();
    }
}

void validateChain(benchmark::State& state) {
    // The source holds certificates only; the null stands where validateByCrl passes its CRLs. The
    // method works with pointers to the list and to the source in it, so both are declared before
    // it and outlive it.
    VEXMemoryDataSource roots(containerOf(chain().root).release(), nullptr);
    VEXVALMethod::Sources trustPoints;
    trustPoints.push_back(&roots);
    VEXVALMethod::X509 method(&trustPoints, nullptr, nullptr);
    validateEach(state, method, chain().leaf);
}
BENCHMARK(validateChain);

Owned<X509> decode(const VEXBuffer& der) {
    const unsigned char* bytes = der.getValue();
    return {d2i_X509(nullptr, &bytes, static_cast<long>(der.getLength())), X509_free};
}

// libcrypto decodes the chain, and the CRLs if any, and verifies the chain, checking each certificate by
// them.
bool verifiesWithLibcrypto(const std::vector<const VEXBuffer*>& crls = {}) {
    const Chain& ders = chain();
    const auto root = decode(ders.root), ca = decode(ders.ca), leaf = decode(ders.leaf);
    const Owned<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
    // Frees the stack but not the certificate in it, which `ca` still owns.
    const Owned<STACK_OF(X509)> further(sk_X509_new_null(),
                                        [](STACK_OF(X509) * stack) { sk_X509_free(stack); });
    // Declared last, so it is freed first, before the store and the stack that it points to.
    const Owned<X509_STORE_CTX> context(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    // The store takes a reference of its own. What is in it is trusted, so only the root goes
    // here.
    X509_STORE_add_cert(store.get(), root.get());
    for (const VEXBuffer* der : crls) {
        const unsigned char* bytes = der->getValue();
        const Owned<X509_CRL> crl(d2i_X509_CRL(nullptr, &bytes, static_cast<long>(der->getLength())),
                                  X509_CRL_free);
        X509_STORE_add_crl(store.get(), crl.get());
    }
    // The CA is offered as an untrusted certificate for building the chain, and has to be verified
    // against the root.
    sk_X509_push(further.get(), ca.get());
    X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), further.get());
    // The first flag alone would check only the leaf; the second extends the check to the whole
    // chain, which is why callers pass the root's CRL as well as the CA's. The flags must follow
    // the init call, which sets the context up afresh.
    if (!crls.empty())
        X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
    // An error gives a negative result, so only 1 counts as verified.
    return X509_verify_cert(context.get()) == 1;
}

void validateChainWithLibcrypto(benchmark::State& state) {
    for (auto _ : state)
        if (!verifiesWithLibcrypto())
            return state.SkipWithError("libcrypto refuses the chain");
}
BENCHMARK(validateChainWithLibcrypto);

Owned<X509> decode(const VEXBuffer& der);

// A CRL of `issuer`'s, current, that lists `entries` certificates, none of them the leaf.
VEXBuffer crlOf(const Party& issuer, long entries) {
    constexpr long hour = 60 * 60;
    const Owned<X509_CRL> crl(X509_CRL_new(), X509_CRL_free);
    X509_CRL_set_version(crl.get(), X509_CRL_VERSION_2);
    addCommonName(X509_CRL_get_issuer(crl.get()), issuer.name);
    // Issued an hour ago with the next due in 24 hours, so the CRL is current. Given null,
    // X509_gmtime_adj allocates a new time.
    const Owned<ASN1_TIME> lastUpdate(X509_gmtime_adj(nullptr, -hour), ASN1_TIME_free),
        nextUpdate(X509_gmtime_adj(nullptr, hour * 24), ASN1_TIME_free);
    X509_CRL_set1_lastUpdate(crl.get(), lastUpdate.get());
    X509_CRL_set1_nextUpdate(crl.get(), nextUpdate.get());
    // One integer serves for all entries, since each entry copies the serial number it is given.
    const Owned<ASN1_INTEGER> serial(ASN1_INTEGER_new(), ASN1_INTEGER_free);
    for (long index = 0; index < entries; ++index) {
        X509_REVOKED* entry = X509_REVOKED_new();
        // 100,000 entries take the numbers 1000 to 100,999, and the leaf has 1.
        ASN1_INTEGER_set(serial.get(), 1000 + index);
        X509_REVOKED_set_serialNumber(entry, serial.get());
        X509_REVOKED_set_revocationDate(entry, lastUpdate.get());
        // The CRL takes the entry over, so it is not freed here.
        X509_CRL_add0_revoked(crl.get(), entry);
    }
    // Sorts the entries by serial number. This must come before the signature, which covers their
    // order.
    X509_CRL_sort(crl.get());
    X509_CRL_sign(crl.get(), issuer.key.get(), EVP_sha256());
    return derOf<X509_CRL, i2d_X509_CRL>(crl.get());
}

// A responder of the CA's that finds every certificate good, without the network.
class GoodResponder : public VEXOcspClient {
public:
    GoodResponder() : VEXOcspClient(100'000, true, 10) {}

    // Takes the place of the HTTP exchange: it ignores the address, decodes the request and
    // answers every certificate asked about with "good" as of now, giving no time for the next
    // update.
    int getHttpResponse(const VEXBuffer&, const VEXBuffer& request, VEXBuffer& response) override {
        const unsigned char* bytes = request.getValue();
        const Owned<OCSP_REQUEST> asked(
            d2i_OCSP_REQUEST(nullptr, &bytes, static_cast<long>(request.getLength())), OCSP_REQUEST_free);
        const Owned<OCSP_BASICRESP> basic(OCSP_BASICRESP_new(), OCSP_BASICRESP_free);
        const Owned<ASN1_TIME> now(X509_gmtime_adj(nullptr, 0), ASN1_TIME_free);
        for (int index = 0; index < OCSP_request_onereq_count(asked.get()); ++index)
            OCSP_basic_add1_status(basic.get(),
                                   OCSP_onereq_get0_id(OCSP_request_onereq_get0(asked.get(), index)),
                                   V_OCSP_CERTSTATUS_GOOD, 0, nullptr, now.get(), nullptr);
        // Signed with the CA's own key and certificate, so the answer comes from the issuer of the
        // leaf and needs no delegated responder. It must be signed before it is wrapped below,
        // where it is encoded.
        OCSP_basic_sign(basic.get(), ca_.get(), caParty().key.get(), EVP_sha256(), nullptr, 0);
        const Owned<OCSP_RESPONSE> answer(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()),
                                          OCSP_RESPONSE_free);
        response = derOf<OCSP_RESPONSE, i2d_OCSP_RESPONSE>(answer.get());
        return 0;
    }

private:
    // Decoded once for each responder, not for each request. It has to be the certificate of
    // caParty, whose key signs the answers.
    Owned<X509> ca_ = decode(chain().ca);
};

// Decodes each CRL into a container made with VEX_OWNED, which is given the objects as in
// containerOf.
std::unique_ptr<VEXASNCRLContainer> crlsOf(const std::vector<VEXBuffer>& ders) {
    auto container = std::make_unique<VEXASNCRLContainer>(VEX_OWNED);
    for (const VEXBuffer& der : ders)
        container->push_back(vex::decoded<VEXASNCertificateList>(der).release());
    return container;
}

// The leaf is found good by OCSP, the CA by the root's CRL. The CA's CRL at hand, which does not list the
// leaf, holds state.range(0) entries. Only the walk of its entries for the leaf's serial number should grow
// with them.
void validateAnsweredBesideCrl(benchmark::State& state) {
    // The root's CRL is empty and the same for every size, so it is made once. The CA's depends on
    // the argument and is made for each run, before the timing.
    static const VEXBuffer rootCrl = crlOf(rootParty(), 0);
    VEXMemoryDataSource roots(containerOf(chain().root).release(), nullptr);
    VEXMemoryDataSource crls(nullptr, crlsOf({rootCrl, crlOf(caParty(), state.range(0))}).release());
    VEXVALMethod::Sources trustPoints, crlSources;
    trustPoints.push_back(&roots);
    crlSources.push_back(&crls);
    VEXVALMethod::X509 method(&trustPoints, nullptr, &crlSources);
    method.ocspClient = new GoodResponder;
    // This leaf carries the address of a responder; the plain one would give the validator none to
    // ask.
    validateEach(state, method, chain().answeredLeaf);
}
BENCHMARK(validateAnsweredBesideCrl)->Arg(0)->Arg(100'000);

// The argument is part of the name, so these strings must follow the values given to Arg above.
const bench::Figure answered("Validating with a good OCSP answer beside a CRL of 100,000 / of none",
                             bench::ratio("validateAnsweredBesideCrl/100000", "validateAnsweredBesideCrl/0"),
                             bench::AT_MOST, 3);

const bench::Figure cost("Validating a chain of three / libcrypto decoding and verifying it",
                         bench::ratio("validateChain", "validateChainWithLibcrypto"), bench::AT_MOST, 1.5);

}  // namespace

// The leaf's status by the CA's CRL, which holds state.range(0) entries, none of them the leaf, and the CA's
// by the root's: asked of a CRL cache over a memory source, or of the memory source itself.
void validateByCrl(benchmark::State& state, bool cached) {
    static const VEXBuffer rootCrl = crlOf(rootParty(), 0);
    VEXMemoryDataSource roots(containerOf(chain().root).release(), nullptr);
    VEXMemoryDataSource crls(nullptr, crlsOf({rootCrl, crlOf(caParty(), state.range(0))}).release());
    // Stands in front of `crls` and is declared after it, so it goes first. It is made in both
    // cases but only asked when `cached` is set.
    VEXCRLCacheManager cache(crls, 0, 0);
    VEXVALMethod::Sources trustPoints, crlSources;
    trustPoints.push_back(&roots);
    // The two pointers have different types, and the cast gives the conditional a common one.
    crlSources.push_back(cached ? static_cast<VEXDataSource*>(&cache) : &crls);
    VEXVALMethod::X509 method(&trustPoints, nullptr, &crlSources);
    validateEach(state, method, chain().leaf);
}

// BENCHMARK wants a function of the state alone, and a name for each case that the figures can
// refer to.
void validateByCachedCrl(benchmark::State& state) {
    validateByCrl(state, true);
}
BENCHMARK(validateByCachedCrl)->Arg(100'000);

void validateBySourcesCrl(benchmark::State& state) {
    validateByCrl(state, false);
}
BENCHMARK(validateBySourcesCrl)->Arg(100'000);

// libcrypto decodes the CA's CRL of state.range(0) entries and checks the chain by it, each time.
void validateByCrlWithLibcrypto(benchmark::State& state) {
    // Both CRLs are made before the loop; their decoding, inside verifiesWithLibcrypto, is timed.
    static const VEXBuffer rootCrl = crlOf(rootParty(), 0);
    const VEXBuffer caCrl = crlOf(caParty(), state.range(0));
    for (auto _ : state)
        if (!verifiesWithLibcrypto({&rootCrl, &caCrl}))
            return state.SkipWithError("libcrypto refuses the chain");
}
BENCHMARK(validateByCrlWithLibcrypto)->Arg(100'000);

// Both sides validate the same leaf by the same kind of CRL, so the ratio shows what the cache
// adds or saves.
const bench::Figure cachedCrl("Validating by a CRL of 100,000 through a CRL cache / from its source",
                              bench::ratio("validateByCachedCrl/100000", "validateBySourcesCrl/100000"),
                              bench::AT_MOST, 1.3);

const bench::Figure byCrl(
    "Validating by a CRL of 100,000 through a CRL cache / libcrypto decoding and checking",
    bench::ratio("validateByCachedCrl/100000", "validateByCrlWithLibcrypto/100000"), bench::AT_MOST, 3);
