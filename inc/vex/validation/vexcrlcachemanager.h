#pragma once

#include <vex/store/vexdatasource.h>

#include <functional>
#include <memory>
#include <vector>

/// A data source that remembers what another one answered to CRL and ARL queries; see VEXCRLCache.
///
/// Copies share the cache under a lock, and each has its own duplicate of the source. So give each thread a
/// copy, unless the source is itself safe to share.
class VEXCRLCacheManager : public VEXDataSource {
public:
    /// What the constructor takes for 0: twelve hours in seconds, and 50 entries.
    static unsigned int defaultCacheEntryLife;
    static unsigned int defaultCacheSize;

    /// Wraps a duplicate of `source`. An issuer's CRLs and its ARLs are an entry each.
    VEXCRLCacheManager(const VEXDataSource& source, unsigned int entryLife, unsigned int maxEntries);
    VEXCRLCacheManager(const VEXCRLCacheManager& other);
    VEXCRLCacheManager& operator=(const VEXCRLCacheManager&) = delete;
    ~VEXCRLCacheManager() override;

    VEXCRLCacheManager* duplicate() const override;

    /// These always ask the source.
    VEXASNCertificateContainer* getCACertificates(const VEXASNx500Name& subject) override;
    VEXASNCertificateContainer* getUserCertificates(const VEXASNx500Name& subject) override;
    VEXASNCRLContainer* getViaURI(const VEXString& uri) override;

    /// These ask it when the cache has no fresh answer. A VEXException of the source, whatever its class, is
    /// thrown as a plain one, and for the next 300 seconds again without asking.
    VEXASNCRLContainer* getARLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer) override;
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer, bool arl);

    /// How a validator tells the cache which of the lists that it served it has verified: found signed by the
    /// issuer of a certificate whose path it verified. `crls` are such lists in the octets that the cache
    /// handed out, and `key` the DER of that certificate's subjectPublicKeyInfo; `verifies(i)` tells whether
    /// that key verifies the i-th, and is asked outside the lock, only for those that the cache holds and has
    /// not been told of. The cache then holds the lists so confirmed beside what it keeps, as VEXCRLCache
    /// says.
    void confirmCRLs(const std::vector<VEXBuffer>& crls, const VEXBuffer& key,
                     const std::function<bool(size_t)>& verifies);

    VEX_IDENTITY(VEXCRLCacheManager, VEXDataSource)

private:
    class SharedCache;

    VEXASNCRLContainer* askSource(const VEXASNx500Name& issuer, bool arl);

    std::unique_ptr<VEXDataSource> source_;
    std::shared_ptr<SharedCache> cache_;
};
