#include <vex/asn1/vexasnoid.h>
#include <vex/runtime/vextrace.h>
#include <vex/validation/vexcrlcache.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

long now() {
    return std::time(nullptr);
}

bool hasExpired(const VEXDNCRLEntry& entry) {
    return now() > entry.getExpiry();
}

std::optional<long> nextUpdateOf(const VEXASNCertificateList& crl) {
    const VEXASNMerinTime& nextUpdate = crl.tbsCertList.nextUpdate;
    if (long seconds = 0; nextUpdate.is_present() && nextUpdate.get_value(seconds) == 0)
        return seconds;
    return std::nullopt;
}

bool hasExpired(const VEXASNCertificateList& crl) {
    const std::optional<long> nextUpdate = nextUpdateOf(crl);
    return nextUpdate && now() > *nextUpdate;
}

const VEXASNx509Extension* extensionOf(const VEXASNCertificateList& crl, const unsigned long (&type)[4]) {
    const auto& extensions = crl.tbsCertList.crlExtensions;
    if (!extensions.is_present())
        return nullptr;
    for (const VEXASNx509Extension& extension : extensions.inner) {
        if (extension.extnID.is_equal(type))
            return &extension;
    }
    return nullptr;
}

bool isDelta(const VEXASNCertificateList& crl) {
    return extensionOf(crl, VEXASNOID::VALUE_DeltaCRLIndicator) != nullptr;
}

// Of one issuer, compared as RFC 5280, 7.1 says, so that another spelling of it is the same, and of one
// issuingDistributionPoint: complete and delta lists alike.
bool isSamePoint(const VEXASNCertificateList& crl, const VEXASNCertificateList& other) {
    const auto pointOf = [](const VEXASNCertificateList& list) {
        const VEXASNx509Extension* point = extensionOf(list, VEXASNOID::VALUE_IssuingDistributionPoint);
        return point ? VEXASNUtility::getDEREncoding(point->extnValue) : VEXBuffer();
    };
    return VEXASNx500Name::compare(crl.tbsCertList.issuer, other.tbsCertList.issuer) == 0 &&
           pointOf(crl) == pointOf(other);
}

// RFC 5280, 5.2.3: complete and delta lists of one scope share a numbering, yet a delta list never stands
// in for a complete one, so each kind is a scope of its own here.
bool isSameScope(const VEXASNCertificateList& crl, const VEXASNCertificateList& other) {
    return isDelta(crl) == isDelta(other) && isSamePoint(crl, other);
}

// The octets of the cRLNumber without leading zeros, so that the longer is the larger; none when it is
// absent, unreadable or negative.
std::optional<std::vector<unsigned char>> numberOf(const VEXASNCertificateList& crl) {
    constexpr unsigned char sign = 0x80;
    const VEXASNx509Extension* extension = extensionOf(crl, VEXASNOID::VALUE_CRLNumber);
    VEXASNCBuffer der;
    VEXASNCBuffer octets;
    VEXASNInteger number;
    if (!extension || extension->extnValue.get_view(der) != 0 || number.read(der) != 0 ||
        number.get_view(octets) != 0 || octets.empty() || (octets[0] & sign) != 0)
        return std::nullopt;
    std::vector<unsigned char> digits(octets.begin(), octets.end());
    digits.erase(digits.begin(),
                 std::find_if(digits.begin(), digits.end(), [](unsigned char octet) { return octet != 0; }));
    return digits;
}

std::optional<long> thisUpdateOf(const VEXASNCertificateList& crl) {
    if (long seconds = 0; crl.tbsCertList.thisUpdate.get_value(seconds) == 0)
        return seconds;
    return std::nullopt;
}

// Issued before `other`: by cRLNumber, or by thisUpdate where either has no number. Nothing here is
// verified, so this only chooses what to keep beside an answer, never what to leave out of one.
bool isOlder(const VEXASNCertificateList& crl, const VEXASNCertificateList& other) {
    const auto number = numberOf(crl);
    const auto otherNumber = numberOf(other);
    if (number && otherNumber)
        return number->size() != otherNumber->size() ? number->size() < otherNumber->size()
                                                     : *number < *otherNumber;
    const auto issued = thisUpdateOf(crl);
    const auto otherIssued = thisUpdateOf(other);
    return issued && otherIssued && *issued < *otherIssued;
}

bool isIssuedInTheFuture(const VEXASNCertificateList& crl) {
    const auto issued = thisUpdateOf(crl);
    return !issued || *issued > now();
}

using Crl = std::unique_ptr<VEXASNCertificateList>;

