/*
 * Reads DER from Pki into libcrypto objects, changes or fills them, signs them with a key of the
 * same Pki and encodes them again. The helpers at the top tie each object to the function that
 * frees it. The signer, subject and issuer must already have been issued under the names passed
 * in.
 */
#include "handmade.h"

#include <openssl/ocsp.h>

#include <memory>

namespace test {
namespace {

// The deleter is a plain function pointer, so whoever makes an Owned must pass the free function
// that fits the type.
template <class Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;

template <class Object>
Owned<Object> parse(const VEXBuffer& der, Object* (*fromDer)(Object**, const unsigned char**, long),
                    void (*free)(Object*)) {
    // The d2i functions advance the pointer they are given, so they get a local copy.
    const unsigned char* start = der.getValue();
    return {fromDer(nullptr, &start, static_cast<long>(der.getLength())), free};
}

template <class Object>
VEXBuffer encode(const Object* object, int (*toDer)(const Object*, unsigned char**)) {
    VEXASNBuffer der;
    // The first call, with a null target, only returns the length to reserve. The second writes
    // and moves `end` past the data.
    unsigned char* end = der.grow(static_cast<unsigned long>(toDer(object, nullptr)));
    toDer(object, &end);
    return der;
}

Owned<ASN1_TIME> fromNow(long seconds) {
    // With no time to adjust, libcrypto allocates a new one. Negative seconds lie in the past.
    return {X509_gmtime_adj(nullptr, seconds), ASN1_TIME_free};
}

Owned<GENERAL_NAMES> namesOf(const VEXBuffer& certificate) {
    const auto subject = parse(certificate, d2i_X509, X509_free);
    GENERAL_NAME* name = GENERAL_NAME_new();
    // A set0 call takes over its argument, hence the duplicate of the name, which still belongs to
    // `subject`. The push then hands `name` to the stack, which frees both.
    GENERAL_NAME_set0_value(name, GEN_DIRNAME, X509_NAME_dup(X509_get_subject_name(subject.get())));
    Owned<GENERAL_NAMES> names(GENERAL_NAMES_new(), GENERAL_NAMES_free);
    sk_GENERAL_NAME_push(names.get(), name);
    return names;
}

}  // namespace

VEXBuffer withEntry(const Pki& pki, const VEXBuffer& crl, const std::string& signer, const std::string& name,
                    int reason, const std::string& issuer) {
    const auto list = parse(crl, d2i_X509_CRL, X509_CRL_free);
    const auto subject = parse(pki.certificate(name), d2i_X509, X509_free);
    const Owned<ASN1_ENUMERATED> code(ASN1_ENUMERATED_new(), ASN1_ENUMERATED_free);
    ASN1_ENUMERATED_set(code.get(), reason);
    // A plain pointer, because the list takes the entry over below.
    X509_REVOKED* entry = X509_REVOKED_new();
    X509_REVOKED_set_serialNumber(entry, X509_get_serialNumber(subject.get()));
    X509_REVOKED_set_revocationDate(entry, fromNow(-days).get());
    X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, code.get(), 0, 0);
    // This extension is marked critical, unlike the reason code: a reader that skips it would
    // ascribe the entry to the wrong issuer.
    if (!issuer.empty())
        X509_REVOKED_add1_ext_i2d(entry, NID_certificate_issuer, namesOf(pki.certificate(issuer)).get(), 1,
                                  0);
    X509_CRL_add0_revoked(list.get(), entry);
    const auto key = parse(pki.privateKey(signer), d2i_AutoPrivateKey, EVP_PKEY_free);
    // Signing comes last, since the signature must cover the added entry.
    X509_CRL_sign(list.get(), key.get(), EVP_sha256());
    return encode(list.get(), i2d_X509_CRL);
}

VEXBuffer answerFromCa(const Pki& pki, const std::string& name, int status, long thisUpdate,
                       std::optional<long> nextUpdate) {
    const auto issuer = parse(pki.certificate("ca"), d2i_X509, X509_free);
    const auto subject = parse(pki.certificate(name), d2i_X509, X509_free);
    const auto key = parse(pki.privateKey("ca"), d2i_AutoPrivateKey, EVP_PKEY_free);
    const Owned<OCSP_CERTID> id(OCSP_cert_to_id(nullptr, subject.get(), issuer.get()), OCSP_CERTID_free);
    const Owned<OCSP_BASICRESP> basic(OCSP_BASICRESP_new(), OCSP_BASICRESP_free);
    // The reason and the revocation time count only for a revoked status. Without nextUpdate the
    // field is left out.
    OCSP_basic_add1_status(basic.get(), id.get(), status, OCSP_REVOKED_STATUS_NOSTATUS, fromNow(-days).get(),
                           fromNow(thisUpdate).get(), nextUpdate ? fromNow(*nextUpdate).get() : nullptr);
    // The CA signs for itself, so the response need not carry the signer's certificate.
    OCSP_basic_sign(basic.get(), issuer.get(), key.get(), EVP_sha256(), nullptr, OCSP_NOCERTS);
    const Owned<OCSP_RESPONSE> response(OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()),
                                        OCSP_RESPONSE_free);
    return encode(response.get(), i2d_OCSP_RESPONSE);
}

}  // namespace test
