// The life of a VEXDBDataStore, and its lookups.

#include <vex/store/keydb/vexdbdatastore.h>

#include <vex/asn1/vexasnprimitive.h>
#include <vex/runtime/vextrace.h>

#include "store/indexes.h"
#include "store/keydb/itemkinds.h"

using vex::keydb::Certs;
using vex::keydb::Crls;
using vex::keydb::KeyCerts;
using vex::keydb::Requests;

namespace {

template <class Kind>
using RecordPointer = std::unique_ptr<typename Kind::Record>;

template <class Kind>
VEXDataStore::Iterator* iteratorOver(VEXDBManager& manager) {
    std::unique_ptr<VEXDBIterator> cursor((manager.*Kind::iterate)());
    return new VEXDBDataStoreIterator(Kind::kind, std::move(cursor));
}

template <class Kind>
typename Kind::Item* newItemOf(VEXDBManager& manager, const typename Kind::Record& record,
                               const VEXPasswordEncryptor& password) {
    return new typename Kind::Item(Kind::itemOf(manager, record, password));
}

template <class Kind>
typename Kind::Item* nextItem(VEXDBManager& manager, VEXDataStore::Iterator& iterator,
                              const VEXPasswordEncryptor& password) {
    VEXDBIterator& cursor = *VEXDBDataStoreIterator::cursorOf(iterator, Kind::kind);
    while (const RecordPointer<Kind> record{(manager.*Kind::next)(cursor)}) {
        if (Kind::includes(*record))
            return newItemOf<Kind>(manager, *record, password);
    }
    return nullptr;
}

// False for a text that no record can have as its label.
bool toRecordLabel(const VEXASNUTF8String& text, VEXASNLabelString& label) {
    VEXASNBuffer visible;
    if (text.convert2visible(visible) != 0)
        return false;
    VEXDBUtility::buildASNLabelString(std::move(visible), label, true);
    return true;
}

// The back end numbers the unique indexes from its label index on, as the store does from 0.
template <class Kind>
typename Kind::Record* findRecord(VEXDBManager& manager, int storeIndex, const VEXASNObject& value) {
    const int index = VEXDBManager::BY_LABEL + storeIndex;
    if (index != VEXDBManager::BY_LABEL)
        return (manager.*Kind::find)(index, value);
    VEXASNLabelString label;
    return toRecordLabel(VEXDBUtility::downcastUTF8String(value), label) ? (manager.*Kind::find)(index, label)
                                                                         : nullptr;
}

template <class Kind, class Index>
typename Kind::Item* findItem(VEXDBManager& manager, Index index, const VEXASNObject& value,
                              const VEXPasswordEncryptor& password) {
    RecordPointer<Kind> record;
    try {
        record.reset(findRecord<Kind>(manager, vex::checkedIndex(VEX_HERE, index), value));
    } catch (const VEXDBException& failure) {
        // A value of the wrong type matches nothing. Any other failure must not look like "not found".
        if (failure.getError() != VEX_ERR_INVALID_ARGUMENT)
            throw;
    }
    return record && Kind::includes(*record) ? newItemOf<Kind>(manager, *record, password) : nullptr;
}

template <class Kind, class Visitor>
void visitKind(VEXDBManager& manager, int index, const VEXASNObject& value, Visitor visit) {
    vex::keydb::visitRecords<Kind>(manager, index, value, [&](const auto& record) {
        if (Kind::includes(record))
            visit(record);
    });
}

template <class Kind, class Index, class Visitor>
void visitMatches(VEXDBManager& manager, Index index, const VEXASNObject& value, Visitor visit) {
    visitKind<Kind>(manager, index, value, visit);
}

// A back end need not index requests by subject.
template <class Kind, class Visitor>
void visitMatches(VEXDBManager& manager, VEXDataStore::KeyCertReqMultiIndex index, const VEXASNObject& value,
                  Visitor visit) {
    visitKind<Kind>(manager, VEXDBManager::ALL, value, [&](const VEXASNKeyPairRecord& record) {
        const auto& subject = record.getKeyPair().certificationRequest.certificationRequestInfo.subject;
        if (index == VEXDataStore::KEYCERTREQ_ALL ||
            VEXASNx500Name::compare(subject, VEXDBUtility::downcastX500name(value)) == 0)
            visit(record);
    });
}

template <class Kind, class Index>
auto* findItems(VEXDBManager& manager, Index index, const VEXASNObject& value,
                const VEXPasswordEncryptor& password) {
    auto items = std::make_unique<typename Kind::Container>(VEX_OWNED);
    visitMatches<Kind>(manager, vex::checkedIndex(VEX_HERE, index), value, [&](const auto& record) {
        items->push_back(newItemOf<Kind>(manager, record, password));
    });
    return items.release();
}

template <class Kind, class Index>
unsigned int countItems(VEXDBManager& manager, Index index, const VEXASNObject& value) {
    unsigned int count = 0;
    visitMatches<Kind>(manager, vex::checkedIndex(VEX_HERE, index), value, [&](const auto&) { ++count; });
    return count;
}

}  // namespace

VEXDBDataStore::VEXDBDataStore(const VEXDBManager& manager, const VEXBuffer& password)
    : manager_(manager.duplicate()), password_(password) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::VEXDBDataStore()");
}