// Two lists are one where their encodings, as read, are: those are what the validator verifies, and a
// signature alone may have been pasted onto other values. Comparing costs less than the copy it spares.
bool isSameList(const VEXASNCertificateList& crl, const VEXASNCertificateList& other) {
    return VEXASNObject::compare(crl.signatureValue, other.signatureValue) == 0 &&
           VEXASNUtility::getDEREncoding(crl) == VEXASNUtility::getDEREncoding(other);
}

// The issuer's key that verifies a list, as VEXCRLCache declares it.
using KeysOf = std::function<VEXBuffer(const VEXASNCertificateList&)>;

// How many held lists of one scope, and of how many scopes, an entry keeps beside its answer. Their numbers
// are not verified here, so forged lists of higher numbers must not rank the genuine newest one out at
// once; yet what an entry holds stays bounded.
constexpr size_t heldOfAScope = 3;
constexpr size_t heldScopes = 8;

// The lists that an entry serves, and beside them those that it holds without serving, for the next answer,
// which may go back to an older list.
class HeldCrls : public VEXASNCRLContainer {
public:
    HeldCrls() : VEXASNCRLContainer(VEX_OWNED) {}

    /// The key that a validator verified the list with; null where none did.
    const VEXBuffer* confirmedKey(const VEXASNCertificateList& crl) const {
        const auto known = confirmed.find(&crl);
        return known == confirmed.end() ? nullptr : &known->second;
    }
    void confirm(const VEXASNCertificateList& crl, const VEXBuffer& key) const {
        confirmed.emplace(&crl, key);
    }

    VEXASNCRLContainer unserved{VEX_OWNED};
    /// Whether a held list is served beside the answer because the source went back, or gave nothing.
    bool wentBack = false;
    /// Those of both held only because a validator confirmed them.
    std::set<const VEXASNCertificateList*> extras;
    /// Of the others, where each would stand among the lists held, were no list confirmed and no delta
    /// served over its base: those unserved first, then the answer, then those served beside it.
    std::map<const VEXASNCertificateList*, std::pair<int, size_t>> places;
    /// Those of both that a validator has said it verified, with the subjectPublicKeyInfo that verified each:
    /// what is said of the lists, which do not change.
    mutable std::map<const VEXASNCertificateList*, VEXBuffer> confirmed;
};

const HeldCrls* heldOf(const VEXASNCRLContainer& held) {
    return dynamic_cast<const HeldCrls*>(&held);
}

using ConfirmedKey = std::function<const VEXBuffer*(const VEXASNCertificateList&)>;

// Whether `der` ends with the octets of the list's signature, as a list in those octets does, before the
// end-of-contents octets of an indefinite length, if any: a quick way past the lists that are not these,
// before their octets are compared. A list whose signature is written in segments (X.690, 8.6.3) is not
// found so, and is ranked as one that no validator verified.
bool mayBeIn(const VEXASNCertificateList& crl, const VEXASNCBuffer& der) {
    constexpr size_t indefiniteLevels = 1;  // the list's own, which BER may leave open
    VEXASNCBuffer signature;
    if (crl.signatureValue.get_view(signature) != 0)
        return false;
    for (size_t level = 0; level <= indefiniteLevels; ++level) {
        const size_t after = 2 * level;
        if (signature.size() + after > der.size())
            return false;
        const unsigned char* end = der.end() - after;
        if (level > 0 && (end[0] != 0 || end[1] != 0))
            return false;
        if (std::equal(signature.begin(), signature.end(), end - signature.size()))
            return true;
    }
    return false;
}

bool isIn(const VEXASNCertificateList& crl, const VEXASNCBuffer& der) {
    if (!mayBeIn(crl, der))
        return false;
    const VEXBuffer encoding = VEXASNUtility::getDEREncoding(crl);
    return VEXASNCBuffer::compare(encoding.get(), der) == 0;
}

// Whether a held list, which the given `lists` do not have itself, is served beside them, and why.
enum class Beside {
    /// Beside an answer that has only newer lists of its scope, as after a publish, it would only double what
    /// every validation reads; beside one that has none of its scope, it is only held.
    NOT,
    /// Beside an answer that has none, or that has lists of its scope and not only newer ones, as when the
    /// source goes back to an older list, whatever newer one, verified by none here, stands beside that.
    GONE_BACK,
    /// A delta list beside an answer that has no delta of its point, but a complete list older than it and
    /// none newer: the two share a numbering (RFC 5280, 5.2.3), so the delta says what that answer lacks.
    OVER_ITS_BASE
};

