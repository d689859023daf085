#pragma once

#include <vex/runtime/vexbuffer.h>
#include <vex/runtime/vexexception.h>
#include <vex/validation/vexcontainers.h>
#include <vex/x509/vexasncertificatelist.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/// What a source answered to one query, lists or a failure, and until when that answer is served. An entry
/// that holds a failure may also keep lists, which it does not serve, so that the next answer is seen beside
/// them.
class VEXDNCRLEntry {
public:
    /// Takes over `crls`. Null throws VEX_ERR_INVALID_ARGUMENT.
    VEXDNCRLEntry(long expiry, VEXASNCRLContainer* crls);
    VEXDNCRLEntry(long expiry, const VEXException& failure);
    /// Takes over `kept`, which may be null.
    VEXDNCRLEntry(long expiry, const VEXException& failure, VEXASNCRLContainer* kept);

    /// The last second, counted from 1970, in which the entry is served.
    long getExpiry() const { return expiry_; }
    bool hasCRLs() const { return crls_ != nullptr; }
    /// Exchanges the lists that the two entries hold, served or kept, and nothing else.
    void swapCRLs(VEXDNCRLEntry& other) noexcept;
    /// The lists that the entry serves, or keeps beside its failure; they stay the entry's. Those that the
    /// cache holds without serving are not among them.
    const VEXASNCRLContainer& getHeldCRLs() const;

    /// Each gives a copy, which is the caller's, or throws VEX_ERR_INVALID_DATA when the entry holds the
    /// other.
    VEXASNCRLContainer* getCRLList() const;
    VEXException getException() const;

private:
    /// The member that holds the lists, served or kept.
    std::unique_ptr<VEXASNCRLContainer>& held();

    long expiry_;
    /// Null for a failure, whose lists are kept beside it.
    std::unique_ptr<VEXASNCRLContainer> crls_;
    std::unique_ptr<VEXException> failure_;
};

/// The answers to CRL queries by issuer, and beside them (`arl`) those to ARL queries. A fresh entry is never
/// evicted: while the cache is full of them, it takes nothing new. It has no lock; VEXCRLCacheManager adds
/// one.
///
/// The cache verifies no signature of what it serves, so it never leaves out a list that the source gives,
/// and no list that it holds is let go because the source gives a newer one, or none of its scope: only the
/// validator may rank them. Beside each answer it holds, of each scope, three lists that it held before
/// (below: the newest, unless forged ones would push a genuine one out), unless the answer has them itself
/// (octet for octet), so that an answer that goes back to an older list (RFC 5280,
/// 5.2.3: numbers increase) is seen for what it is, whatever newer list, verified by none here, stands
/// beside it or came before it. A held list is served beside an answer that has lists of its scope and not
/// only newer ones, and beside an answer that has no list; it is only held beside one that has only newer
/// lists of its scope, as after a publish, or none of its scope. A scope is an issuer, compared as RFC 5280,
/// 7.1 says, a kind (complete or delta) and an issuingDistributionPoint; the newest is by cRLNumber, or by
/// thisUpdate where a number is missing, and a list issued in the future (by its thisUpdate) is never kept.
/// A delta list is thus a scope of its own, though RFC 5280, 5.2.3 numbers the complete and delta lists of a
/// scope together: so a held delta list is also served beside an answer that has no delta of its
/// issuingDistributionPoint but a complete list older than it and none newer, which lacks what the delta
/// says; such an answer is kept for its life, as what the source now gives. A held complete list is not
/// served beside an answer that has only deltas, which is a limit of what is served here.
/// An entry holds its answer and beside it at most three lists of each scope that the answer has, and of
/// eight scopes that it lacks, as ranked below; beside those, lists that a validator verified. Where more
/// are held than that, and VEXCRLCacheManager wraps the cache, the signatures of those held are checked
/// against the issuer's CA certificates that its source gives (none where it fails). RFC 5280, 5.2.3 numbers
/// lists by issuer and scope, not by key, so the newest list that a key verifies is never pushed out by older
/// ones. Where a key verifies some list of the scope, those that no key verifies go first, whatever their
/// numbers; then the oldest that is not the newest list of its key, as after a publish; only where more keys
/// than there is room for have a newest list, the oldest of those. So lists that none of the given
/// certificates verifies never push out the genuine ones, and after a rollover of the CA's key the newest
/// list of each key is held while the source gives both, lists of the old key going once it gives only the
/// new one. Where no key verifies any list of the scope, or the cache is used alone, the newer ones push out
/// the oldest. Every certificate of the issuer's name that the source gives is a key here: a source that
/// gives forged ones, three of them each signing a list numbered above the genuine newest one, pushes that
/// list out of these three. Only lists signed with an RSA or a DSA key are verified here; one signed with a
/// key of another kind, as an EC key, counts as verified by no key: where none of its scope is verified, the
/// oldest goes, and where one is, it goes first. The scopes that the answer has are kept, whatever their
/// count; of those that it lacks, those whose lists a key verifies are kept first, then the rest, within each
/// those still held unserved from before the last answer first, in their earlier order, then the others in
/// the order in which they stood in the last answer.
/// A validator that a VEXCRLCacheManager serves tells it which of the lists it verified, and with what key
/// (`VEXCRLCacheManager::confirmCRLs`). Beside the three that the keys keep of a scope, the entry holds the
/// newest list of each key that lists were confirmed with, for up to three keys, the newest first; and beside
/// the eight scopes that an answer lacks, the confirmed lists of up to eight more, in the same order. A list
/// held only so stays apart from what the keys rank, whatever certificates the source gives later, until an
/// answer has it again: it counts neither in their ranking nor in the order of the scopes, nor does it let
/// any of theirs go, nor does it bound the entry's life or spare it from eviction.
/// Such a list goes once a confirmed list of its scope and key, among those that the keys rank or in the
/// answer, is newer (RFC 5280, 5.2.3). So what a validator verified only adds to what the keys keep: lists
/// that no validator verified never push out one that it did, whatever the source gives, and where validators
/// that trust other CAs of the issuer's name share the cache, the lists that they confirm push out no list
/// that the keys keep.
/// For each list, the certificates whose subjectKeyIdentifier is its authorityKeyIdentifier are tried first
/// (RFC 5280, 5.2.1: a conforming list carries it), then the others, at most sixteen in all: a source that
/// gives sixteen certificates or more ahead of the genuine one, each with the list's key identifier or the
/// list carrying none, leaves the genuine list verified by no key here, and it is ranked as such. Nothing is
/// verified on a lookup, or where what is held stays within these bounds. Those held beside a failure are
/// kept for the next answer. An expired entry stays until a new answer replaces it or the cache, when full,
/// evicts it (those that hold no list first); only then is what it held forgotten. So a party that can have
/// as many issuers asked for as the cache has room for can still make it forget a list, as can one that gives
/// three forged lists of a scope numbered above the genuine newest one before any validator has confirmed
/// that list, where the source gives no CA certificate that verifies it, as where the issuer's key is
/// neither RSA nor DSA.
class VEXCRLCache {
public:
    using Entries = VEXPtrMap<std::map<VEXBuffer, VEXDNCRLEntry*>>;

