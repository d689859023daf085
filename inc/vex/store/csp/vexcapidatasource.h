#pragma once

#include <vex/store/csp/vexcspmanager.h>
#include <vex/store/vexforwardingdatasource.h>

extern template class VEXForwardingDataSource<VEXCspManager>;
extern template class VEXForwardingTrustPoints<VEXCspManager>;

/// The certificates of a CSP.
class VEXCAPIDataSource : public VEXForwardingDataSource<VEXCspManager> {
public:
    /// Takes over `mgrPtr`. Null throws VEX_ERR_INVALID_ARGUMENT.
    explicit VEXCAPIDataSource(VEXCspManager* mgrPtr) : VEXForwardingDataSource(mgrPtr) {}

    VEXCAPIDataSource* duplicate() const override;

    VEX_IDENTITY(VEXCAPIDataSource, VEXDataSource)
};

/// The self-signed certificates of a CSP, as trust anchors.
class VEXCspTrustPoints : public VEXForwardingTrustPoints<VEXCspManager> {
public:
    /// Works on duplicates of `mgr` and of `factory`, or of the default factory for null.
    explicit VEXCspTrustPoints(const VEXCspManager& mgr, const VEXKRYAlgorithmFactory* factory = nullptr)
        : VEXForwardingTrustPoints(mgr, factory) {}

    VEXCspTrustPoints* duplicate() const override;

    VEX_IDENTITY(VEXCspTrustPoints, VEXDataSource)

    VEXCspManager& getCspManager() { return manager(); }
};
