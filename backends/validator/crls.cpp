#include "crls.h"

#include <map>
#include <optional>
#include <set>

#include "distributionpoints.h"
#include "latest.h"

namespace validator {
namespace {

void freeCrlStack(STACK_OF(X509_CRL) * stack) {
    sk_X509_CRL_free(stack);
}

using CrlStack = ossl::Owned<STACK_OF(X509_CRL), freeCrlStack>;

// libcrypto takes the first delta CRL that fits its base, and the first of the bases of one second.
CrlStack newestFirst(Crls crls) {
    std::stable_sort(crls.begin(), crls.end(), isNewer);
    CrlStack stack(require(sk_X509_CRL_new_null()));
    for (X509_CRL* crl : crls)
        require(sk_X509_CRL_push(stack.get(), crl));
    return stack;
}

bool isForSomeReasons(const X509_CRL* crl) {
    const Scope scope = scopeOf(crl);
    return scope && scope->onlysomereasons;
}

// libcrypto takes a delta CRL that covers only some reasons for a complete one, and lets one that is out of
// date lift a hold. Either would pass what its base revokes.
bool wouldMislead(const X509_CRL* crl) {
    return isDelta(crl) && (isForSomeReasons(crl) || !isCurrent(crl));
}

constexpr const char* nothingUsable = "no usable CRL";

// Whether the list puts the certificate on hold, which a delta may lift (RFC 5280, 5.3.1).
bool holds(X509_CRL* crl, X509* certificate) {
    X509_REVOKED* entry = nullptr;
    if (!revokes(crl, certificate) ||
        (isIndirect(crl) ? X509_CRL_get0_by_cert(crl, &entry, certificate)
                         : X509_CRL_get0_by_serial(crl, &entry, X509_get0_serialNumber(certificate))) <= 0)
        return false;
    const ossl::Owned<ASN1_ENUMERATED, ASN1_ENUMERATED_free> reason(
        static_cast<ASN1_ENUMERATED*>(X509_REVOKED_get_ext_d2i(entry, NID_crl_reason, nullptr, nullptr)));
    return reason && ASN1_ENUMERATED_get(reason.get()) == CRL_REASON_CERTIFICATE_HOLD;
}

bool isSignedBy(X509_CRL* crl, X509* signer) {
    return X509_CRL_verify(crl, X509_get0_pubkey(signer)) > 0;
}

/// What CRLs say about a certificate.
struct CrlFinding {
    Verdict verdict;
    /// The verified paths of those who signed the CRLs, unless they are on the certificate's own. The
    /// verdict holds only if none of these is revoked in turn (RFC 5280, 6.3.3 (f)).
    std::vector<Certificates> signerPaths;
};

// One run of libcrypto's CRL processing (RFC 5280, 6.3) for the first certificate of a path. Calling that
// step by itself spares verifying the path again, and keeps it from those that OCSP has answered for.
class Trial {
public:
    Trial(const Certificates& path, const Crls& crls, const Pool& pool) {
        const Store store = pool.newStore();
        X509_STORE_set_verify_cb(store.get(), observe);
        const CrlStack stack = newestFirst(crls);
        const Context context = pool.newContext(store, path[0]);
        X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_CRL_CHECK);
        X509_STORE_CTX_set0_crls(context.get(), stack.get());
        X509_STORE_CTX_set0_verified_chain(context.get(), require(X509_chain_up_ref(stackOf(path).get())));
        require(X509_STORE_CTX_set_app_data(context.get(), this));
        if (X509_STORE_CTX_get_check_revocation(context.get())(context.get()) <= 0)
            finding.verdict = failureOf(context.get(), VEXVAL_ERR_REVOCATIONSTATUS_UNDETERMINED);
    }