Beside servedBeside(const VEXASNCRLContainer& lists, const VEXASNCertificateList& crl) {
    bool hasScope = false;
    bool movedPast = true;
    bool hasOlderBase = false;
    bool hasNewerBase = false;
    for (const VEXASNCertificateList& list : lists) {
        if (!isSamePoint(list, crl))
            continue;
        if (isDelta(list) != isDelta(crl)) {
            hasOlderBase = hasOlderBase || isOlder(list, crl);
            hasNewerBase = hasNewerBase || isOlder(crl, list);
            continue;
        }
        hasScope = true;
        movedPast = movedPast && isOlder(crl, list);
    }
    if (lists.size() == 0 || (hasScope && !movedPast))
        return Beside::GONE_BACK;
    return !hasScope && isDelta(crl) && hasOlderBase && !hasNewerBase ? Beside::OVER_ITS_BASE : Beside::NOT;
}

// The key that verifies each held list among the issuer's CA certificates, asked once a list and only where
// the bounds are passed; empty where none does. Without `keysOf` it only tells that keys were wanted, so that
// they are fetched and the answer added again. Beside it, the key that a validator confirmed the list with.
class Keys {
public:
    Keys(const KeysOf* keysOf, const ConfirmedKey& confirmedKey)
        : keysOf_(keysOf), confirmedKey_(confirmedKey) {}

    bool wanted() const { return wanted_; }

    const VEXBuffer& of(const VEXASNCertificateList& crl) {
        wanted_ = true;
        const auto known =
            std::find_if(known_.begin(), known_.end(), [&](const auto& one) { return one.first == &crl; });
        if (known != known_.end())
            return known->second;
        return known_.emplace_back(&crl, keysOf_ && *keysOf_ ? (*keysOf_)(crl) : VEXBuffer()).second;
    }

    /// Null where no validator confirmed the list.
    const VEXBuffer* confirmedKey(const VEXASNCertificateList& crl) const { return confirmedKey_(crl); }

private:
    const KeysOf* keysOf_;
    const ConfirmedKey& confirmedKey_;
    bool wanted_ = false;
    std::deque<std::pair<const VEXASNCertificateList*, VEXBuffer>> known_;
};

// The held lists of one scope that an entry keeps, newest first: those that the keys rank, which are what an
// entry would hold if no validator confirmed any list, and beside them those held only because a validator
// confirmed them, which never join the others, so that they change nothing of what the keys keep.
struct Scope {
    std::vector<const VEXASNCertificateList*> lists;
    std::vector<const VEXASNCertificateList*> extras;
    /// Where the first of `lists` stood among the lists held before, which orders the scopes as they would be
    /// ordered if no validator confirmed any list; the extras have no say in it. A scope of extras alone
    /// comes after every place that HeldCrls records (0 or 1 first).
    std::pair<int, size_t> place{2, 0};

    const VEXASNCertificateList& any() const { return lists.empty() ? *extras.front() : *lists.front(); }
    bool empty() const { return lists.empty() && extras.empty(); }
};

void dropEmpty(std::vector<Scope>& scopes) {
    scopes.erase(
        std::remove_if(scopes.begin(), scopes.end(), [](const Scope& scope) { return scope.empty(); }),
        scopes.end());
}

// Whether a key verifies some list of those that the keys rank.
bool isAnyVerified(const Scope& scope, Keys& keys) {
    return std::any_of(scope.lists.begin(), scope.lists.end(),
                       [&](const VEXASNCertificateList* crl) { return !keys.of(*crl).empty(); });
}

void rank(std::vector<const VEXASNCertificateList*>& lists, const VEXASNCertificateList& crl) {
    lists.insert(std::find_if(lists.begin(), lists.end(),
                              [&](const VEXASNCertificateList* kept) { return isOlder(*kept, crl); }),
                 &crl);
}

