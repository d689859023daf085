#include <vex/asn1/vexasnoid.h>
#include <vex/crypto/vexkryutility.h>
#include <vex/runtime/vexmutex.h>
#include <vex/runtime/vextrace.h>
#include <vex/validation/vexcrlcache.h>
#include <vex/validation/vexcrlcachemanager.h>
#include <vex/x509/vexasnextensionvalues.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// How many of the issuer's certificates are tried for one list, which bounds the work that a source giving
// many certificates can cause.
constexpr size_t triedForAList = 16;

// The octets of a key identifier in `extensions`: the keyIdentifier of an authorityKeyIdentifier, or a
// subjectKeyIdentifier; none where it is missing or unreadable.
template <class Extensions>
std::optional<VEXBuffer> keyIdentifierIn(const Extensions& extensions, bool authority) {
    if (!extensions.is_present())
        return std::nullopt;
    for (const VEXASNx509Extension& extension : extensions.inner) {
        if (!extension.extnID.is_equal(authority ? VEXASNOID::VALUE_AuthorityKeyIdentifier
                                                 : VEXASNOID::VALUE_SubjectKeyIdentifier))
            continue;
        VEXASNCBuffer der;
        VEXASNCBuffer octets;
        VEXASNXAuthorityKeyID aki;
        VEXASNOctetString ski;
        if (extension.extnValue.get_view(der) != 0)
            return std::nullopt;
        if (authority ? aki.read(der) != 0 || !aki.keyIdentifier.is_present() ||
                            aki.keyIdentifier.inner.get_view(octets) != 0
                      : ski.read(der) != 0 || ski.get_view(octets) != 0)
            return std::nullopt;
        return VEXBuffer(octets);
    }
    return std::nullopt;
}

// The issuer's certificates that may verify a list, each beside its subjectKeyIdentifier, read once for all
// the lists that they are tried for.
using Candidates = std::vector<std::pair<const VEXASNx509Certificate*, std::optional<VEXBuffer>>>;

Candidates candidatesAmong(const VEXASNCertificateContainer& certificates) {
    Candidates candidates;
    for (const VEXASNx509Certificate& certificate : certificates)
        candidates.emplace_back(&certificate, keyIdentifierIn(certificate.tbsCertificate.extensions, false));
    return candidates;
}

// The subjectPublicKeyInfo of the first certificate whose key verifies the list's signature, over its signed
// part as it was read; empty where none does. Those whose subjectKeyIdentifier is the list's
// authorityKeyIdentifier are tried first (RFC 5280, 5.2.1: a conforming list carries it), then the others
// in their order, at most `triedForAList` in all.
VEXBuffer keyVerifying(const VEXASNCertificateList& crl, const Candidates& candidates) {
    const VEXBuffer signedPart = VEXASNUtility::getDEREncoding(crl.tbsCertList);
    const std::optional<VEXBuffer> authority = keyIdentifierIn(crl.tbsCertList.crlExtensions, true);
    std::vector<const VEXASNx509Certificate*> tried;
    std::vector<const VEXASNx509Certificate*> others;
    for (const auto& [certificate, subject] : candidates)
        (authority && subject == authority ? tried : others).push_back(certificate);
    tried.insert(tried.end(), others.begin(), others.end());
    tried.resize(std::min(tried.size(), triedForAList));
    for (const VEXASNx509Certificate* certificate : tried) {
        try {
            if (VEXKRYUtility::verifyData(certificate->tbsCertificate.subjectPublicKeyInfo,
                                          crl.signatureAlgorithm, signedPart.get(), crl.signatureValue))
                return VEXASNUtility::getDEREncoding(certificate->tbsCertificate.subjectPublicKeyInfo);
        } catch (const VEXException&) {
            // A key that cannot verify this list, as one of an algorithm that the provider lacks; the
            // provider gives no other failure apart.
        }
    }
    return VEXBuffer();
}

}  // namespace

class VEXCRLCacheManager::SharedCache {
public:
    SharedCache(unsigned int entryLife, unsigned int maxEntries) : cache_(entryLife, maxEntries) {}

    VEXASNCRLContainer* find(const VEXASNx500Name& issuer, bool arl) {
        const std::lock_guard<VEXMutex> lock(mutex_);
        return cache_.getCRLs(issuer, arl);
    }

    VEXASNCRLContainer* add(const VEXASNx500Name& issuer, std::unique_ptr<VEXASNCRLContainer>& answer,
                            bool arl, const VEXCRLCache::KeysOf* keysOf) {
        const std::lock_guard<VEXMutex> lock(mutex_);
        return cache_.addEntry(issuer, answer, arl, keysOf);
    }

    void add(const VEXASNx500Name& issuer, const VEXException& failure, bool arl) {
        const std::lock_guard<VEXMutex> lock(mutex_);
        cache_.addEntry(issuer, failure, arl);
    }

    std::vector<size_t> unconfirmed(const std::vector<VEXBuffer>& crls) {
        const std::lock_guard<VEXMutex> lock(mutex_);
        return cache_.unconfirmed(crls);
    }