    CrlFinding finding;
    X509_CRL* forged = nullptr;

private:
    // libcrypto verifies the path of a CRL's signer in a child context, whose last call here is at depth 0.
    static int observe(int passed, X509_STORE_CTX* context) noexcept {
        X509_STORE_CTX* parent = X509_STORE_CTX_get0_parent_ctx(context);
        Trial& trial = *static_cast<Trial*>(X509_STORE_CTX_get_app_data(parent ? parent : context));
        if (parent && passed && X509_STORE_CTX_get_error_depth(context) == 0)
            return trial.noteSigner(X509_STORE_CTX_get0_chain(context));
        if (!parent && X509_STORE_CTX_get_error(context) == X509_V_ERR_CRL_SIGNATURE_FAILURE)
            trial.forged = X509_STORE_CTX_get0_current_crl(context);
        return passed;
    }

    bool noteSigner(const STACK_OF(X509) * path) noexcept {
        try {
            finding.signerPaths.push_back(elementsOf(path));
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
};

using Findings = std::vector<CrlFinding>;

/// Where a search looks, and which lists that libcrypto passes over count against the certificate.
enum class Hearing {
    /// Every place; those lists once libcrypto has passed the certificate on some.
    CHECKING,
    /// The lists at hand, for a certificate that another source has found good. Only the deltas of a list
    /// that puts it on hold are fetched: another source cannot lift a hold, and they can.
    AT_HAND,
    /// Every place, and every list that names the certificate, whatever its currency.
    EVERY_LIST
};

class Search {
public:
    Search(const Certificates& path, Sources& sources, Pool& pool, const SignerStatus& statusOfPath,
           Hearing hearing)
        : path_(path),
          sources_(sources),
          pool_(pool),
          statusOfPath_(statusOfPath),
          hearing_(hearing),
          points_(X509_get0_extensions(path[0]), NID_crl_distribution_points, X509_get_issuer_name(path[0])) {
    }

    Verdict run() {
        Verdict verdict = search();
        confirmIssuersLists();
        return verdict;
    }

private:
    Verdict search() {
        // Where another source has found the certificate good, only a list that names it can change that, and
        // its serial is looked up far more cheaply than the lists are read.
        if (hearing_ == Hearing::AT_HAND && !mayBeListedAtHand())
            return best_;
        gatherSigners();
        const Crls crls = fromSources(&Sources::crls);
        const Crls arls = X509_check_ca(path_[0]) ? fromSources(&Sources::arls) : crls;
        if (hearing_ == Hearing::AT_HAND && !isNamedInOneOf(known_))
            return best_;
        // Tried apart, because of two lists with the same scope libcrypto reads only the newer.
        attempt(crls);
        if (arls != crls)
            attempt(arls);
        if (hearing_ != Hearing::AT_HAND)
            askAddresses();
        if (isRevokedByLatest())
            return revoked(path_[0]);
        if (best_.passed() && hasGoneBack())
            return undetermined(path_[0], "the newest CRL of its scope is not current");
        return best_;
    }

    // The caches among the sources hold the lists that the certificate's issuer signed, whose path verified,
    // beside what they keep: so forged lists never push the genuine newest one out of them.
    void confirmIssuersLists() {
        X509* issuer = path_[1];
        if (!(X509_get_key_usage(issuer) & KU_CRL_SIGN))
            return;
        Crls issuers;
        for (X509_CRL* crl : known_)
            if (X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_subject_name(issuer)) == 0)
                issuers.push_back(crl);
        if (!issuers.empty())
            sources_.confirm(issuers, issuer, [&](X509_CRL* crl) { return isSignedBy(crl, issuer); });
    }

    void askAddresses() {
        for (const VEXString& uri : points_.uris())
            if (!best_.isConclusive())
                attemptDistributionPoint(uri);
        // Once the lists at hand revoke the certificate no address is asked, though a newer list there might
        // lift a hold.
        if (!best_.saysRevoked() && !isRevokedByLatest())
            attemptNamedIssuers();
    }

    bool mayBeListedAtHand() {
        const bool authorities = X509_check_ca(path_[0]) != 0;
        for (const auto& names : {crlIssuers(), points_.entries()})
            for (const X509_NAME* name : names)
                if (sources_.mayList(name, X509_get0_serialNumber(path_[0]), authorities))
                    return true;
        return false;
    }

    std::vector<const X509_NAME*> crlIssuers() const {
        std::vector<const X509_NAME*> names = points_.issuers();
        names.push_back(X509_get_issuer_name(path_[0]));
        return names;
    }

    // libcrypto reads only the list that suits it best, and a delta only if a freshestCRL extension leads
    // to it. What it has passed over may count against a certificate that it passed on some lists, whether
    // or not their signers stand, never for it: the word of its issuer in the scope of the certificate's own
    // points, and that of the issuer a distribution point names where it would count, in the point's scope
    // and current (RFC 5280, 6.3.3 (a), (b)). So a signer whose status is open or bad hides no word of the
    // issuer's against the certificate. The same holds once another source has passed it.
    bool isRevokedByLatest() {
        if (!isNamedInOneOf(known_))
            return false;
        return isListedInLatest(path_[0], signedInScope(true));
    }

    // Only the newest list of a scope whose signer stands may find the certificate good; one that is not
    // current leaves it undetermined.
    bool hasGoneBack() {
        if (std::all_of(known_.begin(), known_.end(), isCurrent))
            return false;
        return isNewestStale(signedInScope(false).crls);
    }

    // The lists known so far in the scope of the certificate that its issuer, or a signer that stands, has
    // signed, with those signers; only those that are heard where `heardOnly`.
    SignedCrls signedInScope(bool heardOnly) {
        SignedCrls found{{}, {path_[1]}};
        for (X509_CRL* crl : known_) {
            const bool isIssuers =
                X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_issuer_name(path_[0])) == 0;
            if ((heardOnly && !isHeard(crl, isIssuers)) || !isInScope(crl))
                continue;
            if (X509* signer = isSignedBy(crl, path_[1]) ? path_[1] : standingSignerOf(crl)) {
                found.crls.push_back(crl);
                include(found.signers, signer);
            }
        }
        return found;
    }

