#pragma once

#include <vex/runtime/vexconststring.h>
#include <vex/store/csp/vexcapiexception.h>
#include <vex/store/csp/vexcspmanager.h>

/// What the entry of the back end "vex7msca" is given. It lasts for that call only.
class VEXCAPIConnectInfo final {
public:
    VEX_ROOT_IDENTITY(VEXCAPIConnectInfo)

    /// A copy that belongs to the caller.
    VEXCAPIConnectInfo* duplicate() const { return new VEXCAPIConnectInfo(*this); }

    /// `connectCAPI` leaves it empty.
    const VEXConstString& getDLLName() const { return dllName_; }
    void setDLLName(const VEXConstString& name) { dllName_ = name; }

private:
    VEXConstString dllName_;
};

/// The platform's CryptoAPI. The order of the virtual members is fixed: back ends are built against it.
class VEXCAPIManager {
public:
    /// A new manager, which belongs to the caller. No back end ships with the library, and without one this
    /// throws the loader's VEX_ERR_LOAD_LIBRARY_FAILED. One that gives no manager throws VEXCAPIException
    /// VEXCAPI_ERR_INVALID_IMPL_LIBRARY.
    static VEXCAPIManager* connectCAPI();

    virtual ~VEXCAPIManager();

    VEX_RESERVED(1)
    /// A new manager for the CSP of that name, which belongs to the caller. `flag` is the back end's to
    /// interpret.
    virtual VEXCspManager* getCspManager(const VEXString& cspName, int flag = 1) = 0;
    VEX_RESERVED(3)
    VEX_RESERVED(4)

    VEX_ROOT_IDENTITY(VEXCAPIManager)
};
