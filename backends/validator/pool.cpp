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
    // What a signature that does not verify leaves in the error queue would, for a few dozen of them, push
    // out what was there.
    ERR_set_mark();
    const bool verifies = X509_verify(certificate, X509_get0_pubkey(candidate)) > 0;
    ERR_pop_to_mark();
    return verifies;
}

void freeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}

// Where a store keeps the certificates that lead to an anchor.
int leadingIndex() {
    static const int index = X509_STORE_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The first of these that bears the certificate's issuer name and has signed it; only one of `among`, unless
// that is null.
X509* signerAmong(const STACK_OF(X509) * certificates, X509* certificate, const Certificates* among) {
    for (int index = 0; index < sk_X509_num(certificates); ++index) {
        X509* candidate = sk_X509_value(certificates, index);
        if ((!among || contains(*among, candidate)) &&
            X509_check_issued(candidate, certificate) == X509_V_OK && hasSigned(candidate, certificate))
            return candidate;
    }
    return nullptr;
}

// Whether one of these that bears the name leads to an anchor.
bool leadsUnder(const STACK_OF(X509) * certificates, const X509_NAME* name, const Certificates& leading) {
    for (int index = 0; index < sk_X509_num(certificates); ++index) {
        X509* candidate = sk_X509_value(certificates, index);
        if (X509_NAME_cmp(X509_get_subject_name(candidate), name) == 0 && contains(leading, candidate))
            return true;
    }
    return false;
}

// libcrypto takes the first anchor by name and key identifier, in an order of its own, and checks its
// signature only later, though it looks for an anchor above each certificate before it looks among the
// others. Anyone's certificate may be trusted under a name that another bears, such as a new key beside an
// old one. So where its choice has not signed the certificate, an anchor that has is taken, or failing that
// none, where one of the others that lead to an anchor has. Where none has, its choice stands, so that it
// reports the signature. Where it has no rival, its signature is left to libcrypto.
X509* signerFor(X509_STORE_CTX* context, X509* certificate, X509* chosen, bool& amongOthers) {
    amongOthers = false;
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    const ossl::Owned<STACK_OF(X509), freeCertificates> anchors(X509_STORE_CTX_get1_certs(context, issuer));
    const auto* leading = static_cast<const Certificates*>(
        X509_STORE_get_ex_data(X509_STORE_CTX_get0_store(context), leadingIndex()));
    const STACK_OF(X509)* others = X509_STORE_CTX_get0_untrusted(context);
    const bool hasRivals =
        sk_X509_num(anchors.get()) > 1 || (leading && leadsUnder(others, issuer, *leading));
    if (!hasRivals || hasSigned(chosen, certificate))
        return chosen;
    if (X509* signer = signerAmong(anchors.get(), certificate, nullptr))
        return signer;
    amongOthers = leading && signerAmong(others, certificate, leading);
    return chosen;
}

int takeIssuer(X509** issuer, X509_STORE_CTX* context, X509* certificate) noexcept {
    const int found = X509_STORE_CTX_get1_issuer(issuer, context, certificate);
    if (found <= 0)
        return found;
    bool amongOthers = false;
    X509* signer = signerFor(context, certificate, *issuer, amongOthers);
    if (signer == *issuer && !amongOthers)
        return found;
    X509_free(*issuer);
    *issuer = nullptr;
    if (amongOthers)
        return 0;
    if (!X509_up_ref(signer))
        return -1;
    *issuer = signer;
    return 1;
}

}  // namespace

Pool::Pool(Sources& sources, const Certificates& offered)
    : sources_(sources), intermediates_(stackOf(offered)) {}

void Pool::gatherFor(X509* certificate, Reach reach) {
    gatherIssuersOf(certificate, reach);
    // It may be an anchor itself.
    if (anchors_.empty())
        anchors_ = sources_.trustPoints(X509_get_subject_name(certificate));
    handOver();
}

void Pool::gatherCrlSigners(const X509_NAME* subject) {
    addIntermediates(sources_.caCertificates(subject));
    addIntermediates(sources_.userCertificates(subject));
    gatherAbove(subject, WITH_SOURCES, nullptr);
    handOver();
}

