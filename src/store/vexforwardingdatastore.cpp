#include <vex/store/vexforwardingdatastore.h>

#include <vex/runtime/vextrace.h>
#include <vex/store/csp/vexcspdatastore.h>
#include <vex/store/token/vexslotdatastore.h>

#include "store/indexes.h"
#include "store/slotorcsp.h"

#define TRACE_MEMBER(member)               \
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, \
                    vex::slotOrCsp<Manager>("VEXSlotDataStore" member, "VEXCspDataStore" member))

namespace {

template <class OwnIterator, class Cursor>
VEXDataStore::Iterator* holding(VEXItemKind kind, Cursor* cursor) {
    std::unique_ptr<Cursor> owned(cursor);
    return new OwnIterator(kind, std::move(owned));
}

}  // namespace

template <class Manager, class OwnIterator>
VEXForwardingDataStore<Manager, OwnIterator>::VEXForwardingDataStore(const Manager& original)
    : manager_(original.duplicate()) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, vex::slotOrCsp<Manager>("VEXSlotDataStore::VEXSlotDataStore()",
                                                                   "VEXCspDataStore::VEXCspDataStore()"));
}

template <class Manager, class OwnIterator>
VEXForwardingDataStore<Manager, OwnIterator>::VEXForwardingDataStore(const VEXForwardingDataStore& other)
    : VEXForwardingDataStore(*other.manager_) {}

template <class Manager, class OwnIterator>
VEXForwardingDataStore<Manager, OwnIterator>::~VEXForwardingDataStore() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_GENERAL, vex::slotOrCsp<Manager>("VEXSlotDataStore::~VEXSlotDataStore()",
                                                                   "VEXCspDataStore::~VEXCspDataStore()"));
}

template <class Manager, class OwnIterator>
VEXDataStore::Iterator* VEXForwardingDataStore<Manager, OwnIterator>::getCrlIterator() {
    TRACE_MEMBER("::getCrlIterator()");
    return new OwnIterator(VEX_ITEM_CRL, nullptr);
}

template <class Manager, class OwnIterator>
VEXDataStore::Iterator* VEXForwardingDataStore<Manager, OwnIterator>::getCertIterator() {
    TRACE_MEMBER("::getCertIterator()");
    return holding<OwnIterator>(VEX_ITEM_CERT, manager_->getCertIterator());
}

template <class Manager, class OwnIterator>
VEXDataStore::Iterator* VEXForwardingDataStore<Manager, OwnIterator>::getKeyCertIterator() {
    TRACE_MEMBER("::getKeyCertIterator()");
    return holding<OwnIterator>(VEX_ITEM_KEYCERT, manager_->getKeyCertIterator());
}

template <class Manager, class OwnIterator>
VEXDataStore::Iterator* VEXForwardingDataStore<Manager, OwnIterator>::getKeyCertReqIterator() {
    TRACE_MEMBER("::getKeyCertReqIterator()");
    return holding<OwnIterator>(VEX_ITEM_KEYCERTREQ, manager_->getKeyCertReqIterator());
}

template <class Manager, class OwnIterator>
VEXCrlItem* VEXForwardingDataStore<Manager, OwnIterator>::getNextCrlItem(Iterator& iterator) {
    TRACE_MEMBER("::getCrlNextItem(Iterator)");
    OwnIterator::cursorOf(iterator, VEX_ITEM_CRL);
    return nullptr;
}

template <class Manager, class OwnIterator>
VEXCertItem* VEXForwardingDataStore<Manager, OwnIterator>::getNextCertItem(Iterator& iterator) {
    TRACE_MEMBER("::getCertNextItem(Iterator)");
    return manager_->getNextCertItem(*OwnIterator::cursorOf(iterator, VEX_ITEM_CERT));
}

template <class Manager, class OwnIterator>
VEXKeyCertItem* VEXForwardingDataStore<Manager, OwnIterator>::getNextKeyCertItem(Iterator& iterator) {
    TRACE_MEMBER("::getKeyCertNextItem(Iterator)");
    return manager_->getNextKeyCertItem(*OwnIterator::cursorOf(iterator, VEX_ITEM_KEYCERT));
}

template <class Manager, class OwnIterator>
VEXKeyCertReqItem* VEXForwardingDataStore<Manager, OwnIterator>::getNextKeyCertReqItem(Iterator& iterator) {
    TRACE_MEMBER("::getKeyCertReqNextItem(Iterator)");
    return manager_->getNextKeyCertReqItem(*OwnIterator::cursorOf(iterator, VEX_ITEM_KEYCERTREQ));
}

template <class Manager, class OwnIterator>
VEXCrlItem* VEXForwardingDataStore<Manager, OwnIterator>::getItem(CrlUniqueIndex, const VEXASNObject&) {
    TRACE_MEMBER(":getItem(CrlUniqueIndex)");
    return nullptr;
}

