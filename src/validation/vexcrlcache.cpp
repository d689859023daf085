#include <vex/runtime/vextrace.h>
#include <vex/validation/vexcrlcache.h>
#include <vex/x509/vexasnutility.h>

#include <algorithm>
#include <ctime>

namespace {

long now() {
    return std::time(nullptr);
}

bool hasExpired(const VEXDNCRLEntry& entry) {
    return now() > entry.getExpiry();
}

// An ARL lists no end entities, so it must never be served in place of the CRL.
VEXBuffer keyOf(const VEXASNx500Name& issuer, bool arl) {
    VEXBuffer key = VEXASNUtility::getDEREncoding(issuer);
    key.append(arl ? 'A' : 'C');
    return key;
}

}  // namespace

VEXDNCRLEntry::VEXDNCRLEntry(long expiry, VEXASNCRLContainer* crls) : expiry_(expiry), crls_(crls) {
    if (!crls_)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "crlContPtr is NULL");
}

VEXDNCRLEntry::VEXDNCRLEntry(long expiry, const VEXException& failure)
    : expiry_(expiry), failure_(std::make_unique<VEXException>(failure)) {}

VEXASNCRLContainer* VEXDNCRLEntry::getCRLList() const {
    if (!crls_)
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
    if (!entry)
        return nullptr;
    if (hasExpired(*entry)) {
        deleteEntry(issuer, arl);
        return nullptr;
    }
    if (!entry->hasCRLs())
        throw entry->getException();
    return entry->getCRLList();
}

VEXASNCRLContainer* VEXCRLCache::addEntry(const VEXASNx500Name& issuer, VEXASNCRLContainer* crls, bool arl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::addEntry()");
    std::unique_ptr<VEXASNCRLContainer> given(crls);
    if (!given)
        throw VEXException(VEX_HERE, VEX_ERR_INVALID_ARGUMENT, "crlPtr is NULL");
    if (!deleteExpired())
        return given.release();
    const long expiry = computeNextUpdate(*given);
    auto entry = std::make_unique<VEXDNCRLEntry>(expiry, given.release());
    std::unique_ptr<VEXASNCRLContainer> copy(entry->getCRLList());
    insert(keyOf(issuer, arl), std::move(entry));
    return copy.release();
}

void VEXCRLCache::addEntry(const VEXASNx500Name& issuer, const VEXException& failure, bool arl) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CACHE, "VEXCRLCache::addEntry()");
    if (deleteExpired())
        insert(keyOf(issuer, arl), std::make_unique<VEXDNCRLEntry>(now() + failureLife, failure));
}

void VEXCRLCache::insert(const VEXBuffer& key, std::unique_ptr<VEXDNCRLEntry> entry) {
    VEXDNCRLEntry*& place = entries_[key];
    if (!place)
        place = entry.release();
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
    for (auto next = entries_.begin(); next != entries_.end();)
        if (const auto position = next++; hasExpired(*position->second))
            deleteEntry(position);
    return hasRoom();
}

long VEXCRLCache::computeNextUpdate(const VEXASNCRLContainer& crls) const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_SOURCE, "VEXCRLCache::getMinNextUpdate()");
    long earliest = now() + entryLife_;
    for (const VEXASNCertificateList& crl : crls) {
        const VEXASNMerinTime& nextUpdate = crl.tbsCertList.nextUpdate;
        if (long seconds = 0; nextUpdate.is_present() && nextUpdate.get_value(seconds) == 0)
            earliest = std::min(earliest, seconds);
    }
    return earliest;
}
