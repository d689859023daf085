#pragma once

#include <vex/store/token/vexslotmanager.h>
#include <vex/store/vexforwardingdatasource.h>

extern template class VEXForwardingDataSource<VEXSlotManager>;
extern template class VEXForwardingTrustPoints<VEXSlotManager>;

/// The certificates of a PKCS #11 token.
class VEXPKCS11DataSource : public VEXForwardingDataSource<VEXSlotManager> {
public:
    /// Takes over `mgrPtr`. Null throws VEX_ERR_INVALID_ARGUMENT.
    explicit VEXPKCS11DataSource(VEXSlotManager* mgrPtr) : VEXForwardingDataSource(mgrPtr) {}

    VEXPKCS11DataSource* duplicate() const override;

    VEX_IDENTITY(VEXPKCS11DataSource, VEXDataSource)
};

/// The self-signed certificates of a PKCS #11 token, as trust anchors. The empty name finds them all.
class VEXSlotTrustPoints : public VEXForwardingTrustPoints<VEXSlotManager> {
public:
    /// Works on duplicates of `mgr` and of `factory`, or of the default factory for null.
    explicit VEXSlotTrustPoints(const VEXSlotManager& mgr, const VEXKRYAlgorithmFactory* factory = nullptr)
        : VEXForwardingTrustPoints(mgr, factory) {}

    VEXSlotTrustPoints* duplicate() const override;

    VEX_IDENTITY(VEXSlotTrustPoints, VEXDataSource)

    VEXSlotManager& getSlotManager() { return manager(); }
};
