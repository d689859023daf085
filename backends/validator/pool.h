#pragma once

#include "objects.h"
#include "sources.h"

namespace validator {

using Store = ossl::Owned<X509_STORE, X509_STORE_free>;

/// The certificates that libcrypto may build paths from. It wants them beforehand, while sources answer
/// only by name, so the pool follows the issuer names upward.
class Pool {
public:
    /// Whether intermediates may come from the certificate sources too.
    enum Reach { OFFERED_ONLY, WITH_SOURCES };

    Pool(Sources& sources, const Certificates& offered);

    void gatherFor(X509* certificate, Reach reach);
    /// A CRL may be signed by a certificate that is on no path to those it covers (RFC 5280, 5.1.1.3).
    void gatherCrlSigners(const X509_NAME* subject);
    /// The anchors and intermediates that bear this subject.
    Certificates named(const X509_NAME* subject) const;

    /// A new store that holds the anchors, and the settings for all processing of paths. Where libcrypto's
    /// choice of an anchor above a certificate has not signed it, one that has is taken, or else an
    /// intermediate that has and leads to an anchor. It must not outlive the pool.
    Store newStore() const;
    /// Ready to verify `certificate`, from the intermediates followed, those that lead to an anchor first:
    /// libcrypto takes the first that bears an issuer's name and key identifier. It must not outlive the pool
    /// or the store.
    Context newContext(const Store& store, X509* certificate) const;

private:
    /// Whether it leads to an anchor.
    bool gatherIssuersOf(X509* certificate, Reach reach);
    /// Follows the intermediates that bear the subject; unless `below` is null, only those that have signed
    /// it, where any has, and where none has, one after another until one leads to an anchor. Whether one of
    /// them leads to an anchor.
    bool gatherAbove(const X509_NAME* subject, Reach reach, X509* below);
    /// Follows these, which bear the issuer's name of a certificate that none of them has signed, until one
    /// leads to an anchor; whether one does.
    bool followUntilOneLeads(Certificates named, Reach reach);
    void addIntermediates(const Certificates& certificates);
    bool hasAnchorFor(X509* certificate) const;
    void handOver();

    Sources& sources_;
    Certificates anchors_;
    CertificateStack intermediates_;
    Certificates followed_;
    Certificates leading_;
    /// What libcrypto is given. Filled anew in place, so that no context is left with a stack that is gone.
    CertificateStack handed_{stackOf({})};
};

}  // namespace validator