    /// How many seconds a failure, an answer without a current list, or one beside which a held list is
    /// served because the source went back (not a delta over its base, nor a list held only because a
    /// validator confirmed it), is remembered, whatever the life of the other entries; so a source that went
    /// back is soon asked again.
    static constexpr long failureLife = 300;

    /// `entryLife` is in seconds.
    VEXCRLCache(unsigned int entryLife, unsigned int maxEntries);

    /// A copy, which is the caller's; null when there is no fresh entry. A remembered failure is thrown.
    VEXASNCRLContainer* getCRLs(const VEXASNx500Name& issuer, bool arl = false);

    /// Takes over `crls`, and returns lists that are the caller's: a copy of what the entry now serves, or
    /// `crls` itself when there is no room. That is every list of `crls`, in its order, then each held list
    /// that is served beside them, newest first within each scope. The entry replaces the issuer's earlier
    /// one. Null throws VEX_ERR_INVALID_ARGUMENT; a list that cannot be copied throws as the copy does.
    /// Whatever throws leaves the issuer's entry as it was.
    VEXASNCRLContainer* addEntry(const VEXASNx500Name& issuer, VEXASNCRLContainer* crls, bool arl = false);
    /// Replaces an expired entry, keeping its lists, but not a fresh one. Running out of memory leaves the
    /// entry as it was.
    void addEntry(const VEXASNx500Name& issuer, const VEXException& failure, bool arl = false);

    /// The entry, fresh or not, which stays the cache's; null when there is none.
    VEXDNCRLEntry* getEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(const VEXASNx500Name& issuer, bool arl = false);
    void deleteEntry(Entries::iterator position);
    /// If the cache is full, deletes the expired entries that hold no list, and then, while it is still
    /// full, expired ones that do. True when there is room for one more.
    bool deleteExpired();

    /// The expiry that an entry for these lists gets: the end of its life, or an earlier nextUpdate among
    /// the lists that have not expired. Without such a list, no later than a failure's.
    long computeNextUpdate(const VEXASNCRLContainer& crls) const;

private:
    friend class VEXCRLCacheManager;

    /// The issuer's key that verifies a list, as its subjectPublicKeyInfo; empty where none does.
    using KeysOf = std::function<VEXBuffer(const VEXASNCertificateList&)>;

    /// As the public one, with the keys that rank held lists where there are more than the entry keeps. Where
    /// they are wanted and `keysOf` is null, it changes nothing, leaves `crls` to the caller and returns
    /// null: the caller fetches the keys outside its lock, since the source may be slow, and adds again.
    VEXASNCRLContainer* addEntry(const VEXASNx500Name& issuer, std::unique_ptr<VEXASNCRLContainer>& crls,
                                 bool arl, const KeysOf* keysOf);
    /// Of `crls`, lists in the octets that the cache handed out, the positions of those that an entry may
    /// hold without a validator having confirmed them: signatures are compared here, not the whole octets.
    std::vector<size_t> unconfirmed(const std::vector<VEXBuffer>& crls) const;
    /// Marks each held list that is, octet for octet, one of `crls` as verified by a validator with `key`, a
    /// subjectPublicKeyInfo.
    void confirm(const std::vector<VEXBuffer>& crls, const VEXBuffer& key);

    bool hasRoom() const { return entries_.size() < maxEntries_; }
    /// The issuer's entry, fresh or not; or else a place for one, when there is room; or else none.
    VEXDNCRLEntry** placeFor(const VEXBuffer& key);
    /// Removes the place for an entry that `placeFor` made, when nothing has been put there.
    void dropIfEmpty(const VEXBuffer& key);

    unsigned int entryLife_;
    unsigned int maxEntries_;
    Entries entries_{VEX_OWNED};
};
