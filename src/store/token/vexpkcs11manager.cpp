#include <vex/store/token/vexpkcs11manager.h>

#include <vex/runtime/vextrace.h>

#include "runtime/plugin.h"

VEXPKCS11Manager::~VEXPKCS11Manager() = default;
VEXSlotManager::~VEXSlotManager() = default;
VEXSlotManager::Iterator::~Iterator() = default;

VEXPKCS11Manager* VEXPKCS11Manager::connectPKCS11(const VEXString& dllName) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ACCESS, "connectPKCS11");
    constexpr char backEnd[] = "vex7p11";
    VEXPKCS11ConnectInfo info;
    info.setDLLName(dllName);
    return vex::connectPlugin<VEXPKCS11Manager, VEXPKCS11Exception>(
        VEX_HERE, backEnd, &info, {VEXPKCS11_ERR_INVALID_IMPL_LIBRARY, backEnd, "connect failed"});
}