    bool isInScope(const X509_CRL* crl) const {
        return X509_NAME_cmp(X509_CRL_get_issuer(crl), X509_get_issuer_name(path_[0])) == 0
                   ? points_.isInIssuersScope(crl, path_[0])
                   : points_.isInNamedScope(crl, path_[0]);
    }

    bool isNamedInOneOf(const Crls& crls) const {
        return std::any_of(crls.begin(), crls.end(), [&](X509_CRL* crl) { return revokes(crl, path_[0]); });
    }

    // What is current counts, though a delta only beside a base that libcrypto took. The issuer's word counts
    // whatever its currency once libcrypto has passed the certificate; where it has not, a stale list has its
    // own code. Where another source has passed the certificate, only what is current counts: it may know of
    // a hold lifted since.
    bool isHeard(X509_CRL* crl, bool isIssuers) const {
        const bool isChecking = hearing_ == Hearing::CHECKING;
        return hearing_ == Hearing::EVERY_LIST ||
               (isCurrent(crl) && (!isChecking || passedByLibcrypto_ || !isDelta(crl))) ||
               (isIssuers && isChecking && passedByLibcrypto_);
    }

    // One whose key verifies the list, that may sign CRLs, and whose path verifies and is not revoked (RFC
    // 5280, 6.3.3 (f)).
    X509* standingSignerOf(X509_CRL* crl) {
        for (X509* candidate : pool_.named(X509_CRL_get_issuer(crl)))
            if (isSignedBy(crl, candidate) && (X509_get_key_usage(candidate) & KU_CRL_SIGN) &&
                stands(candidate))
                return candidate;
        return nullptr;
    }

    bool stands(X509* signer) {
        const auto [known, isNew] = standing_.try_emplace(signer, false);
        if (isNew)
            if (const std::optional<Certificates> path = pathOf(signer))
                known->second = !statusOf(*path).saysRevoked();
        return known->second;
    }

