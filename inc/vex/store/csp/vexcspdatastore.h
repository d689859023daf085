#pragma once

#include <vex/store/csp/vexcspmanager.h>
#include <vex/store/vexforwardingdatastore.h>
#include <vex/store/vexstoreiterator.h>

class VEXCspDataStoreIterator : public VEXStoreIterator<VEXCspManager::Iterator> {
public:
    using VEXStoreIterator::VEXStoreIterator;
    VEX_SOLE_IDENTITY(VEXCspDataStoreIterator)
};

extern template class VEXForwardingDataStore<VEXCspManager, VEXCspDataStoreIterator>;

/// The certificates, keys and requests of a CSP.
class VEXCspDataStore : public VEXForwardingDataStore<VEXCspManager, VEXCspDataStoreIterator> {
public:
    /// Works on a duplicate of `mgr`.
    explicit VEXCspDataStore(const VEXCspManager& mgr) : VEXForwardingDataStore(mgr) {}

    VEXCspDataStore* duplicate() const override;
    /// Never.
    bool isReadOnly() override;
    bool isEmpty() override;

    /// A CSP has no login, password or label of its own: these do nothing, and give false or the empty text.
    bool isLoginRequired() override;
    void login(const VEXBuffer& password) override;
    void logout() override;
    void setPassword(const VEXBuffer& oldPassword, const VEXBuffer& newPassword) override;
    VEXString getLabel() override;

    VEX_IDENTITY(VEXCspDataStore, VEXDataStore)
};