template <class Manager, class OwnIterator>
VEXCertItem* VEXForwardingDataStore<Manager, OwnIterator>::getItem(CertUniqueIndex index,
                                                                   const VEXASNObject& value) {
    TRACE_MEMBER(":getItem(CertUniqueIndex)");
    return manager_->getItem(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
VEXKeyCertItem* VEXForwardingDataStore<Manager, OwnIterator>::getItem(KeyCertUniqueIndex index,
                                                                      const VEXASNObject& value) {
    TRACE_MEMBER(":getItem(KeyCertUniqueIndex)");
    return manager_->getItem(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
VEXKeyCertReqItem* VEXForwardingDataStore<Manager, OwnIterator>::getItem(KeyCertReqUniqueIndex index,
                                                                         const VEXASNObject& value) {
    TRACE_MEMBER(":getItem(KeyCertReqUniqueIndex)");
    return manager_->getItem(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
VEXCrlItemContainer* VEXForwardingDataStore<Manager, OwnIterator>::getItems(CrlMultiIndex,
                                                                            const VEXASNObject&) {
    TRACE_MEMBER(":getItems(CrlMultiIndex)");
    return new VEXCrlItemContainer(VEX_OWNED);
}

template <class Manager, class OwnIterator>
VEXCertItemContainer* VEXForwardingDataStore<Manager, OwnIterator>::getItems(CertMultiIndex index,
                                                                             const VEXASNObject& value) {
    TRACE_MEMBER(":getItems(CertMultiIndex)");
    return manager_->getItems(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
VEXKeyCertItemContainer* VEXForwardingDataStore<Manager, OwnIterator>::getItems(KeyCertMultiIndex index,
                                                                                const VEXASNObject& value) {
    TRACE_MEMBER(":getItems(KeyCertMultiIndex)");
    return manager_->getItems(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
VEXKeyCertReqItemContainer* VEXForwardingDataStore<Manager, OwnIterator>::getItems(
    KeyCertReqMultiIndex index, const VEXASNObject& value) {
    TRACE_MEMBER(":getItems(KeyCertReqMultiIndex)");
    return manager_->getItems(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
unsigned int VEXForwardingDataStore<Manager, OwnIterator>::getItemCount(CrlMultiIndex, const VEXASNObject&) {
    TRACE_MEMBER(":getItemCount(CrlMultiIndex)");
    return 0;
}

template <class Manager, class OwnIterator>
unsigned int VEXForwardingDataStore<Manager, OwnIterator>::getItemCount(CertMultiIndex index,
                                                                        const VEXASNObject& value) {
    TRACE_MEMBER(":getItemCount(CertMultiIndex)");
    return manager_->getItemCount(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
unsigned int VEXForwardingDataStore<Manager, OwnIterator>::getItemCount(KeyCertMultiIndex index,
                                                                        const VEXASNObject& value) {
    TRACE_MEMBER(":getItemCount(KeyCertMultiIndex)");
    return manager_->getItemCount(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
unsigned int VEXForwardingDataStore<Manager, OwnIterator>::getItemCount(KeyCertReqMultiIndex index,
                                                                        const VEXASNObject& value) {
    TRACE_MEMBER(":getItemCount(KeyCertReqMultiIndex)");
    return manager_->getItemCount(vex::checkedIndex(VEX_HERE, index), value);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::insertItem(const VEXCrlItem&) {
    TRACE_MEMBER(":insertItem(VEXCrlItem)");
    return 0;
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::insertItem(const VEXCertItem& item) {
    TRACE_MEMBER(":insertItem(VEXCertItem)");
    return manager_->insertItem(item);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::insertItem(const VEXKeyCertItem& item) {
    TRACE_MEMBER(":insertItem(VEXKeyCertItem)");
    return manager_->insertItem(item);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::insertItem(const VEXKeyCertReqItem& item) {
    TRACE_MEMBER(":insertItem(VEXKeyCertReqItem)");
    return manager_->insertItem(item);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::updateItem(const VEXCrlItem&, const VEXCrlItem&) {
    TRACE_MEMBER(":updateItem(VEXCrlItem,VEXCrlItem)");
    return 0;
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::updateItem(const VEXCertItem& oldItem,
                                                             const VEXCertItem& newItem) {
    TRACE_MEMBER(":updateItem(VEXCertItem,VEXCertItem)");
    return manager_->updateItem(oldItem, newItem);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::updateItem(const VEXKeyCertItem& oldItem,
                                                             const VEXKeyCertItem& newItem) {
    TRACE_MEMBER(":updateItem(VEXKeyCertItem,VEXKeyCertItem)");
    return manager_->updateItem(oldItem, newItem);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::updateItem(const VEXKeyCertReqItem& oldItem,
                                                             const VEXKeyCertReqItem& newItem) {
    TRACE_MEMBER(":updateItem(VEXKeyCertReqItem,VEXKeyCertReqItem)");
    return manager_->updateItem(oldItem, newItem);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::updateItem(const VEXKeyCertReqItem& request,
                                                             const VEXCertItem& certificate) {
    TRACE_MEMBER(":updateItem(VEXKeyCertReqItem,VEXCertItem)");
    return manager_->updateItem(request, certificate);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::deleteItem(const VEXCrlItem&) {
    TRACE_MEMBER(":deleteItem(VEXCrlItem)");
    return 0;
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::deleteItem(const VEXCertItem& item) {
    TRACE_MEMBER(":deleteItem(VEXCertItem)");
    return manager_->deleteItem(item);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::deleteItem(const VEXKeyCertItem& item) {
    TRACE_MEMBER(":deleteItem(VEXKeyCertItem)");
    return manager_->deleteItem(item);
}

template <class Manager, class OwnIterator>
int VEXForwardingDataStore<Manager, OwnIterator>::deleteItem(const VEXKeyCertReqItem& item) {
    TRACE_MEMBER(":deleteItem(VEXKeyCertReqItem)");
    return manager_->deleteItem(item);
}

template class VEXForwardingDataStore<VEXSlotManager, VEXSlotDataStoreIterator>;
template class VEXForwardingDataStore<VEXCspManager, VEXCspDataStoreIterator>;