// libcrypto builds a path in one pass, taking for each issuer the first candidate by name and key identifier
// whose signature it checks only later. So what has not signed the certificate below is left out, and what
// leads nowhere comes last.
void Pool::handOver() {
    sk_X509_zero(handed_.get());
    for (const bool leads : {true, false})
        for (X509* certificate : elementsOf(intermediates_.get()))
            if (contains(followed_, certificate) && contains(leading_, certificate) == leads)
                require(sk_X509_push(handed_.get(), certificate));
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

bool Pool::gatherIssuersOf(X509* certificate, Reach reach) {
    if (contains(followed_, certificate))
        return contains(leading_, certificate);
    if (followed_.size() >= mostFollowed)
        return false;
    followed_.push_back(certificate);
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    include(anchors_, sources_.trustPoints(issuer));
    bool leads = hasAnchorFor(certificate);
    if (!leads && reach == WITH_SOURCES)
        addIntermediates(sources_.caCertificates(issuer));
    leads = leads || gatherAbove(issuer, reach, certificate);
    if (leads)
        leading_.push_back(certificate);
    return leads;
}

bool Pool::gatherAbove(const X509_NAME* subject, Reach reach, X509* below) {
    Certificates named, signers;
    for (X509* candidate : elementsOf(intermediates_.get()))
        if (X509_NAME_cmp(X509_get_subject_name(candidate), subject) == 0)
            named.push_back(candidate);
    // One alone is followed in any case.
    if (below && named.size() > 1)
        std::copy_if(named.begin(), named.end(), std::back_inserter(signers),
                     [&](X509* candidate) { return hasSigned(candidate, below); });
    if (below && named.size() > 1 && signers.empty())
        return followUntilOneLeads(named, reach);
    bool leads = false;
    for (X509* candidate : signers.empty() ? named : signers)
        leads = gatherIssuersOf(candidate, reach) || leads;
    return leads;
}

// libcrypto reports the signature of a certificate that none of them has signed once one of them leads to
// an anchor, and one is enough. Those that an anchor has signed are followed first, so that any number of
// names alike ahead of the issuer cannot use up the limit before it. The trust points are asked once for
// each issuer name, for as many names as the limit.
bool Pool::followUntilOneLeads(Certificates named, Reach reach) {
    std::vector<const X509_NAME*> asked;
    std::vector<X509*> anchored;
    for (X509* candidate : named) {
        const X509_NAME* issuer = X509_get_issuer_name(candidate);
        const auto isIssuer = [&](const X509_NAME* name) { return X509_NAME_cmp(name, issuer) == 0; };
        if (asked.size() < mostFollowed && std::none_of(asked.begin(), asked.end(), isIssuer)) {
            asked.push_back(issuer);
            include(anchors_, sources_.trustPoints(issuer));
        }
        if (hasAnchorFor(candidate))
            anchored.push_back(candidate);
    }
    std::stable_partition(named.begin(), named.end(),
                          [&](X509* candidate) { return contains(anchored, candidate); });
    return std::any_of(named.begin(), named.end(),
                       [&](X509* candidate) { return gatherIssuersOf(candidate, reach); });
}

void Pool::addIntermediates(const Certificates& certificates) {
    for (X509* certificate : certificates)
        require(X509_add_cert(intermediates_.get(), certificate, X509_ADD_FLAG_NO_DUP));
}

bool Pool::hasAnchorFor(X509* certificate) const {
    return std::any_of(anchors_.begin(), anchors_.end(), [&](X509* anchor) {
        return X509_check_issued(anchor, certificate) == X509_V_OK && hasSigned(anchor, certificate);
    });
}

Store Pool::newStore() const {
    Store store(require(X509_STORE_new()));
    for (X509* anchor : anchors_)
        require(X509_STORE_add_cert(store.get(), anchor));
    require(leadingIndex() >= 0 &&
            X509_STORE_set_ex_data(store.get(), leadingIndex(), const_cast<Certificates*>(&leading_)));
    X509_STORE_set_get_issuer(store.get(), takeIssuer);
    require(X509_STORE_set_flags(store.get(), processing));
    // RFC 5280, 6.1.1 (c). With no policy named, every path that requires an explicit one would fail.
    require(X509_VERIFY_PARAM_add0_policy(X509_STORE_get0_param(store.get()), OBJ_nid2obj(NID_any_policy)));
    return store;
}

Context Pool::newContext(const Store& store, X509* certificate) const {
    Context context(require(X509_STORE_CTX_new_ex(ossl::libraryContext(), nullptr)));
    require(X509_STORE_CTX_init(context.get(), store.get(), certificate, handed_.get()));
    return context;
}

}  // namespace validator