// Brings the lists that the keys rank down to those that a scope keeps, and returns those that go. RFC 5280,
// 5.2.3 numbers lists by issuer and scope, not by key, so the newest list that a key verifies is never let
// go for older ones. Where a key verifies some list of the scope, those that no key verifies go first, which
// may be forged whatever their numbers; then the oldest that is not the newest of its key, as after a
// publish; then, where more keys than there is room for each have a newest list, the oldest of those. Where
// no key verifies any, the oldest goes.
std::vector<const VEXASNCertificateList*> rankByKeys(Scope& scope, Keys& keys) {
    std::vector<const VEXASNCertificateList*>& lists = scope.lists;
    std::vector<const VEXASNCertificateList*> gone;
    const bool anyVerified = lists.size() > heldOfAScope && isAnyVerified(scope, keys);
    while (lists.size() > heldOfAScope) {
        const auto oldest = [&](auto isOut) {
            const auto out = std::find_if(lists.rbegin(), lists.rend(), isOut);
            return out == lists.rend() ? lists.end() : std::next(out).base();
        };
        auto drop = lists.end();
        if (anyVerified) {
            drop = oldest([&](const VEXASNCertificateList* crl) { return keys.of(*crl).empty(); });
            if (drop == lists.end())
                drop = oldest([&](const VEXASNCertificateList* crl) {
                    const auto newestOfItsKey =
                        std::find_if(lists.begin(), lists.end(),
                                     [&](const auto* other) { return keys.of(*other) == keys.of(*crl); });
                    return *newestOfItsKey != crl;
                });
        }
        if (drop == lists.end())
            drop = lists.end() - 1;
        gone.push_back(*drop);
        lists.erase(drop);
    }
    return gone;
}

// Of `candidates`, the lists held only because a validator confirmed them: the newest of each key that lists
// were confirmed with, where `ranked` has no list of that key as new, for at most as many keys as a scope
// keeps lists, the newest first.
std::vector<const VEXASNCertificateList*> extrasOf(
    const std::vector<const VEXASNCertificateList*>& ranked,
    const std::vector<const VEXASNCertificateList*>& candidates, const Keys& keys) {
    std::vector<const VEXASNCertificateList*> all = ranked;
    for (const VEXASNCertificateList* crl : candidates)
        rank(all, *crl);
    std::vector<const VEXASNCertificateList*> extras;
    std::vector<const VEXBuffer*> seen;
    for (const VEXASNCertificateList* crl : all) {
        const VEXBuffer* key = keys.confirmedKey(*crl);
        if (!key ||
            std::any_of(seen.begin(), seen.end(), [&](const VEXBuffer* other) { return *other == *key; }))
            continue;
        seen.push_back(key);
        if (std::find(ranked.begin(), ranked.end(), crl) == ranked.end() && extras.size() < heldOfAScope)
            extras.push_back(crl);
    }
    return extras;
}

// Brings a scope down to the lists that it keeps: those that the keys rank highest, and beside them, held
// only because a validator confirmed them, the newest of each key that lists were confirmed with. So what a
// validator verified only adds to what the keys keep, and lists that no validator verified never push out
// one that it did.
void bound(Scope& scope, Keys& keys) {
    std::vector<const VEXASNCertificateList*> candidates = rankByKeys(scope, keys);
    candidates.insert(candidates.end(), scope.extras.begin(), scope.extras.end());
    scope.extras = extrasOf(scope.lists, candidates, keys);
}

// Makes a scope one that is held only because a validator confirmed some of its lists.
void holdOnlyConfirmed(Scope& scope, const Keys& keys) {
    std::vector<const VEXASNCertificateList*> candidates = scope.lists;
    candidates.insert(candidates.end(), scope.extras.begin(), scope.extras.end());
    scope.lists.clear();
    scope.extras = extrasOf({}, candidates, keys);
}

// Brings each scope down to the lists that it keeps, and the scopes down to those kept. Those that the answer
// has are kept, whatever their count: the answer bounds them, and the held newest list of one of them is what
// an answer that goes back is seen beside. Of those that it lacks and whose lists the keys rank, eight: those
// whose lists a key verifies, then the rest, each in the order in which `merged` lines them up: those still
// held unserved from before the last answer first, in their earlier order, then the others in their place in
// the last answer. Beside them, in the same order, at most eight more are held only for the lists of theirs
// that a validator confirmed. The scopes stay in their order.
void bound(std::vector<Scope>& scopes, const VEXASNCRLContainer& given, Keys& keys) {
    for (Scope& scope : scopes)
        bound(scope, keys);
    std::vector<size_t> lacking;
    for (size_t index = 0; index < scopes.size(); ++index)
        if (std::none_of(given.begin(), given.end(), [&](const VEXASNCertificateList& list) {
                return isSameScope(list, scopes[index].any());
            }))
            lacking.push_back(index);
    std::vector<size_t> ranked;
    std::copy_if(lacking.begin(), lacking.end(), std::back_inserter(ranked),
                 [&](size_t index) { return !scopes[index].lists.empty(); });
    if (ranked.size() > heldScopes)
        std::stable_partition(ranked.begin(), ranked.end(),
                              [&](size_t index) { return isAnyVerified(scopes[index], keys); });
    for (size_t out = heldScopes; out < ranked.size(); ++out)
        holdOnlyConfirmed(scopes[ranked[out]], keys);
    size_t held = 0;
    for (const size_t index : lacking) {
        Scope& scope = scopes[index];
        if (!scope.lists.empty() || scope.extras.empty())
            continue;
        if (held == heldScopes)
            scope.extras.clear();
        else
            ++held;
    }
    dropEmpty(scopes);
}

