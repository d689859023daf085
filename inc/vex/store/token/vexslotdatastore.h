#pragma once

#include <vex/store/token/vexslotmanager.h>
#include <vex/store/vexforwardingdatastore.h>
#include <vex/store/vexstoreiterator.h>

class VEXSlotDataStoreIterator : public VEXStoreIterator<VEXSlotManager::Iterator> {
public:
    using VEXStoreIterator::VEXStoreIterator;
    VEX_SOLE_IDENTITY(VEXSlotDataStoreIterator)
};

extern template class VEXForwardingDataStore<VEXSlotManager, VEXSlotDataStoreIterator>;

/// The certificates and keys of a PKCS #11 token. VEXSlotManager says how they are kept and what can fail.
class VEXSlotDataStore : public VEXForwardingDataStore<VEXSlotManager, VEXSlotDataStoreIterator> {
public:
    /// Works on a duplicate of `mgr`.
    explicit VEXSlotDataStore(const VEXSlotManager& mgr) : VEXForwardingDataStore(mgr) {}

    VEXSlotDataStore* duplicate() const override;
    bool isReadOnly() override;
    /// While a login is required, only the certificates count.
    bool isEmpty() override;

    bool isLoginRequired() override;
    void login(const VEXBuffer& pin) override;
    void logout() override;
    void setPassword(const VEXBuffer& oldPin, const VEXBuffer& newPin) override;
    VEXString getLabel() override;

    VEX_IDENTITY(VEXSlotDataStore, VEXDataStore)
};