    const Verdict& statusOf(const Certificates& signerPath) {
        const auto [known, isNew] = signers_.try_emplace(signerPath[0]);
        if (isNew)
            known->second = statusOfPath_(signerPath);
        return known->second;
    }

    std::optional<Certificates> pathOf(X509* certificate) const {
        const Store store = pool_.newStore();
        const Context context = pool_.newContext(store, certificate);
        if (X509_verify_cert(context.get()) <= 0)
            return std::nullopt;
        return elementsOf(X509_STORE_CTX_get0_chain(context.get()));
    }

    Crls inNamedScope(Crls crls) const {
        const auto isOutOfScope = [&](const X509_CRL* crl) { return !points_.isInNamedScope(crl, path_[0]); };
        crls.erase(std::remove_if(crls.begin(), crls.end(), isOutOfScope), crls.end());
        return crls;
    }

    void gatherSigners() {
        for (const X509_NAME* issuer : crlIssuers())
            pool_.gatherCrlSigners(issuer);
    }

    Crls fromSources(Crls (Sources::*query)(const X509_NAME*)) {
        Crls found;
        for (const auto& names : {crlIssuers(), points_.entries()})
            for (const X509_NAME* name : names)
                include(found, (sources_.*query)(name));
        return learn(found);
    }

    // What is known so far stays in play: each list may cover only some of the reasons for revocation.
    void attemptDistributionPoint(const VEXString& uri) {
        if (visit(uri))
            attempt(known_);
    }

    // Where a distribution point names the issuer of its CRLs, only that issuer's indirect lists are in its
    // scope, and the certificate issuer's others count only while those leave the status open (RFC 5280,
    // 6.3.3 (b)(1)). So what the certificate issuer's lists have settled does not spare us the point's
    // addresses. libcrypto scores the certificate issuer's own lists higher, and would pass over one of the
    // named issuer's that revokes: these are tried by themselves.
    void attemptNamedIssuers() {
        if (points_.issuers().empty())
            return;
        const auto settles = [&] { return verdictOf(attempt(inNamedScope(known_))).isConclusive(); };
        bool settled = settles();
        for (const VEXString& uri : points_.namedIssuerUris())
            if (!settled && visit(uri))
                settled = settles();
    }

    // Adds what the address holds to what is known, unless it was asked before; whether it held any list.
    bool visit(const VEXString& uri) {
        if (!visited_.insert(uri).second)
            return false;
        const Crls found = sources_.crlsAt(uri);
        if (found.empty())
            return false;
        learn(found);
        return true;
    }

    // Adds the lists and their deltas (RFC 5280, 6.3.3 (a)) to what is known, and returns both.
    Crls learn(const Crls& found) {
        Crls all = found;
        const Crls leading = hearing_ == Hearing::AT_HAND ? holding(found) : found;
        if (!leading.empty())
            addDeltasOf(leading, all);
        include(known_, all);
        return all;
    }

    Crls holding(Crls crls) const {
        const auto isNoHold = [&](X509_CRL* crl) { return !holds(crl, path_[0]); };
        crls.erase(std::remove_if(crls.begin(), crls.end(), isNoHold), crls.end());
        return crls;
    }

    void addDeltasOf(const Crls& found, Crls& all) {
        addDeltas({X509_get0_extensions(path_[0]), NID_freshest_crl, X509_get_issuer_name(path_[0])}, all);
        for (X509_CRL* crl : found) {
            const DistributionPoints freshest(X509_CRL_get0_extensions(crl), NID_freshest_crl,
                                              X509_CRL_get_issuer(crl));
            // Only the issuer may send us to further addresses, or the issuer that a point names, for the
            // lists in that point's scope.
            if (!freshest.uris().empty() &&
                (isSignedBy(crl, path_[1]) ||
                 (points_.isInNamedScope(crl, path_[0]) && standingSignerOf(crl))))
                addDeltas(freshest, all);
        }
    }

    void addDeltas(const DistributionPoints& points, Crls& crls) {
        for (const VEXString& uri : points.uris())
            include(crls, sources_.crlsAt(uri));
    }