// Drops the extras that are older than a list of their scope that a validator verified with the same key,
// among those that the keys rank or in the answer: that list supersedes them (RFC 5280, 5.2.3). What the keys
// rank stays as it is, as it would be without the extras.
void dropSuperseded(std::vector<Scope>& scopes, const VEXASNCRLContainer& given,
                    const ConfirmedKey& confirmedKey) {
    for (Scope& scope : scopes) {
        const auto supersedes = [&](const VEXASNCertificateList& other, const VEXASNCertificateList& crl) {
            const VEXBuffer* key = confirmedKey(crl);
            const VEXBuffer* otherKey = confirmedKey(other);
            return key && otherKey && *otherKey == *key && isOlder(crl, other);
        };
        const auto isSuperseded = [&](const VEXASNCertificateList* crl) {
            return std::any_of(
                       scope.lists.begin(), scope.lists.end(),
                       [&](const VEXASNCertificateList* other) { return supersedes(*other, *crl); }) ||
                   std::any_of(given.begin(), given.end(), [&](const VEXASNCertificateList& other) {
                       return isSameScope(other, *crl) && supersedes(other, *crl);
                   });
        };
        scope.extras.erase(std::remove_if(scope.extras.begin(), scope.extras.end(), isSuperseded),
                           scope.extras.end());
    }
    dropEmpty(scopes);
}

// The lists of `given`, which is left empty, in their order.
std::vector<Crl> takeAll(VEXASNCRLContainer& given) {
    std::vector<Crl> lists;
    while (given.size() != 0)
        lists.emplace_back(given.pop_back());
    std::reverse(lists.begin(), lists.end());
    return lists;
}

// Where a held list that the keys rank stands, as HeldCrls says; where it says nothing, its `position` among
// the lists of `held` as the answer.
std::pair<int, size_t> placeOf(const HeldCrls* held, const VEXASNCertificateList* crl, size_t position) {
    if (held)
        if (const auto known = held->places.find(crl); known != held->places.end())
            return known->second;
    return {1, position};
}

// The held lists that the answer does not have itself, by scope, newest first, issued ones only: those held
// unserved first, which were held before the last answer came, then the others. Of those that it has, the
// key that each was confirmed with goes to the answer's own in `confirmedGiven`.
std::vector<Scope> scopesOf(const VEXASNCRLContainer& held, const VEXASNCRLContainer& given,
                            const ConfirmedKey& confirmedKey,
                            std::map<const VEXASNCertificateList*, VEXBuffer>& confirmedGiven) {
    const HeldCrls* heldCrls = heldOf(held);
    std::vector<const VEXASNCertificateList*> earlier;
    if (heldCrls)
        for (const VEXASNCertificateList& crl : heldCrls->unserved)
            earlier.push_back(&crl);
    for (const VEXASNCertificateList& crl : held)
        earlier.push_back(&crl);
    std::vector<Scope> scopes;
    for (size_t position = 0; position < earlier.size(); ++position) {
        const VEXASNCertificateList* crl = earlier[position];
        if (isIssuedInTheFuture(*crl))
            continue;
        const auto same = std::find_if(given.begin(), given.end(), [&](const VEXASNCertificateList& list) {
            return isSameList(list, *crl);
        });
        if (same != given.end()) {
            if (const VEXBuffer* key = confirmedKey(*crl))
                confirmedGiven.emplace(&*same, *key);
            continue;
        }
        auto scope = std::find_if(scopes.begin(), scopes.end(),
                                  [&](const Scope& kept) { return isSameScope(kept.any(), *crl); });
        if (scope == scopes.end())
            scope = scopes.emplace(scopes.end());
        const bool isExtra = heldCrls && heldCrls->extras.count(crl);
        if (!isExtra)
            scope->place = std::min(scope->place, placeOf(heldCrls, crl, position));
        rank(isExtra ? scope->extras : scope->lists, *crl);
    }
    std::stable_sort(scopes.begin(), scopes.end(),
                     [](const Scope& one, const Scope& other) { return one.place < other.place; });
    return scopes;
}

