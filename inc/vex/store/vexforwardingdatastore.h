/*
 * Adapts a manager to the VEXDataStore interface, so that a concrete store inherits iteration,
 * lookup and changes. An iterator made here goes back into the matching getNext call, which
 * returns the next item for the caller to own. `duplicate`, `isReadOnly`, `isEmpty`, `getLabel`
 * and the login and password operations are not overridden, so the class stays abstract: a derived
 * store implements them, reaching the manager through `manager()`. That manager is the only state,
 * and it belongs to one store.
 */
#pragma once

#include <vex/store/vexdatastore.h>

#include <memory>

/// What VEXSlotDataStore and VEXCspDataStore have in common: a store that hands every operation on
/// certificates, pairs and requests to its own manager, and passes results and exceptions back unchanged.
/// An index outside its enumeration throws VEX_ERR_INVALID_ARGUMENT.
///
/// It keeps no CRLs: those operations find and change nothing, without asking the manager.
template <class Manager, class OwnIterator>
class VEXForwardingDataStore : public VEXDataStore {
public:
    VEXForwardingDataStore& operator=(const VEXForwardingDataStore&) = delete;
    ~VEXForwardingDataStore() override;

    Iterator* getCrlIterator() override;
    Iterator* getCertIterator() override;
    Iterator* getKeyCertIterator() override;
    Iterator* getKeyCertReqIterator() override;

    VEXCrlItem* getNextCrlItem(Iterator& iterator) override;
    VEXCertItem* getNextCertItem(Iterator& iterator) override;
    VEXKeyCertItem* getNextKeyCertItem(Iterator& iterator) override;
    VEXKeyCertReqItem* getNextKeyCertReqItem(Iterator& iterator) override;

    VEXCrlItem* getItem(CrlUniqueIndex index, const VEXASNObject& value) override;
    VEXCertItem* getItem(CertUniqueIndex index, const VEXASNObject& value) override;
    VEXKeyCertItem* getItem(KeyCertUniqueIndex index, const VEXASNObject& value) override;
    VEXKeyCertReqItem* getItem(KeyCertReqUniqueIndex index, const VEXASNObject& value) override;

    // The type of the index picks the kind, not its number: CERT_BY_SUBJECT and KEYCERT_BY_SUBJECT
    // are both 1 but reach different overloads, and a plain int matches none.
    VEXCrlItemContainer* getItems(CrlMultiIndex index, const VEXASNObject& value) override;
    VEXCertItemContainer* getItems(CertMultiIndex index, const VEXASNObject& value) override;
    VEXKeyCertItemContainer* getItems(KeyCertMultiIndex index, const VEXASNObject& value) override;
    VEXKeyCertReqItemContainer* getItems(KeyCertReqMultiIndex index, const VEXASNObject& value) override;

    unsigned int getItemCount(CrlMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(CertMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(KeyCertMultiIndex index, const VEXASNObject& value) override;
    unsigned int getItemCount(KeyCertReqMultiIndex index, const VEXASNObject& value) override;

    int insertItem(const VEXCrlItem& item) override;
    int insertItem(const VEXCertItem& item) override;
    int insertItem(const VEXKeyCertItem& item) override;
    int insertItem(const VEXKeyCertReqItem& item) override;

    int updateItem(const VEXCrlItem& oldItem, const VEXCrlItem& newItem) override;
    int updateItem(const VEXCertItem& oldItem, const VEXCertItem& newItem) override;
    int updateItem(const VEXKeyCertItem& oldItem, const VEXKeyCertItem& newItem) override;
    int updateItem(const VEXKeyCertReqItem& oldItem, const VEXKeyCertReqItem& newItem) override;
    // A derived store that declares an `updateItem` of its own hides these overloads from calls
    // through its type, unless it adds a using-declaration.
    int updateItem(const VEXKeyCertReqItem& request, const VEXCertItem& certificate) override;

    int deleteItem(const VEXCrlItem& item) override;
    int deleteItem(const VEXCertItem& item) override;
    int deleteItem(const VEXKeyCertItem& item) override;
    int deleteItem(const VEXKeyCertReqItem& item) override;

protected:
    explicit VEXForwardingDataStore(const Manager& original);
    // Written out because a unique_ptr cannot be copied. The copy needs a manager of its own,
    // since two stores that owned the same one would both delete it.
    VEXForwardingDataStore(const VEXForwardingDataStore& other);

    Manager& manager() { return *manager_; }

private:
    std::unique_ptr<Manager> manager_;
};