    // A forged list must not hide a genuine one. A bad delta is not set aside, though: its base would pass.
    // Returns what each trial found, its signers unchecked. The same lists are tried once.
    // libcrypto makes a relative name whole as a name of an RDN for each of its values, so only the lists
    // that are in scope by our reading are tried.
    const Findings& attempt(Crls crls) {
        const auto isSetAside = [&](X509_CRL* crl) { return wouldMislead(crl) || !isInScope(crl); };
        crls.erase(std::remove_if(crls.begin(), crls.end(), isSetAside), crls.end());
        Crls tried = crls;
        std::sort(tried.begin(), tried.end());
        const auto [known, isNew] = tried_.try_emplace(tried);
        Findings& findings = known->second;
        while (isNew && !crls.empty()) {
            const Trial trial(path_, crls, pool_);
            findings.push_back(trial.finding);
            passedByLibcrypto_ = passedByLibcrypto_ || trial.finding.verdict.passed();
            // What does not outweigh the best so far spares us the signer's status, and the addresses it may
            // take: it takes the best's place only where neither is conclusive.
            weigh(best_,
                  trial.finding.verdict.outweighs(best_) ? standing(trial.finding) : trial.finding.verdict);
            if (!trial.forged || isDelta(trial.forged))
                break;
            crls.erase(std::find(crls.begin(), crls.end(), trial.forged));
        }
        return findings;
    }

    // What the lists of these trials say once the standing of their signers is known.
    Verdict verdictOf(const Findings& findings) {
        Verdict said = undetermined(path_[0], nothingUsable);
        for (const CrlFinding& finding : findings)
            weigh(said, standing(finding));
        return said;
    }

    // Of equals the first stands, though any word tells more than that nothing was usable.
    static void weigh(Verdict& kept, const Verdict& verdict) {
        if (verdict.outweighs(kept) || (kept.reason == nothingUsable && !kept.outweighs(verdict)))
            kept = verdict;
    }

    // A list may count against a certificate while its signer's status is open, but not once the signer is
    // known to be revoked, and for it only when the signer is known to be good.
    Verdict standing(const CrlFinding& finding) {
        const auto stands = [&](const Certificates& signerPath) {
            const Verdict& status = statusOf(signerPath);
            return finding.verdict.passed() ? status.passed() : !status.saysRevoked();
        };
        if (!finding.verdict.isConclusive() ||
            std::all_of(finding.signerPaths.begin(), finding.signerPaths.end(), stands))
            return finding.verdict;
        return undetermined(path_[0], "CRL signer is revoked or of unknown status");
    }

    const Certificates& path_;
    Sources& sources_;
    Pool& pool_;
    const SignerStatus& statusOfPath_;
    const Hearing hearing_;
    const DistributionPoints points_;
    Crls known_;
    std::set<VEXString> visited_;
    std::map<Crls, Findings> tried_;
    std::map<const X509*, Verdict> signers_;
    std::map<const X509*, bool> standing_;
    Verdict best_ = undetermined(path_[0], nothingUsable);
    // Whatever the standing of the lists' signers.
    bool passedByLibcrypto_ = false;
};

}  // namespace

Verdict checkByCrls(const Certificates& path, Sources& sources, Pool& pool,
                    const SignerStatus& statusOfPath) {
    return Search(path, sources, pool, statusOfPath, Hearing::CHECKING).run();
}

bool isRevokedByCrlsAtHand(const Certificates& path, Sources& sources, Pool& pool,
                           const SignerStatus& statusOfPath) {
    return Search(path, sources, pool, statusOfPath, Hearing::AT_HAND).run().saysRevoked();
}

bool isNamedByCrls(const Certificates& path, Sources& sources, Pool& pool) {
    const SignerStatus anyStatus = [](const Certificates&) { return Verdict(); };
    return Search(path, sources, pool, anyStatus, Hearing::EVERY_LIST).run().saysRevoked();
}

}  // namespace validator