// The given lists, all of them and in their order, then a copy of each held list that is served beside
// them; and held beside those, unserved, a copy of the others that are kept. Only the validator, which
// verifies signatures, may rank lists, so no held list is let go because the answer has a newer one, or
// none of its scope: a held list goes only where the answer has it itself, or where newer held ones of its
// scope fill its place, as `bound` says. A held list issued in the future (by its thisUpdate) is not kept,
// so that it cannot stand in the way of the current ones. What a validator has confirmed stays confirmed, in
// the answer's list where the answer has it. Null, with `given` left as it was, where keys are wanted and
// `keysOf` is null.
std::unique_ptr<HeldCrls> merged(const VEXASNCRLContainer& held, VEXASNCRLContainer& given,
                                 const KeysOf* keysOf) {
    const HeldCrls* heldCrls = heldOf(held);
    // The keys that lists were confirmed with, and those of the answer's lists that are such lists.
    std::map<const VEXASNCertificateList*, VEXBuffer> confirmedGiven;
    const ConfirmedKey confirmedKey = [&](const VEXASNCertificateList& crl) -> const VEXBuffer* {
        if (const auto known = confirmedGiven.find(&crl); known != confirmedGiven.end())
            return &known->second;
        return heldCrls ? heldCrls->confirmedKey(crl) : nullptr;
    };
    std::vector<Scope> scopes = scopesOf(held, given, confirmedKey, confirmedGiven);
    dropSuperseded(scopes, given, confirmedKey);
    Keys keys(keysOf, confirmedKey);
    bound(scopes, given, keys);
    if (keys.wanted() && !keysOf)
        return nullptr;
    auto kept = std::make_unique<HeldCrls>();
    std::vector<Crl> beside;
    std::vector<Crl> unserved;
    const size_t answered = given.size();
    size_t unservedPlaces = 0;
    size_t besidePlaces = 0;
    for (const Scope& scope : scopes) {
        std::vector<const VEXASNCertificateList*> all = scope.lists;
        for (const VEXASNCertificateList* crl : scope.extras)
            rank(all, *crl);
        for (const VEXASNCertificateList* crl : all) {
            Crl copy = vex::copyOf(*crl);
            if (const VEXBuffer* key = confirmedKey(*crl))
                kept->confirm(*copy, *key);
            const Beside served = servedBeside(given, *crl);
            // An extra served beside the answer shortens the entry's life no more than it moves a scope.
            if (std::find(scope.extras.begin(), scope.extras.end(), crl) != scope.extras.end()) {
                kept->extras.insert(copy.get());
            } else if (served == Beside::GONE_BACK) {
                kept->places[copy.get()] = {1, answered + besidePlaces++};
                kept->wentBack = true;
            } else {
                kept->places[copy.get()] = {0, unservedPlaces++};
            }
            (served == Beside::NOT ? unserved : beside).push_back(std::move(copy));
        }
    }
    kept->confirmed.insert(confirmedGiven.begin(), confirmedGiven.end());
    std::vector<Crl> lists = takeAll(given);
    for (size_t position = 0; position < lists.size(); ++position)
        kept->places[lists[position].get()] = {1, position};
    for (std::vector<Crl>* part : {&lists, &beside})
        for (Crl& crl : *part)
            kept->push_back(crl.release());
    for (Crl& crl : unserved)
        kept->unserved.push_back(crl.release());
    return kept;
}

// An ARL lists no end entities, so it must never be served in place of the CRL.
VEXBuffer keyOf(const VEXASNx500Name& issuer, bool arl) {
    VEXBuffer key = VEXASNUtility::getDEREncoding(issuer);
    key.append(arl ? 'A' : 'C');
    return key;
}

// A failure and the lists kept beside it. They stay out of the entry's own member for lists, whose being
// empty tells programs built against the entry that it holds a failure.
class KeepingFailure : public VEXException {
public:
    KeepingFailure(const VEXException& failure, VEXASNCRLContainer* lists)
        : VEXException(failure), kept(lists ? lists : new VEXASNCRLContainer(VEX_OWNED)) {}

    std::unique_ptr<VEXASNCRLContainer> kept;
};

}  // namespace

VEXDNCRLEntry::VEXDNCRLEntry(long expiry, VEXASNCRLContainer* crls) : expiry_(expiry), crls_(crls) {
    if (!crls_)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "crlContPtr is NULL");
}

VEXDNCRLEntry::VEXDNCRLEntry(long expiry, const VEXException& failure)
    : VEXDNCRLEntry(expiry, failure, nullptr) {}

