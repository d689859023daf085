#include <vex/asn1/vexasnoid.h>
#include <vex/runtime/vextrace.h>
#include <vex/validation/vexcrlcache.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <optional>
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

// RFC 5280, 5.2.3: complete and delta lists of one scope share a numbering, yet a delta list never stands
// in for a complete one, so each kind is a scope of its own here.
bool isSameScope(const VEXASNCertificateList& crl, const VEXASNCertificateList& other) {
    const auto kindOf = [](const VEXASNCertificateList& list) {
        return extensionOf(list, VEXASNOID::VALUE_DeltaCRLIndicator) != nullptr;
    };
    const auto pointOf = [](const VEXASNCertificateList& list) {
        const VEXASNx509Extension* point = extensionOf(list, VEXASNOID::VALUE_IssuingDistributionPoint);
        return point ? VEXASNUtility::getDEREncoding(point->extnValue) : VEXBuffer();
    };
    // Names are compared as RFC 5280, 7.1 says, so that another spelling of the issuer is the same scope.
    return VEXASNx500Name::compare(crl.tbsCertList.issuer, other.tbsCertList.issuer) == 0 &&
           kindOf(crl) == kindOf(other) && pointOf(crl) == pointOf(other);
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

// Whether the held `crl` goes beside the given `lists`: not where they hold that list itself, nor where
// each of them of its scope is newer, as when the source has published its next one; a list that the
// source has moved past would only double what every validation reads. An answer that holds an older list
// still meets it, whatever newer one, verified by none here, stands beside that.
bool isServedBeside(const std::vector<Crl>& lists, const VEXASNCertificateList& crl) {
    bool movedPast = true;
    for (const Crl& list : lists) {
        if (!isSameScope(*list, crl))
            continue;
        if (isSameList(*list, crl))
            return false;
        movedPast = movedPast && isOlder(crl, *list);
    }
    return !movedPast;
}

// The newest held lists of a scope, newest first. Two, since their numbers are not verified here: a forged
// list of a higher number, held once, must not rank the genuine newest one out of what is served.
using Newest = std::array<const VEXASNCertificateList*, 2>;

void rank(Newest& newest, const VEXASNCertificateList& crl) {
    if (!newest[0] || isOlder(*newest[0], crl))
        newest = {&crl, newest[0]};
    else if (!newest[1] || isOlder(*newest[1], crl))
        newest[1] = &crl;
}

// The given lists, all of them and in their order, then a copy of each of the two newest held lists of
// each scope that they have, where it is served beside them. Only the validator, which verifies
// signatures, may rank lists: the one kept lets it see that the source has gone back to an older list. A
// held list issued in the future (by its thisUpdate) is not kept, so that it cannot stand in the way of the
// current ones; nor is one of a scope that the answer no longer has, which bounds an entry at about three
// times its answer.
std::unique_ptr<VEXASNCRLContainer> merged(const VEXASNCRLContainer& held, VEXASNCRLContainer& given) {
    std::vector<Crl> lists;
    while (given.size() != 0)
        lists.emplace_back(given.pop_back());
    std::reverse(lists.begin(), lists.end());
    // For the first given list of each scope, the two newest held ones of that scope.
    std::vector<Newest> newest(lists.size());
    for (const VEXASNCertificateList& crl : held) {
        const auto first = std::find_if(lists.begin(), lists.end(),
                                        [&](const Crl& list) { return isSameScope(*list, crl); });
        if (first != lists.end() && !isIssuedInTheFuture(crl))
            rank(newest[first - lists.begin()], crl);
    }
    for (const Newest& two : newest)
        for (const VEXASNCertificateList* crl : two)
            if (crl && isServedBeside(lists, *crl))
                lists.push_back(vex::copyOf(*crl));
    auto kept = std::make_unique<VEXASNCRLContainer>(VEX_OWNED);
    for (Crl& crl : lists)
        kept->push_back(crl.release());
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
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::addEntry()");
    std::unique_ptr<VEXASNCRLContainer> given(crls);
    if (!given)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "crlPtr is NULL");
    const VEXBuffer key = keyOf(issuer, arl);
    VEXDNCRLEntry** place = placeFor(key);
    if (!place)
        return given.release();
    // The held entry stays as it is until its successor is made, so that a failure leaves what it held.
    try {
        const size_t answered = given->size();
        if (*place)
            given = merged((*place)->getHeldCRLs(), *given);
        // A held list served beside the answer means that the source went back; it is asked again as soon
        // as after a failure, so that its recovery is seen.
        const long expiry = given->size() == answered
                                ? computeNextUpdate(*given)
                                : std::min(computeNextUpdate(*given), now() + failureLife);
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
    const auto holdsNoList = [](const VEXDNCRLEntry& entry) { return entry.getHeldCRLs().size() == 0; };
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
