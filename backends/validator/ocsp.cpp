#include "ocsp.h"

#include <openssl/ocsp.h>

#include <ctime>

#include "crls.h"

namespace validator {
namespace {

using CertificateId = ossl::Owned<OCSP_CERTID, OCSP_CERTID_free>;
using Request = ossl::Owned<OCSP_REQUEST, OCSP_REQUEST_free>;
using Response = ossl::Owned<OCSP_RESPONSE, OCSP_RESPONSE_free>;
using Answer = ossl::Owned<OCSP_BASICRESP, OCSP_BASICRESP_free>;

// In seconds: how far a responder's clock may be ahead of ours, and for how long an answer without a
// nextUpdate is believed.
constexpr long clockSkew = 5 * 60;
constexpr long undatedLife = 60 * 60;

std::vector<VEXString> respondersOf(X509* certificate) {
    const ossl::Owned<STACK_OF(OPENSSL_STRING), X509_email_free> named(X509_get1_ocsp(certificate));
    std::vector<VEXString> urls(named ? sk_OPENSSL_STRING_num(named.get()) : 0);
    for (std::size_t i = 0; i < urls.size(); ++i)
        urls[i] = sk_OPENSSL_STRING_value(named.get(), static_cast<int>(i));
    return urls;
}

// SHA-1 only names the issuer here, and is the one digest that every responder knows (RFC 5019, 2.1.1).
CertificateId idOf(const Certificates& path) {
    const ossl::Owned<EVP_MD, EVP_MD_free> sha1(
        require(EVP_MD_fetch(ossl::libraryContext(), "SHA1", nullptr)));
    return CertificateId(require(OCSP_cert_to_id(sha1.get(), path[0], path[1])));
}

VEXBuffer requestFor(const Certificates& path) {
    const Request request(require(OCSP_REQUEST_new()));
    require(OCSP_request_add0_id(request.get(), idOf(path).release()));
    return encode(request.get(), i2d_OCSP_REQUEST);
}

Answer successfulAnswerIn(const VEXBuffer& der) {
    const unsigned char* bytes = der.getValue();
    const Response response(d2i_OCSP_RESPONSE(nullptr, &bytes, static_cast<long>(der.getLength())));
    if (!response || OCSP_response_status(response.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL)
        return nullptr;
    return Answer(OCSP_response_get1_basic(response.get()));
}

// RFC 6960, 4.2.2.2: signed by the issuer, or by a responder that the issuer has certified for it.
bool isAuthentic(OCSP_BASICRESP* answer, const Certificates& path, const Pool& pool) {
    const Store store = pool.newStore();
    // A responder's certificate seldom carries the policies that its issuer requires of subscribers.
    X509_VERIFY_PARAM_clear_flags(X509_STORE_get0_param(store.get()), X509_V_FLAG_POLICY_CHECK);
    return OCSP_basic_verify(answer, stackOf(path).get(), store.get(), OCSP_NOEXPLICIT) > 0;
}

// Of an answer that verifies.
X509* signerOf(OCSP_BASICRESP* answer, const Certificates& path) {
    X509* signer = nullptr;
    require(OCSP_resp_get0_signer(answer, &signer, stackOf(path).get()));
    return signer;
}

// A certificate that may sign answers could vouch for itself, which is no check of its status.
bool isAboutItsSigner(X509* signer, const Certificates& path) {
    return signer != path[1] && EVP_PKEY_eq(X509_get0_pubkey(signer), X509_get0_pubkey(path[0])) == 1;
}

// RFC 6960, 4.2.2.2.1. Many issuers publish nothing about their responders, so an open status does no harm.
bool isFromRevokedDelegate(X509* signer, Certificates path, Sources& sources, Pool& pool) {
    if (signer == path[1] || X509_get_ext_by_NID(signer, NID_id_pkix_OCSP_noCheck, -1) >= 0)
        return false;
    path[0] = signer;
    // Any list that names it is reason enough not to believe it, whatever its currency and the standing of
    // its signer.
    return isNamedByCrls(path, sources, pool);
}

bool isFromUnfitSigner(OCSP_BASICRESP* answer, const Certificates& path, Sources& sources, Pool& pool) {
    X509* signer = signerOf(answer, path);
    return isAboutItsSigner(signer, path) || isFromRevokedDelegate(signer, path, sources, pool);
}

// RFC 6960, 3.2 (5) and (6). A time that cannot be read compares as -2.
bool isFresh(const ASN1_TIME* thisUpdate, const ASN1_TIME* nextUpdate) {
    const std::time_t now = std::time(nullptr);
    if (ASN1_TIME_cmp_time_t(thisUpdate, now + clockSkew) != -1)
        return false;
    return (nextUpdate ? ASN1_TIME_cmp_time_t(nextUpdate, now)
                       : ASN1_TIME_cmp_time_t(thisUpdate, now - undatedLife)) >= 0;
}

Verdict statusIn(OCSP_BASICRESP* answer, const Certificates& path) {
    int status = V_OCSP_CERTSTATUS_UNKNOWN;
    ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
    ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
    OCSP_resp_find_status(answer, idOf(path).get(), &status, nullptr, nullptr, &thisUpdate, &nextUpdate);
    const bool good = status == V_OCSP_CERTSTATUS_GOOD;
    if (!good && status != V_OCSP_CERTSTATUS_REVOKED)
        return undetermined(path[0], "OCSP answer does not give the status");
    if (!isFresh(thisUpdate, nextUpdate))
        return {good ? VEXVAL_ERR_OCSP_OLDBUTGOOD : VEXVAL_ERR_OCSP_OLDBUTREVOKED,
                "OCSP answer is not current", path[0]};
    return good ? Verdict() : revoked(path[0]);
}

Verdict ask(const VEXString& url, const Certificates& path, Sources& sources, Pool& pool) {
    const std::optional<VEXBuffer> der = sources.askResponder(url, requestFor(path));
    const Answer answer = der ? successfulAnswerIn(*der) : nullptr;
    if (!answer)
        return undetermined(path[0], "OCSP responder gave no answer");
    if (!isAuthentic(answer.get(), path, pool) || isFromUnfitSigner(answer.get(), path, sources, pool))
        return undetermined(path[0], "OCSP answer is not signed by an authorised responder");
    return statusIn(answer.get(), path);
}

}  // namespace

std::optional<Verdict> checkByOcsp(const Certificates& path, Sources& sources, Pool& pool) {
    if (!sources.hasOcspClient())
        return std::nullopt;
    std::optional<Verdict> verdict;
    for (const VEXString& url : respondersOf(path[0])) {
        const Verdict next = ask(url, path, sources, pool);
        if (!verdict || next.outweighs(*verdict))
            verdict = next;
        if (verdict->isConclusive())
            break;
    }
    return verdict;
}

}  // namespace validator
