#include "pool.h"

#include <iterator>

namespace validator {
namespace {

// Keeps a source that invents issuers from leading us on for ever.
constexpr std::size_t mostFollowed = 100;

// PARTIAL_CHAIN lets an anchor be other than self-signed. Without the two CRL flags, libcrypto passes over
// delta, partitioned and indirect CRLs.
constexpr unsigned long processing = X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_POLICY_CHECK |
                                     X509_V_FLAG_EXTENDED_CRL_SUPPORT | X509_V_FLAG_USE_DELTAS;

// Anyone may publish certificates that bear an issuer's name, so where one of them has signed the
// certificate the others are not followed: the limit bounds the work of the search, not the names alike.
bool hasSigned(X509* candidate, X509* certificate) {
    return X509_verify(certificate, X509_get0_pubkey(candidate)) > 0;
}

}  // namespace

Pool::Pool(Sources& sources, const Certificates& offered)
    : sources_(sources), intermediates_(stackOf(offered)) {}

void Pool::gatherFor(X509* certificate, Reach reach) {
    gatherIssuersOf(certificate, reach);
    // It may be an anchor itself.
    if (anchors_.empty())
        anchors_ = sources_.trustPoints(X509_get_subject_name(certificate));
}

void Pool::gatherCrlSigners(const X509_NAME* subject) {
    addIntermediates(sources_.caCertificates(subject));
    addIntermediates(sources_.userCertificates(subject));
    gatherAbove(subject, WITH_SOURCES, nullptr);
}

Certificates Pool::named(const X509_NAME* subject) const {
    Certificates found;
    for (X509* certificate : anchors_)
        if (X509_NAME_cmp(X509_get_subject_name(certificate), subject) == 0)
            found.push_back(certificate);
    for (X509* certificate : elementsOf(intermediates_.get()))
        if (X509_NAME_cmp(X509_get_subject_name(certificate), subject) == 0)
            include(found, certificate);
    return found;
}

void Pool::gatherIssuersOf(X509* certificate, Reach reach) {
    if (followed_.size() >= mostFollowed || contains(followed_, certificate))
        return;
    followed_.push_back(certificate);
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    include(anchors_, sources_.trustPoints(issuer));
    if (hasAnchorFor(certificate))
        return;
    if (reach == WITH_SOURCES)
        addIntermediates(sources_.caCertificates(issuer));
    gatherAbove(issuer, reach, certificate);
}

void Pool::gatherAbove(const X509_NAME* subject, Reach reach, X509* below) {
    Certificates named, signers;
    for (X509* candidate : elementsOf(intermediates_.get()))
        if (X509_NAME_cmp(X509_get_subject_name(candidate), subject) == 0)
            named.push_back(candidate);
    // One alone is followed in any case, and where none of them has signed it, each is, so that libcrypto
    // reports the signature.
    if (below && named.size() > 1)
        std::copy_if(named.begin(), named.end(), std::back_inserter(signers),
                     [&](X509* candidate) { return hasSigned(candidate, below); });
    for (X509* candidate : signers.empty() ? named : signers)
        gatherIssuersOf(candidate, reach);
}

void Pool::addIntermediates(const Certificates& certificates) {
    for (X509* certificate : certificates)
        require(X509_add_cert(intermediates_.get(), certificate, X509_ADD_FLAG_NO_DUP));
}

bool Pool::hasAnchorFor(X509* certificate) const {
    return std::any_of(anchors_.begin(), anchors_.end(),
                       [&](X509* anchor) { return X509_check_issued(anchor, certificate) == X509_V_OK; });
}

Store Pool::newStore() const {
    Store store(require(X509_STORE_new()));
    for (X509* anchor : anchors_)
        require(X509_STORE_add_cert(store.get(), anchor));
    require(X509_STORE_set_flags(store.get(), processing));
    // RFC 5280, 6.1.1 (c). With no policy named, every path that requires an explicit one would fail.
    require(X509_VERIFY_PARAM_add0_policy(X509_STORE_get0_param(store.get()), OBJ_nid2obj(NID_any_policy)));
    return store;
}

Context Pool::newContext(const Store& store, X509* certificate) const {
    Context context(require(X509_STORE_CTX_new_ex(ossl::libraryContext(), nullptr)));
    require(X509_STORE_CTX_init(context.get(), store.get(), certificate, intermediates_.get()));
    return context;
}

}  // namespace validator
