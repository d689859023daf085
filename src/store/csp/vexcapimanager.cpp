#include <vex/store/csp/vexcapimanager.h>

#include <vex/runtime/vextrace.h>

#include "runtime/plugin.h"

VEXCAPIManager::~VEXCAPIManager() = default;
VEXCspManager::~VEXCspManager() = default;
VEXCspManager::Iterator::~Iterator() = default;

VEXCAPIManager* VEXCAPIManager::connectCAPI() {
    VEX_TRACE_SCOPE(VEX_COMPONENT_CAPI, "connectCAPI");
    constexpr char backEnd[] = "vex7msca";
    VEXCAPIConnectInfo info;
    return vex::connectPlugin<VEXCAPIManager, VEXCAPIException>(
        VEX_HERE, backEnd, &info, {VEXCAPI_ERR_INVALID_IMPL_LIBRARY, backEnd, "connect failed"});
}
