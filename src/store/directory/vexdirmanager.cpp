#include <vex/store/directory/vexdirmanager.h>

#include <vex/runtime/vextrace.h>

#include "runtime/plugin.h"

VEXDIRManager::~VEXDIRManager() = default;

VEXDIRManager* VEXDIRManager::connectDIR(const VEXDIRConnectInfo::LDAP& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_ACCESS, "connectDIR");
    return vex::connectPlugin<VEXDIRManager, VEXDIRException>(VEX_HERE, "vex7drld", &info,
                                                              {VEXDIR_ERR_INVALID_IMPL_LIBRARY});
}
