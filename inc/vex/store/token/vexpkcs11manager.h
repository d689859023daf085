#pragma once

#include <vex/runtime/vexconststring.h>
#include <vex/store/token/vexpkcs11exception.h>
#include <vex/store/token/vexslotmanager.h>

/// What the entry of the back end "vex7p11" is given. It lasts for that call only.
class VEXPKCS11ConnectInfo final {
public:
    VEX_ROOT_IDENTITY(VEXPKCS11ConnectInfo)

    /// A copy that belongs to the caller.
    VEXPKCS11ConnectInfo* duplicate() const { return new VEXPKCS11ConnectInfo(*this); }

    /// The path or the file name of the PKCS #11 module.
    const VEXConstString& getDLLName() const { return dllName_; }
    void setDLLName(const VEXConstString& name) { dllName_ = name; }

private:
    VEXConstString dllName_;
};

/// A PKCS #11 module. The order of the virtual members is fixed: back ends are built against it.
class VEXPKCS11Manager {
public:
    /// A new manager, which belongs to the caller. Besides the loader's VEX_ERR_LOAD_LIBRARY_FAILED it
    /// throws:
    ///  - VEXPKCS11_ERR_INVALID_IMPL_LIBRARY for a back end that gives no manager;
    ///  - VEXPKCS11_ERR_PKCS11_LIBRARY_NOT_LOADED when `dllName` is missing or is no PKCS #11 module;
    ///  - VEXPKCS11_ERR_GENERALFUNCTION_FAILED when the module cannot be initialised.
    ///
    /// The module is finalised once nothing uses it, unless the application had initialised it itself.
    static VEXPKCS11Manager* connectPKCS11(const VEXString& dllName);

    virtual ~VEXPKCS11Manager();

    VEX_RESERVED(1)
    /// A new manager for the slot of that CK_SLOT_ID, which belongs to the caller and may outlive this one.
    /// `flag` has no meaning yet. An empty slot throws VEXPKCS11_ERR_TOKEN_NOT_PRESENT, and an unknown one
    /// VEXPKCS11_ERR_SLOTFUNCTION_FAILED.
    virtual VEXSlotManager* getSlotManager(unsigned long slotId, int flag = 0) = 0;
    VEX_RESERVED(3)
    VEX_RESERVED(4)
    VEX_RESERVED(5)
    VEX_RESERVED(6)
    VEX_RESERVED(7)
    VEX_RESERVED(8)

    VEX_ROOT_IDENTITY(VEXPKCS11Manager)
};
