#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexexception.h>
#include <vex/validation/vexcontainers.h>
#include <vex/x509/vexasncertificatelist.h>

#include <map>
#include <memory>

/// What a source answered to one query, lists or a failure, and until when that answer is served.
class VEXDNCRLEntry {
public:
    /// Takes over `crls`. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXDNCRLEntry(long expiry, VEXASNCRLContainer* crls);
    VEXDNCRLEntry(long expiry, const VEXException& failure);

    /// The last second, counted from 1970, in which the entry is served.
    long getExpiry() const { return expiry_; }
    bool hasCRLs() const { return crls_ != nullptr; }

    /// Each gives a copy, which is the caller's, or throws VEX_ERR_INVALID_DATA when the entry holds the
    /// other.
    VEXASNCRLContainer* getCRLList() const;
    VEXException getException() const;

private:
    long expiry_;
    std::unique_ptr<VEXASNCRLContainer> crls_;
    std::unique_ptr<VEXException> failure_;
};

/// The answers to CRL queries by issuer, and beside them (`arl`) those to ARL queries. A fresh entry is never
/// evicted: while the cache is full of them, it takes nothing new. It has no lock; VEXCRLCacheManager adds
/// one.
class VEXCRLCache {
public:
    using Entries = VEXPtrMap<std::map<VEXBuffer, VEXDNCRLEntry*>>;

    /// How many seconds a failure is remembered, whatever the life of the other entries.
    static constexpr long failureLife = 300;

    /// `entryLife` is in seconds.
    VEXCRLCache(unsigned int entryLife, unsigned int maxEntries);

    /// A copy, which is the caller's; null when there is no fresh entry. A remembered failure is thrown.
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer, bool arl = false);

    /// Takes over `crls`, and returns lists that are the caller's: a copy, or `crls` itself when there is no
    /// room. An entry that is there already stays. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXASNCRLContainer* addEntry(const VEXASNx500Name& issuer, VEXASNCRLContainer* crls, bool arl = false);
    void addEntry(const VEXASNx500Name& issuer, const VEXException& failure, bool arl = false);

    /// The entry, fresh or not, which stays the cache's; null when there is none.
    VEXDNCRLEntry* getEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(Entries::iterator position);
    /// Deletes the expired entries if the cache is full. True when there is room for one more.
    bool deleteExpired();

    /// The expiry that an entry for these lists gets: the end of its life, or an earlier nextUpdate.
    long computeNextUpdate(const VEXASNCRLContainer& crls) const;

private:
    bool hasRoom() const { return entries_.size() < maxEntries_; }
    void insert(const VEXBuffer& key, std::unique_ptr<VEXDNCRLEntry> entry);

    unsigned int entryLife_;
    unsigned int maxEntries_;
    Entries entries_{VEX_OWNED};
};
