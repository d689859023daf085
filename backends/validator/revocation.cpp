#include "revocation.h"

#include "crls.h"
#include "ocsp.h"

namespace validator {

Verdict Revocation::check(const Certificates& path) {
    // The anchor's status is not ours to find. Nothing else is left when a CRL's signer is the certificate
    // that it covers, and that is an anchor itself.
    if (path.size() < 2)
        return {};
    if (!sources_.checksRevocation()) {
        unchecked_.assign(path.begin(), path.end() - 1);
        return {};
    }
    // From the anchor down, so that no address is visited on the word of a revoked authority. A status that
    // stays open does not end the walk: "revoked" further down must not be lost behind it.
    Verdict verdict;
    for (auto first = path.end() - 1; first != path.begin() && !verdict.saysRevoked();) {
        const Verdict status = statusOfFirst({--first, path.end()});
        if (!status.isConclusive())
            include(unchecked_, *first);
        if (verdict.passed() || status.saysRevoked())
            verdict = status;
    }
    return verdict;
}

Verdict Revocation::statusOfFirst(const Certificates& path) {
    // While a status is being found it counts as open, or a revoked signer could clear itself with a CRL.
    const auto [known, isNew] = statuses_.try_emplace(path[0], undetermined(path[0], "vouches for itself"));
    Verdict& status = known->second;
    if (!isNew)
        return status;
    const std::optional<Verdict> byOcsp = checkByOcsp(path, sources_, pool_);
    // A good answer may be replayed while it is valid, and says only that the status was good when it was
    // made (RFC 6960, 2.4): it does not outvote a revocation at hand.
    if (byOcsp && byOcsp->passed())
        return status = isRevokedByCrlsAtHand(path, sources_, pool_, signerStatusFor(path)) ? revoked(path[0])
                                                                                            : *byOcsp;
    if (byOcsp && byOcsp->isConclusive())
        return status = *byOcsp;
    const Verdict byCrls = checkByCrls(path, sources_, pool_, signerStatusFor(path));
    return status = !byOcsp || byCrls.outweighs(*byOcsp) ? byCrls : *byOcsp;
}

SignerStatus Revocation::signerStatusFor(const Certificates& path) {
    return [this, &path](const Certificates& signerPath) {
        // A CRL may cover its own signer, as an indirect CRL often does. Its word on the signer stands, since
        // OCSP has been heard and any other list may still revoke; what remains is the path above the signer.
        const auto first = signerPath[0] == path[0] ? signerPath.begin() + 1 : signerPath.begin();
        return check({first, signerPath.end()});
    };
}

}  // namespace validator
