#include <vex/store/keydb/vexdbmanager.h>

#include <vex/runtime/vextrace.h>

#include "runtime/plugin.h"

VEXDBIterator::~VEXDBIterator() = default;

VEXDBManager::~VEXDBManager() = default;

VEXDBManager* VEXDBManager::connectDB(const VEXDBConnectInfo::FILE& info) {
    VEX_TRACE_SCOPE(VEX_COMPONENT_KEYDB, "connectDB");
    constexpr char backEnd[] = "vex7dbfl";
    return vex::connectPlugin<VEXDBManager, VEXDBException>(
        backEnd, &info, {VEXDB_ERR_INVALID_IMPL_LIBRARY, backEnd, "connect failed"});
}