VEXDNCRLEntry::VEXDNCRLEntry(long expiry, const VEXException& failure, VEXASNCRLContainer* kept)
    : expiry_(expiry), failure_(std::make_unique<KeepingFailure>(failure, kept)) {}

std::unique_ptr<VEXASNCRLContainer>& VEXDNCRLEntry::held() {
    return crls_ ? crls_ : static_cast<KeepingFailure&>(*failure_).kept;
}

const VEXASNCRLContainer& VEXDNCRLEntry::getHeldCRLs() const {
    return crls_ ? *crls_ : *static_cast<const KeepingFailure&>(*failure_).kept;
}

void VEXDNCRLEntry::swapCRLs(VEXDNCRLEntry& other) noexcept {
    held().swap(other.held());
}

VEXASNCRLContainer* VEXDNCRLEntry::getCRLList() const {
    if (!hasCRLs())
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_DATA, "No CRL list available");
    auto copies = std::make_unique<VEXASNCRLContainer>(VEX_OWNED);
    for (const VEXASNCertificateList& crl : *crls_)
        copies->push_back(vex::copyOf(crl).release());
    return copies.release();
}

VEXException VEXDNCRLEntry::getException() const {
    if (!failure_)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_DATA, "No exception available");
    return *failure_;
}

VEXCRLCache::VEXCRLCache(unsigned int entryLife, unsigned int maxEntries)
    : entryLife_(entryLife), maxEntries_(maxEntries) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::VEXCRLCache()");
}

VEXASNCRLContainer* VEXCRLCache::getCRLs(const VEXASNx500Name& issuer, bool arl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::getCRLs()");
    const VEXDNCRLEntry* entry = getEntry(issuer, arl);
    // An expired entry stays: a new answer is measured against what it held.
    if (!entry || hasExpired(*entry))
        return nullptr;
    if (!entry->hasCRLs())
        throw entry->getException();
    return entry->getCRLList();
}

VEXASNCRLContainer* VEXCRLCache::addEntry(const VEXASNx500Name& issuer, VEXASNCRLContainer* crls, bool arl) {
    std::unique_ptr<VEXASNCRLContainer> given(crls);
    const KeysOf none;
    return addEntry(issuer, given, arl, &none);
}

VEXASNCRLContainer* VEXCRLCache::addEntry(const VEXASNx500Name& issuer,
                                          std::unique_ptr<VEXASNCRLContainer>& given, bool arl,
                                          const KeysOf* keysOf) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::addEntry()");
    if (!given)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "crlPtr is NULL");
    const VEXBuffer key = keyOf(issuer, arl);
    VEXDNCRLEntry** place = placeFor(key);
    if (!place)
        return given.release();
    // The held entry stays as it is until its successor is made, so that a failure leaves what it held.
    try {
        // Even the first answer is held as held lists are, so that a validator can confirm its lists.
        const VEXASNCRLContainer nothing(VEX_OWNED);
        std::unique_ptr<HeldCrls> kept = merged(*place ? (*place)->getHeldCRLs() : nothing, *given, keysOf);
        if (!kept)
            return nullptr;
        // A held list served beside the answer because the source went back, or gave nothing, has it asked
        // again as soon as after a failure, so that its recovery is seen. A delta served over its base, where
        // the source no longer gives one, bounds the life by its own nextUpdate alone. Extras bound it not at
        // all: the entry lives as it would without them.
        VEXASNCRLContainer ranked(VEX_BORROWED);
        for (VEXASNCertificateList& crl : *kept)
            if (kept->extras.count(&crl) == 0)
                ranked.push_back(&crl);
        const long expiry = kept->wentBack ? std::min(computeNextUpdate(ranked), now() + failureLife)
                                           : computeNextUpdate(ranked);
        given = std::move(kept);
        auto entry = std::make_unique<VEXDNCRLEntry>(expiry, given.release());
        std::unique_ptr<VEXASNCRLContainer> copy(entry->getCRLList());
        delete std::exchange(*place, entry.release());
        return copy.release();
    } catch (...) {
        dropIfEmpty(key);
        throw;
    }
}

void VEXCRLCache::addEntry(const VEXASNx500Name& issuer, const VEXException& failure, bool arl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::addEntry()");
    const VEXBuffer key = keyOf(issuer, arl);
    VEXDNCRLEntry** place = placeFor(key);
    if (!place || (*place && !hasExpired(**place)))
        return;
    try {
        auto entry = std::make_unique<VEXDNCRLEntry>(now() + failureLife, failure);
        if (*place)
            entry->swapCRLs(**place);
        delete std::exchange(*place, entry.release());
    } catch (...) {
        dropIfEmpty(key);
        throw;
    }
}