    void confirm(const std::vector<VEXBuffer>& crls, const VEXBuffer& key) {
        const std::lock_guard<VEXMutex> lock(mutex_);
        cache_.confirm(crls, key);
    }

private:
    VEXMutex mutex_;
    VEXCRLCache cache_;
};

unsigned int VEXCRLCacheManager::defaultCacheEntryLife = 12 * 60 * 60;
unsigned int VEXCRLCacheManager::defaultCacheSize = 50;

VEXCRLCacheManager::VEXCRLCacheManager(const VEXDataSource& source, unsigned int entryLife,
                                       unsigned int maxEntries)
    : source_(source.duplicate()),
      cache_(std::make_shared<SharedCache>(entryLife ? entryLife : defaultCacheEntryLife,
                                           maxEntries ? maxEntries : defaultCacheSize)) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::VEXCRLCacheManager()");
}

VEXCRLCacheManager::VEXCRLCacheManager(const VEXCRLCacheManager& other)
    : VEXDataSource(other), source_(other.source_->duplicate()), cache_(other.cache_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::VEXCRLCacheManager(const VEXCRLCacheManager&)");
}

VEXCRLCacheManager::~VEXCRLCacheManager() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::~VEXCRLCacheManager()");
}

VEXCRLCacheManager* VEXCRLCacheManager::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::duplicate()");
    return new VEXCRLCacheManager(*this);
}

VEXASNCertificateContainer* VEXCRLCacheManager::getCACertificates(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::getCACertificates()");
    return source_->getCACertificates(subject);
}

VEXASNCertificateContainer* VEXCRLCacheManager::getUserCertificates(const VEXASNx500Name& subject) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::getUserCertificates()");
    return source_->getUserCertificates(subject);
}

VEXASNCRLContainer* VEXCRLCacheManager::getViaURI(const VEXString& uri) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::getViaURI()");
    return source_->getViaURI(uri);
}

VEXASNCRLContainer* VEXCRLCacheManager::getARLs(const VEXASNx500Name& issuer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::getARLs()");
    return getCRLs(issuer, true);
}

VEXASNCRLContainer* VEXCRLCacheManager::getCRLs(const VEXASNx500Name& issuer) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::getCRLs()");
    return getCRLs(issuer, false);
}

VEXASNCRLContainer* VEXCRLCacheManager::getCRLs(const VEXASNx500Name& issuer, bool arl) {
    if (VEXASNCRLContainer* cached = cache_->find(issuer, arl))
        return cached;
    std::unique_ptr<VEXASNCRLContainer> answer(askSource(issuer, arl));
    if (VEXASNCRLContainer* added = cache_->add(issuer, answer, arl, nullptr))
        return added;
    // The cache holds more lists than it keeps, as after a publish: the issuer's CA certificates rank them,
    // so that forged ones cannot push the genuine ones out. They are asked outside the lock, since the source
    // may be slow, and the cache decides again with what it holds then; a source that fails gives none. What
    // is no VEXException, as memory that runs out here, fails the lookup and leaves the lists as they were; a
    // provider reports its own failures, of memory too, as VEXExceptions, which count as no key.
    std::unique_ptr<VEXASNCertificateContainer> certificates;
    try {
        certificates.reset(source_->getCACertificates(issuer));
    } catch (const VEXException&) {
    }
    if (!certificates)
        certificates = std::make_unique<VEXASNCertificateContainer>(VEX_OWNED);
    const Candidates candidates = candidatesAmong(*certificates);
    const VEXCRLCache::KeysOf keysOf = [&](const VEXASNCertificateList& crl) {
        return keyVerifying(crl, candidates);
    };
    return cache_->add(issuer, answer, arl, &keysOf);
}

// The cache is asked twice, so that what it already knows is not verified again, and the lists are verified
// outside the lock. Only lists of the very octets verified are confirmed, whatever the cache holds by then.
void VEXCRLCacheManager::confirmCRLs(const std::vector<VEXBuffer>& crls, const VEXBuffer& key,
                                     const std::function<bool(size_t)>& verifies) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCacheManager::confirmCRLs()");
    std::vector<VEXBuffer> verified;
    for (const size_t position : cache_->unconfirmed(crls))
        if (verifies(position))
            verified.push_back(crls[position]);
    if (!verified.empty())
        cache_->confirm(verified, key);
}

// Runs outside the lock, so that a slow source holds up no other thread.
VEXASNCRLContainer* VEXCRLCacheManager::askSource(const VEXASNx500Name& issuer, bool arl) {
    try {
        return arl ? source_->getARLs(issuer) : source_->getCRLs(issuer);
    } catch (const VEXException& failure) {
        VEX_TRACE(VEX_COMPONENT_CACHE, VEX_LEVEL_MESSAGE, "Caching VEXException caused by query");
        cache_->add(issuer, failure, arl);
        // The first caller gets the same class as those whom the cache answers.
        throw VEXException(failure);
    }
}
