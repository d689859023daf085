#include "validation.h"

#include <vex/x509/vexasnutility.h>

#include "revocation.h"

namespace validator {
namespace {

constexpr Verdict undecodable{VEXVAL_ERR_ASN_ERROR, "certificate does not decode"};

bool namesChain(const Certificates& chain) {
    const auto breaksChain = [](const X509* certificate, const X509* next) {
        return X509_NAME_cmp(X509_get_issuer_name(certificate), X509_get_subject_name(next)) != 0;
    };
    return std::adjacent_find(chain.begin(), chain.end(), breaksChain) == chain.end();
}

// A chain may stop short of its anchor, or go on above it.
bool runAlike(const Certificates& chain, const Certificates& path) {
    const auto [inChain, inPath] = std::mismatch(chain.begin(), chain.end(), path.begin(), path.end());
    return inChain == chain.end() || inPath == path.end();
}

}  // namespace

Verdict Validation::ofCertificate(const VEXASNx509Certificate& certificate,
                                  const VEXASNCertificateContainer* further) {
    X509* target = objects_.certificate(VEXASNUtility::getCheckedEncoding(certificate));
    if (!target)
        return undecodable;
    Certificates offered = further ? decode(*further) : Certificates();
    offered.erase(std::remove(offered.begin(), offered.end(), nullptr), offered.end());
    // It may have signed its own indirect CRL, and libcrypto seeks a CRL's signer off the path only among the
    // untrusted certificates. Its status must not depend on whether it was offered or a source has it.
    include(offered, target);
    Pool pool(sources_, offered);
    const Verdict verdict = findPath(target, pool, Pool::WITH_SOURCES);
    return verdict.passed() ? checkRevocation(pool) : verdict;
}

Verdict Validation::ofChain(const VEXASNCertificateContainer& certificates) {
    const Certificates chain = decode(certificates);
    if (contains<X509>(chain, nullptr))
        return undecodable;
    if (chain.empty() || !namesChain(chain))
        return {VEXVAL_ERR_INVALID_CHAIN, "chain is empty or out of order"};
    Pool pool(sources_, chain);
    if (const Verdict verdict = findPath(chain[0], pool, Pool::OFFERED_ONLY); !verdict.passed())
        return verdict;
    if (!runAlike(chain, path_))
        return {VEXVAL_ERR_INVALID_CHAIN, "chain is not the path to the anchor", chain[0]};
    return checkRevocation(pool);
}

Certificates Validation::decode(const VEXASNCertificateContainer& certificates) {
    Certificates decoded;
    for (const VEXASNx509Certificate& certificate : certificates)
        decoded.push_back(objects_.certificate(VEXASNUtility::getCheckedEncoding(certificate)));
    return decoded;
}

// Revocation is a step of its own, because libcrypto would check it before any signature, and so have us
// visit whatever addresses a forger has put into a certificate.
Verdict Validation::findPath(X509* certificate, Pool& pool, Pool::Reach reach) {
    pool.gatherFor(certificate, reach);
    const Store store = pool.newStore();
    const Context context = pool.newContext(store, certificate);
    if (X509_verify_cert(context.get()) <= 0)
        return failureOf(context.get(), VEXVAL_ERR_FAILED);
    path_ = elementsOf(X509_STORE_CTX_get0_chain(context.get()));
    return {};
}

Verdict Validation::checkRevocation(Pool& pool) {
    Revocation revocation(sources_, pool);
    const Verdict verdict = revocation.check(path_);
    unchecked_ = revocation.unchecked();
    return verdict;
}

}  // namespace validator
