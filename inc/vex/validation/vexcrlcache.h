#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexexception.h>
#include <vex/validation/vexcontainers.h>
#include <vex/x509/vexasncertificatelist.h>

#include <map>
#include <memory>

/// What a source answered to one query, lists or a failure, and until when that answer is served. An entry
/// that holds a failure may also keep lists, which it does not serve: the newest that the cache has seen, so
/// that no older one is taken back.
class VEXDNCRLEntry {
public:
    /// Takes over `crls`. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXDNCRLEntry(long expiry, VEXASNCRLContainer* crls);
    /// Takes over `kept`, which may be null.
    VEXDNCRLEntry(long expiry, const VEXException& failure, VEXASNCRLContainer* kept = nullptr);

    /// The last second, counted from 1970, in which the entry is served.
    long getExpiry() const { return expiry_; }
    bool hasCRLs() const { return failure_ == nullptr; }
    /// Hands the lists that the entry holds to the caller, and leaves it with none.
    VEXASNCRLContainer* releaseCRLs();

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
///
/// Lists of one issuer and scope are numbered in the order they are issued (RFC 5280, 5.2.3), so the cache
/// never takes one back that is older than one it has held: one with a lower cRLNumber or an earlier
/// thisUpdate than a held list of the same issuer, kind (complete or delta) and issuingDistributionPoint.
/// It serves the newer one in its place, also once that has expired, and keeps it beside a failure. An
/// expired entry stays until a new answer replaces it or the cache, when full, evicts it; only then is what
/// it held forgotten. The cache verifies no signature: what it holds is what the source gave.
class VEXCRLCache {
public:
    using Entries = VEXPtrMap<std::map<VEXBuffer, VEXDNCRLEntry*>>;

    /// How many seconds a failure, or an answer without a current list, is remembered, whatever the life of
    /// the other entries.
    static constexpr long failureLife = 300;

    /// `entryLife` is in seconds.
    VEXCRLCache(unsigned int entryLife, unsigned int maxEntries);

    /// A copy, which is the caller's; null when there is no fresh entry. A remembered failure is thrown.
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer, bool arl = false);

    /// Takes over `crls`, and returns lists that are the caller's: a copy of what the entry now serves, or
    /// `crls` itself when there is no room. That is `crls` without the lists that are older than a held one
    /// of their scope, and the held ones of each scope that `crls` has nothing as new for. The entry replaces
    /// the issuer's earlier one. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXASNCRLContainer* addEntry(const VEXASNx500Name& issuer, VEXASNCRLContainer* crls, bool arl = false);
    /// Replaces an expired entry, keeping its lists, but not a fresh one.
    void addEntry(const VEXASNx500Name& issuer, const VEXException& failure, bool arl = false);

    /// The entry, fresh or not, which stays the cache's; null when there is none.
    VEXDNCRLEntry* getEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(Entries::iterator position);
    /// Deletes the expired entries if the cache is full. True when there is room for one more.
    bool deleteExpired();

    /// The expiry that an entry for these lists gets: the end of its life, or an earlier nextUpdate among
    /// the lists that have not expired. Without such a list, no later than a failure's.
    long computeNextUpdate(const VEXASNCRLContainer& crls) const;

private:
    bool hasRoom() const { return entries_.size() < maxEntries_; }
    /// The issuer's entry, fresh or not; or else a place for one, when there is room; or else none.
    VEXDNCRLEntry** placeFor(const VEXBuffer& key);

    unsigned int entryLife_;
    unsigned int maxEntries_;
    Entries entries_{VEX_OWNED};
};