namespace {

// Each list that an entry holds, served or not, with the lists that hold it.
template <class Visit>
void eachHeld(const VEXCRLCache::Entries& entries, Visit visit) {
    for (const auto& [key, entry] : entries) {
        const HeldCrls* held = heldOf(entry->getHeldCRLs());
        if (!held)
            continue;
        for (const VEXASNCRLContainer* lists :
             {static_cast<const VEXASNCRLContainer*>(held), &held->unserved})
            for (const VEXASNCertificateList& crl : *lists)
                visit(*held, crl);
    }
}

}  // namespace

std::vector<size_t> VEXCRLCache::unconfirmed(const std::vector<VEXBuffer>& crls) const {
    std::vector<size_t> positions;
    for (size_t position = 0; position < crls.size(); ++position) {
        bool held = false;
        eachHeld(entries_, [&](const HeldCrls& lists, const VEXASNCertificateList& crl) {
            held = held || (!lists.confirmedKey(crl) && mayBeIn(crl, crls[position].get()));
        });
        if (held)
            positions.push_back(position);
    }
    return positions;
}

void VEXCRLCache::confirm(const std::vector<VEXBuffer>& crls, const VEXBuffer& key) {
    eachHeld(entries_, [&](const HeldCrls& lists, const VEXASNCertificateList& crl) {
        if (!lists.confirmedKey(crl) &&
            std::any_of(crls.begin(), crls.end(), [&](const VEXBuffer& der) { return isIn(crl, der.get()); }))
            lists.confirm(crl, key);
    });
}

void VEXCRLCache::dropIfEmpty(const VEXBuffer& key) {
    if (const auto position = entries_.find(key); position != entries_.end() && !position->second)
        entries_.erase(position);
}

VEXDNCRLEntry** VEXCRLCache::placeFor(const VEXBuffer& key) {
    if (const auto position = entries_.find(key); position != entries_.end())
        return &position->second;
    return deleteExpired() ? &entries_.emplace(key, nullptr).first->second : nullptr;
}

VEXDNCRLEntry* VEXCRLCache::getEntry(const VEXASNx500Name& issuer, bool arl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::getEntry()");
    const auto position = entries_.find(keyOf(issuer, arl));
    return position == entries_.end() ? nullptr : position->second;
}

void VEXCRLCache::deleteEntry(const VEXASNx500Name& issuer, bool arl) {
    if (const auto position = entries_.find(keyOf(issuer, arl)); position != entries_.end())
        deleteEntry(position);
}

void VEXCRLCache::deleteEntry(Entries::iterator position) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::deleteEntry()");
    delete position->second;
    entries_.erase(position);
}

bool VEXCRLCache::deleteExpired() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::deleteExpired()");
    if (hasRoom())
        return true;
    // What an expired entry holds is what the next answer for its issuer is served beside, so one that
    // holds lists goes only when no entry without any has made room.
    // Lists held only because a validator confirmed them spare no entry that would go without them.
    const auto holdsNoList = [](const VEXDNCRLEntry& entry) {
        const HeldCrls* held = heldOf(entry.getHeldCRLs());
        return held ? held->extras.size() == held->size() + held->unserved.size()
                    : entry.getHeldCRLs().size() == 0;
    };
    for (auto next = entries_.begin(); next != entries_.end();)
        if (const auto position = next++; hasExpired(*position->second) && holdsNoList(*position->second))
            deleteEntry(position);
    for (auto next = entries_.begin(); next != entries_.end() && !hasRoom();)
        if (const auto position = next++; hasExpired(*position->second))
            deleteEntry(position);
    return hasRoom();
}

long VEXCRLCache::computeNextUpdate(const VEXASNCRLContainer& crls) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_SOURCE, "VEXCRLCache::getMinNextUpdate()");
    long earliest = now() + entryLife_;
    bool anyCurrent = false;
    // An expired list beside a current one would make the entry expire at once, and be asked for again.
    for (const VEXASNCertificateList& crl : crls) {
        if (hasExpired(crl))
            continue;
        anyCurrent = true;
        if (const std::optional<long> nextUpdate = nextUpdateOf(crl))
            earliest = std::min(earliest, *nextUpdate);
    }
    // A list published soon after is seen as soon as after a failure.
    return anyCurrent ? earliest : std::min(earliest, now() + failureLife);
}