VEXDBDataStore::VEXDBDataStore(const VEXDBDataStore& other)
    : manager_(other.manager_->duplicate()), password_(other.password_) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::VEXDBDataStore()");
}

VEXDBDataStore::~VEXDBDataStore() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::~VEXDBDataStore()");
}

VEXDBDataStore* VEXDBDataStore::duplicate() const {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::duplicate()");
    return new VEXDBDataStore(*this);
}

bool VEXDBDataStore::isReadOnly() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:isDataStoreReadOnly()");
    return false;
}

bool VEXDBDataStore::isEmpty() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:isEmpty()");
    const VEXASNNull any;
    return getItemCount(CERT_ALL, any) == 0 && getItemCount(KEYCERT_ALL, any) == 0 &&
           getItemCount(KEYCERTREQ_ALL, any) == 0 && getItemCount(CRL_ALL, any) == 0;
}

VEXDataStore::Iterator* VEXDBDataStore::getCrlIterator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getCrlIterator()");
    return iteratorOver<Crls>(*manager_);
}

VEXDataStore::Iterator* VEXDBDataStore::getCertIterator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getCertIterator()");
    return iteratorOver<Certs>(*manager_);
}

VEXDataStore::Iterator* VEXDBDataStore::getKeyCertIterator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getKeyCertIterator()");
    return iteratorOver<KeyCerts>(*manager_);
}

VEXDataStore::Iterator* VEXDBDataStore::getKeyCertReqIterator() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getKeyCertReqIterator()");
    return iteratorOver<Requests>(*manager_);
}

VEXCrlItem* VEXDBDataStore::getNextCrlItem(Iterator& iterator) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getNextCrlItem(Iterator)");
    return nextItem<Crls>(*manager_, iterator, password_);
}

VEXCertItem* VEXDBDataStore::getNextCertItem(Iterator& iterator) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getCertNextItem(Iterator)");
    return nextItem<Certs>(*manager_, iterator, password_);
}

VEXKeyCertItem* VEXDBDataStore::getNextKeyCertItem(Iterator& iterator) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getKeyCertNextItem(Iterator)");
    return nextItem<KeyCerts>(*manager_, iterator, password_);
}

VEXKeyCertReqItem* VEXDBDataStore::getNextKeyCertReqItem(Iterator& iterator) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore::getKeyCertReqNextItem(Iterator)");
    return nextItem<Requests>(*manager_, iterator, password_);
}

VEXCrlItem* VEXDBDataStore::getItem(CrlUniqueIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItem(CrlUniqueIndex)");
    return findItem<Crls>(*manager_, index, value, password_);
}

VEXCertItem* VEXDBDataStore::getItem(CertUniqueIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItem(CertUniqueIndex)");
    return findItem<Certs>(*manager_, index, value, password_);
}

VEXKeyCertItem* VEXDBDataStore::getItem(KeyCertUniqueIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItem(KeyCertUniqueIndex)");
    return findItem<KeyCerts>(*manager_, index, value, password_);
}

VEXKeyCertReqItem* VEXDBDataStore::getItem(KeyCertReqUniqueIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItem(KeyCertReqUniqueIndex)");
    return findItem<Requests>(*manager_, index, value, password_);
}

VEXCrlItemContainer* VEXDBDataStore::getItems(CrlMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItems(CrlMultiIndex)");
    return findItems<Crls>(*manager_, index, value, password_);
}

VEXCertItemContainer* VEXDBDataStore::getItems(CertMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItems(CertMultiIndex)");
    return findItems<Certs>(*manager_, index, value, password_);
}

VEXKeyCertItemContainer* VEXDBDataStore::getItems(KeyCertMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItems(KeyCertMultiIndex)");
    return findItems<KeyCerts>(*manager_, index, value, password_);
}

VEXKeyCertReqItemContainer* VEXDBDataStore::getItems(KeyCertReqMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItems(KeyCertReqMultiIndex)");
    return findItems<Requests>(*manager_, index, value, password_);
}

unsigned int VEXDBDataStore::getItemCount(CrlMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItemCount(CrlMultiIndex)");
    return countItems<Crls>(*manager_, index, value);
}

unsigned int VEXDBDataStore::getItemCount(CertMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItemCount(CertMultiIndex)");
    return countItems<Certs>(*manager_, index, value);
}

unsigned int VEXDBDataStore::getItemCount(KeyCertMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItemCount(KeyCertMultiIndex)");
    return countItems<KeyCerts>(*manager_, index, value);
}

unsigned int VEXDBDataStore::getItemCount(KeyCertReqMultiIndex index, const VEXASNObject& value) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getItemCount(KeyCertReqMultiIndex)");
    return countItems<Requests>(*manager_, index, value);
}

bool VEXDBDataStore::isLoginRequired() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:isLoginRequired()");
    return false;
}

void VEXDBDataStore::login(const VEXBuffer&) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:login(VEXBuffer)");
}

void VEXDBDataStore::logout() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:logout(void)");
}

VEXString VEXDBDataStore::getLabel() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, "VEXDBDataStore:getLabel(void)");
    return manager_->getLabel();
}
